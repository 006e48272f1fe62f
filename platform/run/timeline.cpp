#include "platform/run/timeline.h"

#include <algorithm>
#include <cmath>

#include "platform/core/cp866.h"
#include "platform/core/pc_keys.h"
#include "platform/core/region.h"
#include "platform/run/end_signals.h"

namespace platform {
namespace {

constexpr std::uint64_t kRunAfterLastKeyMs = 60 * 60 * 1000;
constexpr std::uint64_t kNoticeMs = 3000;
constexpr int kStoppedStatus = 3;

std::optional<std::uint64_t> earliest(std::optional<std::uint64_t> a,
                                      std::optional<std::uint64_t> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

std::string RunStop::text() const {
  switch (reason) {
    case Reason::kScriptEnded:
      return "no key left in the script";
    case Reason::kUntil:
      return "reached the time asked for";
    case Reason::kTimeLimit:
      return "time limit reached";
    case Reason::kSignal:
      return "interrupted";
    case Reason::kHostEnded:
      return "ended at the host";
    case Reason::kNone:
      break;
  }
  return "";
}

Timeline::Timeline(Host& host, TimelineOptions options)
    : host_(host),
      script_(std::move(options.script)),
      live_(host.is_live()),
      limit_ms_(
          options.until_ms.value_or(live_ ? UINT64_MAX : script_.last_time() + kRunAfterLastKeyMs)),
      limit_asked_(options.until_ms.has_value()),
      clock_(live_ ? options.speed : 1.0),
      // Only a live host is presented to: the copy of what it shows is made for it alone.
      presented_(live_ ? std::make_unique<Framebuffer>() : nullptr) {
  // Before its first wait, too, drawing takes the program no time.
  clock_.set(0, host.clock_ms());
  clock_.hold(0, host.clock_ms());
}

bool Timeline::open_display() {
  const std::uint64_t before = now_ms();
  const bool open = host_.open_display();
  if (!clock_.paused()) clock_.set(before, host_.clock_ms());
  return open;
}

std::uint64_t Timeline::now_ms() {
  return clock_.at(host_.clock_ms());
}

void Timeline::wait(Framebuffer& screen, KeyQueue& keys, std::optional<std::uint64_t> deadline_ms) {
  // Program time goes no further than the deadline, however late the host wakes for it.
  if (deadline_ms) {
    clock_.drop_stall(host_.clock_ms());
    clock_.hold(*deadline_ms, host_.clock_ms());
  } else {
    clock_.release(host_.clock_ms());
  }
  while (true) {
    turn(screen, keys);
    if (!clock_.paused() || stepping_) {
      const std::uint64_t now = now_ms();
      if (deadline_ms ? now >= *deadline_ms : !keys.empty()) {
        // Until the next wait, drawing takes the program no time.
        clock_.hold(now, host_.clock_ms());
        return;
      }
    }
    sleep(deadline_ms);
  }
}

void Timeline::poll(Framebuffer& screen, KeyQueue& keys) {
  clock_.polled(host_.clock_ms());
  turn(screen, keys);
  if (clock_.paused() && !stepping_) wait(screen, keys, now_ms());
}

void Timeline::narrate(const Narration& narration) {
  const std::uint64_t now = now_ms();
  for (ScreenObserver* observer : observers_)
    observer->on_narration(now, narration);
  captions_.take(narration, now);
  indication_stale_ = true;
}

void Timeline::typed(std::string_view line) {
  captions_.take_typed(cp866::to_utf8(line));
  indication_stale_ = true;
}

void Timeline::finish(Framebuffer& screen) {
  if (finished_) return;
  finished_ = true;
  present_if_changed(screen);
  const std::uint64_t end_ms = stop_.reason != RunStop::Reason::kNone ? stop_.at_ms : now_ms();
  for (ScreenObserver* observer : observers_)
    observer->on_end(end_ms, screen);
}

void Timeline::turn(Framebuffer& screen, KeyQueue& keys) {
  if (const int signal = requested_end_signal(); signal != 0) {
    tell_observers(screen);
    end(RunStop::Reason::kSignal, live_ ? 0 : 128 + signal, signal);
  }
  take_input(keys);
  script_.press_due(now_ms(), keys);
  present_if_changed(screen);
  tell_observers(screen);
  if (live_) update_indication(!keys.empty());  // nobody looks at a host that is not live
}

void Timeline::take_input(KeyQueue& keys) {
  input_.clear();
  host_.collect(input_);
  const auto& events = input_.events();
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].is_key()) {
      take_key(events, i, keys);
    } else {
      handle(*events[i].control, keys);
    }
  }
}

// While paused, Space and Right (0, then its scan code) step, and other keys wait for the run to
// resume; otherwise a key goes to the program.
void Timeline::take_key(const std::vector<HostInput::Event>& events, std::size_t& i,
                        KeyQueue& keys) {
  const std::uint8_t code = events[i].code;
  if (!clock_.paused()) {
    keys.push(code);
    return;
  }
  const bool right = code == pc_keys::kExtended && i + 1 < events.size() &&
                     events[i + 1].is_key() && events[i + 1].code == pc_keys::kRightScanCode;
  if (code == pc_keys::kSpace || right) {
    if (right) ++i;
    handle({HostControl::Kind::kStep}, keys);
    return;
  }
  held_keys_.push_back(code);
}

void Timeline::handle(const HostControl& control, KeyQueue& keys) {
  switch (control.kind) {
    case HostControl::Kind::kPause:
      set_paused(!clock_.paused(), keys);
      return;
    case HostControl::Kind::kStep:
      if (clock_.paused()) stepping_ = true;
      return;
    case HostControl::Kind::kScreenshot:
      if (!save_picture_ || !presented_) return;
      if (const auto name = save_picture_(*presented_)) {
        notice_ = *name;
        notice_until_clock_ = host_.clock_ms() + kNoticeMs;
        indication_stale_ = true;
      }
      return;
    case HostControl::Kind::kSpeed:
      if (!(control.speed > 0)) return;
      clock_.set_speed(control.speed, host_.clock_ms());
      return;
    case HostControl::Kind::kLanguage:
      captions_.set_language(control.language);
      indication_stale_ = true;
      return;
    case HostControl::Kind::kEnd:
      end(RunStop::Reason::kHostEnded, 0);
  }
}

void Timeline::set_paused(bool paused, KeyQueue& keys) {
  clock_.set_paused(paused, host_.clock_ms());
  stepping_ = false;
  indication_stale_ = true;
  if (paused) return;
  // Keys typed while paused reach the program now, in the order they were typed.
  for (const std::uint8_t code : held_keys_)
    keys.push(code);
  held_keys_.clear();
}

void Timeline::present_if_changed(Framebuffer& screen) {
  // Only a live host has anyone to show the picture to, or to step and save it.
  if (!live_) return;
  if (screen.revision() == presented_revision_ && presented_once_) return;
  presented_revision_ = screen.revision();
  const Rect written = screen.take_changed();
  const Region changed =
      presented_once_ ? Region::difference(screen, *presented_, written) : Region::whole_screen();
  if (changed.empty()) return;
  for (const Rect& part : changed.rects())
    presented_->copy_from(screen, part);
  presented_once_ = true;
  host_.present(*presented_, changed);
  stepping_ = false;  // a step ends at the first change of the picture
}

void Timeline::tell_observers(const Framebuffer& screen) {
  std::uint64_t now = now_ms();
  const bool past_limit = now > limit_ms_;
  if (past_limit) now = limit_ms_;
  if (now > told_ms_) {
    for (ScreenObserver* observer : observers_)
      observer->on_advance(told_ms_, now, screen);
    told_ms_ = now;
  }
  if (past_limit && limit_asked_) end(RunStop::Reason::kUntil, 0);
  if (past_limit) end(RunStop::Reason::kTimeLimit, kStoppedStatus);
}

// A jump of program time goes at most to limit_ms_ + 1: the first millisecond past the limit,
// where the run stops (tell_observers). A jump to the limit itself would not pass it, and the
// run would come back to it for ever. UINT64_MAX is no limit at all, with nothing past it.
std::uint64_t Timeline::within_limit(std::uint64_t ms) const {
  return limit_ms_ == UINT64_MAX ? ms : std::min(ms, limit_ms_ + 1);
}

void Timeline::sleep(std::optional<std::uint64_t> deadline_ms) {
  const bool running = !clock_.paused() || stepping_;
  const auto due = running ? earliest(deadline_ms, script_.next_time()) : std::nullopt;
  if (stepping_) {
    if (!due) {
      stepping_ = false;  // only a key can change the picture now
    } else {
      clock_.set(within_limit(*due), host_.clock_ms());
    }
    return;
  }
  if (!live_ && !due) end(RunStop::Reason::kScriptEnded, kStoppedStatus);
  const std::optional<std::uint64_t> target =
      due ? std::optional(within_limit(*due)) : std::nullopt;
  std::optional<std::uint64_t> wake;
  if (target) wake = clock_.clock_for(*target, host_.clock_ms());
  if (!notice_.empty()) wake = earliest(wake, notice_until_clock_);
  host_.sleep_until(wake);
  // However late the host woke, program time goes no further than what the sleep was for.
  if (target) clock_.hold(*target, host_.clock_ms());
}

void Timeline::update_indication(bool keys_waiting) {
  if (!notice_.empty() && host_.clock_ms() >= notice_until_clock_) {
    notice_.clear();
    indication_stale_ = true;
  }
  if (keys_waiting != keys_waiting_) {
    keys_waiting_ = keys_waiting;
    indication_stale_ = true;
  }
  if (!indication_stale_) return;
  indication_stale_ = false;
  Indication now{clock_.paused(), notice_, captions_.text(keys_waiting), captions_.shows_scheme(),
                 captions_.scene()};
  if (now == indicated_) return;
  indicated_ = std::move(now);
  host_.indicate(indicated_);
}

void Timeline::end(RunStop::Reason reason, int status, int signal) {
  const bool at_limit = reason == RunStop::Reason::kUntil || reason == RunStop::Reason::kTimeLimit;
  stop_ = {reason, signal, at_limit ? limit_ms_ : now_ms()};
  throw ProgramExit{status};
}

}  // namespace platform
