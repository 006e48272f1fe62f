/*
 * Finds what is new on a screen by comparing it with a private copy: presented_ is what the host
 * shows, standing_ the last frame the observers were told of. Each copy is brought up to date
 * before the difference is reported. The observers' time has its own base, which follow_from()
 * moves after going back.
 */
#include "platform/run/presentation.h"

#include "platform/core/region.h"

namespace platform {

bool Presentation::present_if_changed(Framebuffer& screen) {
  if (!presented_) return false;
  // presented_revision_ starts at 0, so the revision alone could keep a screen that is still at 0
  // from its first present.
  if (screen.revision() == presented_revision_ && presented_once_) return false;
  presented_revision_ = screen.revision();
  const Rect written = screen.take_changed();
  const Region changed =
      presented_once_ ? Region::difference(screen, *presented_, written) : Region::whole_screen();
  if (changed.empty()) return false;
  for (const Rect& part : changed.rects())
    presented_->copy_from(screen, part);
  presented_once_ = true;
  host_.present(*presented_, changed);
  return true;
}

void Presentation::present_whole(Framebuffer& screen) {
  presented_revision_ = screen.revision();
  // The written area is taken but not used: the whole screen is compared instead.
  screen.take_changed();
  const Region changed = presented_once_
                             ? Region::difference(screen, *presented_, Rect::whole_screen())
                             : Region::whole_screen();
  presented_once_ = true;
  if (changed.empty()) return;
  for (const Rect& part : changed.rects())
    presented_->copy_from(screen, part);
  host_.present(*presented_, changed);
}

void ObserverTimes::narrate(std::uint64_t program_ms, const Narration& narration) {
  for (ScreenObserver* observer : observers_)
    observer->on_narration(shown_ms(program_ms), narration);
}

void ObserverTimes::advance(std::uint64_t program_now, std::uint64_t program_to_ms,
                            Framebuffer& screen) {
  // Comes before told_ms_ moves on, because watch_frame() dates the frame at told_ms_, where it
  // began to stand.
  if (standing_ && shown_ms(program_now) > told_ms_) watch_frame(screen);
  const std::uint64_t now = shown_ms(program_to_ms);
  if (now <= told_ms_) return;
  for (ScreenObserver* observer : observers_)
    observer->on_advance(told_ms_, now, screen);
  told_ms_ = now;
  told_any_ = true;
}

void ObserverTimes::end(std::uint64_t program_ms, Framebuffer& screen) {
  // A run that ends waiting for a key ends on a picture nobody was told of as a frame yet.
  if (standing_) watch_frame(screen);
  for (ScreenObserver* observer : observers_)
    observer->on_end(shown_ms(program_ms), screen);
}

void ObserverTimes::end_as_shown(const Framebuffer& shown) {
  for (ScreenObserver* observer : observers_)
    observer->on_end(told_ms_, shown);
}

void ObserverTimes::follow_from(std::uint64_t program_ms) {
  // Before anything was told (a run that opens at a moment), the observers' time is the
  // program's from the start.
  if (!told_any_) told_ms_ = program_ms;
  // Told 5000 and gone back to 2000, program time 2300 is shown as 5000 + 300 = 5300.
  shown_base_ms_ = told_ms_;
  program_base_ms_ = program_ms;
}

void ObserverTimes::watch_frame(Framebuffer& screen) {
  const Rect written = screen.take_changed();
  const Region changed = Region::difference(screen, *standing_, written);
  for (const Rect& part : changed.rects())
    standing_->copy_from(screen, part);
  // The first frame is told even when it equals the untouched copy.
  if (frame_seen_ && changed.empty()) return;
  frame_seen_ = true;
  for (ScreenObserver* observer : observers_)
    observer->on_frame(told_ms_);
}

}  // namespace platform
