#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/framebuffer.h"
#include "platform/run/host.h"
#include "platform/run/narration.h"
#include "platform/run/screen_observer.h"

namespace platform {

// Presents the program's screen to a live host: only the part that differs from what the host
// shows. It exists so that the copy of what is shown, which stepping and PrintScreen use too,
// has one keeper. It survives going back: the host still shows what it was shown.
class Presentation {
 public:
  // Only a live host is presented to: the copy of what it shows is made for it alone.
  Presentation(Host& host, bool live)
      : host_(host), presented_(live ? std::make_unique<Framebuffer>() : nullptr) {}

  // Presents what changed of `screen` since the last present. True when it presented a change
  // of the picture; false for a host that is not live.
  bool present_if_changed(Framebuffer& screen);
  // Presents `screen` as a whole: the screen of a fresh program that has got back, which may
  // differ anywhere from what is shown.
  void present_whole(Framebuffer& screen);
  // What the host shows; nothing for a host that is not live.
  const Framebuffer* presented() const { return presented_.get(); }

 private:
  Host& host_;
  std::unique_ptr<Framebuffer> presented_;
  bool presented_once_ = false;
  std::uint64_t presented_revision_ = 0;
};

// Tells the observers (recording, trace, snapshots) the run as it was shown: every advance of
// time, the narrations, where frames begin, the end. Their time is the program's (from the
// moment a run opens at, too), shifted after going back so that it goes on from where it was
// and never back. It exists so that this
// rule lives apart from the wait loop; it survives going back, and a replay tells it nothing.
class ObserverTimes {
 public:
  // `watch_frames`: tell the observers where frames begin (ScreenObserver::on_frame).
  explicit ObserverTimes(bool watch_frames)
      : standing_(watch_frames ? std::make_unique<Framebuffer>() : nullptr) {}

  void add(ScreenObserver& observer) { observers_.push_back(&observer); }
  // The observers' time at program time `program_ms`.
  std::uint64_t shown_ms(std::uint64_t program_ms) const {
    return shown_base_ms_ + (program_ms - program_base_ms_);
  }
  // The observers' time told so far.
  std::uint64_t told_ms() const { return told_ms_; }

  void narrate(std::uint64_t program_ms, const Narration& narration);
  // Program time has reached `program_now`: the observers are told time up to `program_to_ms`
  // (at most program_now; the limit of a run), the frame standing first when watching frames.
  void advance(std::uint64_t program_now, std::uint64_t program_to_ms, Framebuffer& screen);
  // The run ends at program time `program_ms` on `screen`; a frame that nobody was told of
  // yet is told first.
  void end(std::uint64_t program_ms, Framebuffer& screen);
  // The run ends before a replay got back: what was shown last is the end, at the time told.
  void end_as_shown(const Framebuffer& shown);
  // After going back to program time `program_ms`: the observers' time goes on from what was
  // told, and follows program time from there; when nothing was told yet, it is program time.
  void follow_from(std::uint64_t program_ms);

 private:
  // The screen stands as a frame from told_ms_, a new one when it differs from the frame before.
  void watch_frame(Framebuffer& screen);

  std::vector<ScreenObserver*> observers_;
  std::uint64_t told_ms_ = 0;
  bool told_any_ = false;            // an advance of time was told
  std::uint64_t shown_base_ms_ = 0;  // observers' time at program time program_base_ms_
  std::uint64_t program_base_ms_ = 0;
  std::unique_ptr<Framebuffer> standing_;  // the last frame, when watching frames
  bool frame_seen_ = false;
};

}  // namespace platform
