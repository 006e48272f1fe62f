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

// The keys that step and go back while paused, by their scan code (0 comes first).
struct PausedKey {
  std::uint8_t scan_code;
  HostControl::Kind kind;
};
constexpr PausedKey kPausedKeys[] = {
    {pc_keys::kRightScanCode, HostControl::Kind::kStep},
    {pc_keys::kLeftScanCode, HostControl::Kind::kStepBack},
    {pc_keys::kPgUpScanCode, HostControl::Kind::kChapterBack},
    {pc_keys::kPgDnScanCode, HostControl::Kind::kChapterOn},
    {pc_keys::kHomeScanCode, HostControl::Kind::kPassStart},
};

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
      script_plan_(std::move(options.script)),
      script_(script_plan_),
      replay_keys_(std::move(options.typed)),
      live_(host.is_live()),
      watch_frames_(options.watch_frames),
      limit_ms_(
          options.until_ms.value_or(live_ ? UINT64_MAX : script_.last_time() + kRunAfterLastKeyMs)),
      limit_asked_(options.until_ms.has_value()),
      clock_(live_ ? options.speed : 1.0),
      // Only a live host is presented to: the copy of what it shows is made for it alone.
      presented_(live_ ? std::make_unique<Framebuffer>() : nullptr),
      standing_(watch_frames_ ? std::make_unique<Framebuffer>() : nullptr) {
  // Before its first wait, too, drawing takes the program no time.
  clock_.set(0, host.clock_ms());
  clock_.hold(0, host.clock_ms());
  if (options.start_at_ms && live_) replay_to_ = options.start_at_ms;
}

bool Timeline::open_display() {
  const std::uint64_t before = now_ms();
  const bool open = host_.open_display();
  if (!clock_.paused()) clock_.set(before, host_clock());
  return open;
}

std::uint64_t Timeline::now_ms() {
  return clock_.at(host_clock());
}

void Timeline::begin_wait() {
  wait_number_ = waits_begun_++;
}

void Timeline::wait(Framebuffer& screen, KeyQueue& keys, std::optional<std::uint64_t> deadline_ms) {
  begin_wait();
  wait_loop(screen, keys, deadline_ms);
}

void Timeline::wait_loop(Framebuffer& screen, KeyQueue& keys,
                         std::optional<std::uint64_t> deadline_ms) {
  instant_wait_ = deadline_ms && *deadline_ms <= now_ms();
  // Program time goes no further than the deadline, however late the host wakes for it.
  if (deadline_ms) {
    clock_.drop_stall(host_clock());
    clock_.hold(*deadline_ms, host_clock());
  } else {
    clock_.release(host_clock());
  }
  while (true) {
    turn(screen, keys);
    if (!clock_.paused() || stepping_) {
      const std::uint64_t now = now_ms();
      if (deadline_ms ? now >= *deadline_ms : !keys.empty()) {
        // Until the next wait, drawing takes the program no time.
        clock_.hold(now, host_clock());
        instant_wait_ = false;
        return;
      }
    }
    sleep(screen, deadline_ms);
  }
}

void Timeline::poll(Framebuffer& screen, KeyQueue& keys) {
  begin_wait();
  instant_wait_ = false;
  clock_.polled(host_clock());
  turn(screen, keys);
  if (clock_.paused() && !stepping_) wait_loop(screen, keys, now_ms());
}

void Timeline::narrate(const Narration& narration) {
  const std::uint64_t now = now_ms();
  if (!replaying()) {
    for (ScreenObserver* observer : observers_)
      observer->on_narration(shown_ms(now), narration);
  }
  captions_.take(narration, now);
  indication_stale_ = true;
  if (narration.kind == Narration::Kind::kDemonstration) {
    demonstration_ = narration;
    marks_.clear();
  }
  in_pass_ = is_mark(narration);
  // Only a live run goes back or shows chapters; a headless one keeps no marks, so that its
  // memory stays flat however many passes it plays.
  if (!in_pass_ || !demonstration_ || !live_) return;
  marks_.push_back({now, narration});
  if (!replaying() && live_) send_chapters(false);
}

void Timeline::typed(std::string_view line) {
  captions_.take_typed(cp866::to_utf8(line));
  indication_stale_ = true;
}

void Timeline::finish(Framebuffer& screen) {
  if (finished_) return;
  finished_ = true;
  if (replaying()) {
    // The run ends before it got back: what was shown last is the end.
    for (ScreenObserver* observer : observers_)
      observer->on_end(told_ms_, *presented_);
    return;
  }
  present_if_changed(screen);
  // A run that ends waiting for a key ends on a picture nobody was told of as a frame yet.
  if (watch_frames_) watch_frame(screen);
  const std::uint64_t end_ms = stop_.reason != RunStop::Reason::kNone ? stop_.at_ms : now_ms();
  for (ScreenObserver* observer : observers_)
    observer->on_end(shown_ms(end_ms), screen);
}

void Timeline::turn(Framebuffer& screen, KeyQueue& keys) {
  if (const int signal = requested_end_signal(); signal != 0) {
    if (!replaying()) tell_observers(screen);
    end(RunStop::Reason::kSignal, live_ ? 0 : 128 + signal, signal);
  }
  replay_keys_.press_due(wait_number_, now_ms(), keys);
  if (!replaying()) take_input(keys);
  script_.press_due(now_ms(), keys);
  if (replaying()) return;
  // A step shows only the frame it ends on (sleep).
  if (!stepping_) present_if_changed(screen);
  tell_observers(screen);
  // Nobody looks at a host that is not live; a wait of 0 ms is not seen, and the narrations
  // after it at the same moment may change the caption again.
  if (live_ && !(instant_wait_ && !clock_.paused() && !stepping_)) {
    update_indication(!keys.empty());
  }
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

// While paused, Space and the step and seek keys (0, then a scan code) act on the run, and other
// keys wait for it to resume; otherwise a key goes to the program.
void Timeline::take_key(const std::vector<HostInput::Event>& events, std::size_t& i,
                        KeyQueue& keys) {
  const std::uint8_t code = events[i].code;
  if (!clock_.paused()) {
    give_key(code, keys);
    return;
  }
  if (code == pc_keys::kSpace) {
    handle({HostControl::Kind::kStep}, keys);
    return;
  }
  if (code == pc_keys::kExtended && i + 1 < events.size() && events[i + 1].is_key()) {
    for (const PausedKey& key : kPausedKeys) {
      if (events[i + 1].code != key.scan_code) continue;
      ++i;
      handle({key.kind}, keys);
      return;
    }
  }
  held_keys_.push_back(code);
}

// Every typed key that reaches the program goes into the log, so that going back can type it
// again.
void Timeline::give_key(std::uint8_t code, KeyQueue& keys) {
  keys.push(code);
  log_.add(now_ms(), wait_number_, code);
}

void Timeline::handle(const HostControl& control, KeyQueue& keys) {
  const bool paused = clock_.paused();
  switch (control.kind) {
    case HostControl::Kind::kPause:
      set_paused(!paused, keys);
      return;
    case HostControl::Kind::kStep:
      if (paused) stepping_ = true;
      return;
    case HostControl::Kind::kStepBack:
      if (paused) go_to(frame_before_shown(), keys);
      return;
    case HostControl::Kind::kSeek:
      go_to(std::min(control.ms, now_ms() + kLookAheadMs), keys);
      return;
    case HostControl::Kind::kChapterBack:
      go_to(mark_before(now_ms()), keys);
      return;
    case HostControl::Kind::kChapterOn:
      go_to(mark_after_now(), keys);
      return;
    case HostControl::Kind::kPassStart:
      go_to(pass_start(), keys);
      return;
    case HostControl::Kind::kChapters:
      send_chapters(true);
      return;
    case HostControl::Kind::kScreenshot:
      if (!save_picture_ || !presented_) return;
      show_notice(save_picture_(*presented_));
      return;
    case HostControl::Kind::kSpeed:
      if (!(control.speed > 0)) return;
      clock_.set_speed(control.speed, host_.clock_ms());
      return;
    case HostControl::Kind::kLanguage:
      captions_.set_language(control.language);
      language_ = control.language;
      indication_stale_ = true;
      return;
    case HostControl::Kind::kEnd:
      end(RunStop::Reason::kHostEnded, 0);
  }
}

void Timeline::show_notice(SavedPicture picture) {
  notice_ = std::move(picture.notice);
  notice_failed_ = !picture.saved;
  notice_until_clock_ = host_.clock_ms() + kNoticeMs;
  indication_stale_ = true;
}

void Timeline::set_paused(bool paused, KeyQueue& keys) {
  clock_.set_paused(paused, host_.clock_ms());
  stepping_ = false;
  indication_stale_ = true;
  update_position();
  if (paused) return;
  // Keys typed while paused reach the program now, in the order they were typed.
  for (const std::uint8_t code : held_keys_)
    give_key(code, keys);
  held_keys_.clear();
}

bool Timeline::present_if_changed(Framebuffer& screen) {
  // Only a live host has anyone to show the picture to, or to step and save it.
  if (!live_) return false;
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
  update_position();
  return true;
}

// The screen of a fresh program that has got back: it may differ from what is shown anywhere.
void Timeline::present_whole(Framebuffer& screen) {
  presented_revision_ = screen.revision();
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

void Timeline::tell_observers(Framebuffer& screen) {
  const std::uint64_t program_now = now_ms();
  const bool past_limit = program_now > limit_ms_;
  if (watch_frames_ && shown_ms(program_now) > told_ms_) watch_frame(screen);
  const std::uint64_t now = shown_ms(past_limit ? limit_ms_ : program_now);
  if (now > told_ms_) {
    for (ScreenObserver* observer : observers_)
      observer->on_advance(told_ms_, now, screen);
    told_ms_ = now;
  }
  if (past_limit && limit_asked_) end(RunStop::Reason::kUntil, 0);
  if (past_limit) end(RunStop::Reason::kTimeLimit, kStoppedStatus);
}

// Program time moves on from told_ms_: the screen stands as a frame from there, a new one when
// it differs from the frame before.
void Timeline::watch_frame(Framebuffer& screen) {
  const Rect written = screen.take_changed();
  const Region changed = Region::difference(screen, *standing_, written);
  for (const Rect& part : changed.rects())
    standing_->copy_from(screen, part);
  if (frame_seen_ && changed.empty()) return;
  frame_seen_ = true;
  for (ScreenObserver* observer : observers_)
    observer->on_frame(told_ms_);
}

// A jump of program time goes at most to limit_ms_ + 1: the first millisecond past the limit,
// where the run stops (tell_observers). A jump to the limit itself would not pass it, and the
// run would come back to it for ever. UINT64_MAX is no limit at all, with nothing past it.
std::uint64_t Timeline::within_limit(std::uint64_t ms) const {
  return limit_ms_ == UINT64_MAX ? ms : std::min(ms, limit_ms_ + 1);
}

std::optional<std::uint64_t> Timeline::next_due(std::optional<std::uint64_t> deadline_ms) const {
  return earliest(earliest(deadline_ms, script_.next_time()), replay_keys_.next_time(wait_number_));
}

void Timeline::sleep(Framebuffer& screen, std::optional<std::uint64_t> deadline_ms) {
  if (replaying()) {
    const auto due = next_due(deadline_ms);
    if (!due || *due > *replay_to_) {
      land(screen);
    } else {
      clock_.set(*due, 0);
    }
    return;
  }
  const bool running = !clock_.paused() || stepping_;
  const auto due = running ? next_due(deadline_ms) : std::nullopt;
  if (stepping_) {
    // A step ends on the first frame that stands program time: the picture as it is when
    // program time moves on, or when only a key can change it.
    if (present_if_changed(screen) || !due) {
      stepping_ = false;
      update_position();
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
  Indication now{.paused = clock_.paused(),
                 .notice = notice_,
                 .notice_failed = notice_failed_,
                 .caption = captions_.text(keys_waiting),
                 .scheme = captions_.shows_scheme(),
                 .where = {},
                 .scene = captions_.scene()};
  if (now.paused) {
    const auto start = pass_start();
    now.where = captions_.where(now_ms(), start ? std::optional(now_ms() - *start) : std::nullopt);
  }
  if (now == indicated_) return;
  indicated_ = std::move(now);
  host_.indicate(indicated_);
}

void Timeline::update_position() {
  if (!live_ || replaying()) return;
  Position now{.at_ms = now_ms(), .paused = clock_.paused()};
  if (const auto start = pass_start()) {
    now.pass = captions_.pass();
    now.pass_start_ms = *start;
    now.demonstration_start_ms = marks_.front().at_ms;
    if (demonstration_) now.q = q_text(demonstration_->q);
  }
  if (now == located_) return;
  if (now.paused) indication_stale_ = true;  // the title says where a paused run stands
  located_ = std::move(now);
  host_.locate(located_);
}

void Timeline::end(RunStop::Reason reason, int status, int signal) {
  const bool at_limit = reason == RunStop::Reason::kUntil || reason == RunStop::Reason::kTimeLimit;
  stop_ = {reason, signal, at_limit ? limit_ms_ : now_ms()};
  throw ProgramExit{status};
}

}  // namespace platform
