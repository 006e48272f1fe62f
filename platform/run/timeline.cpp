#include "platform/run/timeline.h"

#include <algorithm>
#include <cmath>

#include "platform/core/cp866.h"
#include "platform/core/pc_keys.h"
#include "platform/run/end_signals.h"

namespace platform {
namespace {

constexpr std::uint64_t kRunAfterLastKeyMs = 60 * 60 * 1000;
// The longest a live host sleeps before the timeline looks at signals and notices again.
constexpr std::uint64_t kWakeIntervalMs = 50;
constexpr std::uint64_t kNoticeMs = 3000;
// A live run's program time stands still between waits for at most this long behind the clock:
// a wait that ends later after its deadline (a stalled machine) gives up the lost time instead
// of making it up by rushing through the next delays, and a program that polls the keyboard
// without waiting sees time go on.
constexpr std::uint64_t kMostLateMs = 100;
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
      speed_(live_ ? options.speed : 1.0),
      anchor_clock_(host.clock_ms()),
      // Only a live host is presented to: the copy of what it shows is made for it alone.
      presented_(live_ ? std::make_unique<Framebuffer>() : nullptr) {
  if (live_) held_ms_ = 0;  // before its first wait, too, drawing takes the program no time
}

bool Timeline::open_display() {
  const std::uint64_t before = now_ms();
  const bool open = host_.open_display();
  if (live_ && !paused_) move_to(before);
  return open;
}

std::uint64_t Timeline::now_ms() {
  if (paused_) return anchor_ms_;
  const std::uint64_t running = running_ms();
  if (held_ms_ && running <= *held_ms_ + kMostLateMs) return *held_ms_;
  return running;
}

std::uint64_t Timeline::running_ms() {
  const std::uint64_t clock = host_.clock_ms();
  const std::uint64_t elapsed = clock > anchor_clock_ ? clock - anchor_clock_ : 0;
  if (speed_ == 1.0) return anchor_ms_ + elapsed;
  return anchor_ms_ + static_cast<std::uint64_t>(static_cast<double>(elapsed) * speed_);
}

std::uint64_t Timeline::clock_for(std::uint64_t ms) {
  const std::uint64_t now = now_ms();
  const std::uint64_t clock = host_.clock_ms();
  if (ms <= now) return clock;
  if (speed_ == 1.0) return clock + (ms - now);
  return clock + static_cast<std::uint64_t>(std::ceil(static_cast<double>(ms - now) / speed_));
}

void Timeline::move_to(std::uint64_t ms) {
  anchor_ms_ = ms;
  anchor_clock_ = host_.clock_ms();
}

void Timeline::wait(Framebuffer& screen, KeyQueue& keys, std::optional<std::uint64_t> deadline_ms) {
  held_ms_.reset();
  while (true) {
    turn(screen, keys);
    if (!paused_ || stepping_) {
      const std::uint64_t now = now_ms();
      if (deadline_ms ? now >= *deadline_ms : !keys.empty()) {
        if (live_) held_ms_ = deadline_ms.value_or(now);
        return;
      }
    }
    sleep(deadline_ms);
  }
}

void Timeline::poll(Framebuffer& screen, KeyQueue& keys) {
  turn(screen, keys);
  if (paused_ && !stepping_) wait(screen, keys, now_ms());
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
  if (!paused_) {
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
      set_paused(!paused_, keys);
      return;
    case HostControl::Kind::kStep:
      if (paused_) stepping_ = true;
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
      move_to(now_ms());
      speed_ = control.speed;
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
  move_to(now_ms());
  paused_ = paused;
  stepping_ = false;
  indication_stale_ = true;
  if (paused_) return;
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
  const Rect changed =
      presented_once_ ? difference(screen, *presented_, written) : Rect::whole_screen();
  if (changed.empty()) return;
  presented_->copy_from(screen, changed);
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
  if (past_limit) end(RunStop::Reason::kTimeLimit, kStoppedStatus);
}

// A jump of program time goes at most to limit_ms_ + 1: the first millisecond past the limit,
// where the run stops (tell_observers). A jump to the limit itself would not pass it, and the
// run would come back to it for ever. UINT64_MAX is no limit at all, with nothing past it.
void Timeline::sleep(std::optional<std::uint64_t> deadline_ms) {
  const bool running = !paused_ || stepping_;
  const auto due = running ? earliest(deadline_ms, script_.next_time()) : std::nullopt;
  if (stepping_) {
    if (!due) {
      stepping_ = false;  // only a key can change the picture now
    } else {
      move_to(limit_ms_ == UINT64_MAX ? *due : std::min(*due, limit_ms_ + 1));
    }
    return;
  }
  if (!live_) {
    if (!due) end(RunStop::Reason::kScriptEnded, kStoppedStatus);
    const std::uint64_t target = std::min(*due, limit_ms_ + 1);
    host_.sleep_until(clock_for(target));
    return;
  }
  std::uint64_t wake = host_.clock_ms() + kWakeIntervalMs;
  if (due) wake = std::min(wake, clock_for(*due));
  if (!notice_.empty()) wake = std::min(wake, notice_until_clock_);
  host_.sleep_until(wake);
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
  Indication now{paused_, notice_, captions_.text(keys_waiting), captions_.shows_scheme(),
                 captions_.scene()};
  if (now == indicated_) return;
  indicated_ = std::move(now);
  host_.indicate(indicated_);
}

void Timeline::end(RunStop::Reason reason, int status, int signal) {
  stop_ = {reason, signal, reason == RunStop::Reason::kTimeLimit ? limit_ms_ : now_ms()};
  throw ProgramExit{status};
}

}  // namespace platform
