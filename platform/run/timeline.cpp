#include "platform/run/timeline.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/cp866.h"
#include "platform/core/pc_keys.h"
#include "platform/run/end_signals.h"
#include "platform/run/machine.h"

namespace platform {
namespace {

constexpr std::uint64_t kRunAfterLastKeyMs = 60 * 60 * 1000;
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
      replay_(std::move(options.script), std::move(options.typed),
              options.start_at_ms && host.is_live() ? options.start_at_ms : std::nullopt,
              options.resume_from),
      live_(host.is_live()),
      keep_checkpoints_(live_ || options.keep_checkpoints),
      limit_ms_(options.until_ms.value_or(live_ ? UINT64_MAX
                                                : replay_.last_script_ms() + kRunAfterLastKeyMs)),
      limit_asked_(options.until_ms.has_value()),
      clock_(live_ ? options.speed : 1.0),
      presentation_(host, live_),
      observed_(options.watch_frames) {
  keep_chapters();
  if (const auto to_ms = replay_.target_ms())
    fresh_.stops = RecentStops(stops_watched_from(*to_ms));
  // Before its first wait, too, drawing takes the program no time.
  clock_.set(0, host.clock_ms());
  clock_.hold(0, host.clock_ms());
  if (options.resume_from) {
    resume_at(*options.resume_from);
    // Its observers see the run from here: what stands now begins here for them.
    observed_.follow_from(options.resume_from->at_ms);
  }
}

void Timeline::keep_chapters() {
  if (live_ && host_.lists_chapters()) replay_.marks().keep_chapters(language_);
}

void Timeline::resume_at(const Checkpoint& checkpoint) {
  clock_.set(checkpoint.at_ms, host_clock());
  clock_.hold(checkpoint.at_ms, host_clock());
  fresh_.waits_begun = checkpoint.waits_begun;
  fresh_.wait_number = checkpoint.wait_number;
  fresh_.captions = checkpoint.captions;
  fresh_.captions.set_language(language_);
}

void Timeline::at_pass_start(const Machine& m, const ProgramAtPass& at) {
  if (!keep_checkpoints_) return;
  const std::uint64_t now = now_ms();
  if (replay_.wants_checkpoint(now)) {
    replay_.keep({.at_ms = now,
                  .rest = at.going_on(at.pass),
                  .machine = snapshot_of(m, replay_.checkpoints().last_machine()),
                  .waits_begun = fresh_.waits_begun,
                  .wait_number = fresh_.wait_number,
                  .captions = fresh_.captions});
  }
  if (!replaying()) return;
  const auto skip = fresh_.repeats.look(m, at,
                                        {.at_ms = now,
                                         .waits_begun = fresh_.waits_begun,
                                         .captions = fresh_.captions,
                                         .marks = replay_.marks().count(),
                                         .keys_pressed = replay_.keys_pressed()},
                                        latest_skip_ms());
  if (skip) skip_passes(at, *skip);
}

std::uint64_t Timeline::latest_skip_ms() const {
  std::uint64_t latest = *replay_.target_ms();
  if (const auto key = replay_.next_any_key_ms()) latest = std::min(latest, *key);
  return std::min(latest, limit_ms_);
}

void Timeline::skip_passes(const ProgramAtPass& at, const PassRepeats::Skip& skip) {
  const std::uint64_t ms = skip.period_ms * static_cast<std::uint64_t>(skip.passes);
  const std::uint64_t to_ms = now_ms() + ms;
  clock_.set(to_ms, host_clock());
  clock_.hold(to_ms, host_clock());
  fresh_.waits_begun += skip.waits * static_cast<std::uint64_t>(skip.passes);
  fresh_.wait_number += skip.waits * static_cast<std::uint64_t>(skip.passes);
  fresh_.captions = fresh_.captions.shifted(skip.passes, ms);
  replay_.marks().repeat(skip.marks_from, skip.passes, skip.period_ms);
  // The pass it goes on from is two whole passes before where it lands: the places a step
  // back from there goes to are watched from it on.
  if (to_ms > fresh_.stops.watched_from()) fresh_.stops = RecentStops(to_ms);
  throw TakingUp{at.going_on(at.pass + skip.passes)};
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
  fresh_.wait_number = fresh_.waits_begun++;
}

void Timeline::wait(Framebuffer& screen, KeyQueue& keys, std::optional<std::uint64_t> deadline_ms) {
  begin_wait();
  // A wait that takes no program time is a moment still being narrated.
  const bool moment_whole = !deadline_ms || *deadline_ms > now_ms();
  wait_loop(screen, keys, deadline_ms, moment_whole, true);
  fresh_.drawing_after_wait = true;
}

void Timeline::wait_loop(Framebuffer& screen, KeyQueue& keys,
                         std::optional<std::uint64_t> deadline_ms, bool moment_whole,
                         bool ends_when_due) {
  // Program time goes no further than the deadline, however late the host wakes for it.
  if (deadline_ms) {
    clock_.drop_stall(host_clock());
    clock_.hold(*deadline_ms, host_clock());
  } else {
    clock_.release(host_clock());
  }
  while (true) {
    turn(screen, keys, moment_whole);
    const bool running = !clock_.paused() || fresh_.stepping;
    if (running || ends_when_due) {
      const std::uint64_t now = now_ms();
      if (deadline_ms ? now >= *deadline_ms : running && !keys.empty()) {
        // Until the next wait, drawing takes the program no time.
        clock_.hold(now, host_clock());
        return;
      }
    }
    sleep(screen, deadline_ms);
  }
}

void Timeline::poll(Framebuffer& screen, KeyQueue& keys) {
  begin_wait();
  clock_.polled(host_clock());
  turn(screen, keys, false);
  // Paused, a program that polls stands there; but a poll between a wait and the drawing of the
  // frame due then goes on, so that the run stands paused on that frame at the next wait.
  const bool drawing = std::exchange(fresh_.drawing_after_wait, false);
  if (clock_.paused() && !fresh_.stepping && !drawing)
    wait_loop(screen, keys, now_ms(), false, false);
}

void Timeline::narrate(const Narration& narration) {
  const std::uint64_t now = now_ms();
  if (!replaying()) {
    observed_.narrate(now, narration);
  }
  fresh_.captions.take(narration, now);
  report_.changed();
  if (fresh_.stepping && narration.kind == Narration::Kind::kPass && now > fresh_.step_from_ms)
    fresh_.step_reached_pass = true;
  if (live_ && narration.kind == Narration::Kind::kPass) fresh_.stops.pass(now);
  // Only a live run goes back or shows chapters; a headless one keeps no marks, so that its
  // memory stays flat however many passes it plays.
  if (replay_.marks().take(narration, now, live_) && !replaying()) send_chapters(false);
}

void Timeline::typed(std::string_view line) {
  fresh_.captions.take_typed(cp866::to_utf8(line));
  report_.changed();
}

void Timeline::finish(Framebuffer& screen) {
  if (finished_) return;
  finished_ = true;
  if (replaying()) {
    // The run ends before it got back: what was shown last is the end.
    observed_.end_as_shown(*presentation_.presented());
    return;
  }
  present_if_changed(screen);
  const std::uint64_t end_ms = stop_.reason != RunStop::Reason::kNone ? stop_.at_ms : now_ms();
  observed_.end(end_ms, screen);
}

void Timeline::turn(Framebuffer& screen, KeyQueue& keys, bool moment_whole) {
  if (const int signal = requested_end_signal(); signal != 0) {
    if (!replaying()) tell_observers(screen);
    end(RunStop::Reason::kSignal, live_ ? 0 : 128 + signal, signal);
  }
  replay_.press_typed_due(fresh_.wait_number, now_ms(), keys);
  screen_ = &screen;
  if (!replaying()) take_input(keys);
  replay_.press_scripted_due(now_ms(), keys);
  if (live_) fresh_.stops.advance(now_ms(), screen);
  if (replaying()) return;
  // A step shows only the frame it ends on (sleep).
  if (!fresh_.stepping) present_if_changed(screen);
  tell_observers(screen);
  // Nobody looks at a host that is not live.
  if (live_)
    update_indication(!keys.empty(), moment_whole || (clock_.paused() && !fresh_.stepping));
}

void Timeline::take_input(KeyQueue& keys) {
  input_.clear();
  // What came while a replay ran comes first.
  for (const HostInput::Event& event : input_while_replaying_.events()) {
    if (event.is_key()) {
      input_.key(event.code);
    } else {
      input_.control(*event.control);
    }
  }
  input_while_replaying_.clear();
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
  fresh_.held_keys.push_back(code);
}

// Every typed key that reaches the program goes into the log, so that going back can type it
// again.
void Timeline::give_key(std::uint8_t code, KeyQueue& keys) {
  keys.push(code);
  replay_.typed(now_ms(), fresh_.wait_number, code);
}

void Timeline::handle(const HostControl& control, KeyQueue& keys) {
  const bool paused = clock_.paused();
  switch (control.kind) {
    case HostControl::Kind::kPause:
      set_paused(!paused, keys);
      return;
    case HostControl::Kind::kStep:
      if (paused) begin_step();
      return;
    case HostControl::Kind::kStepBack:
      if (paused) go_to(frame_before_shown(), keys);
      return;
    case HostControl::Kind::kSeek:
      go_to(std::min(control.ms, now_ms() + kLookAheadMs), keys);
      return;
    case HostControl::Kind::kChapterBack:
      go_to(replay_.marks().before(now_ms()), keys);
      return;
    case HostControl::Kind::kChapterOn:
      go_to(mark_after_now(), keys);
      return;
    case HostControl::Kind::kPassStart:
      go_to(replay_.marks().pass_start(), keys);
      return;
    case HostControl::Kind::kChapters:
      send_chapters(true);
      return;
    case HostControl::Kind::kScreenshot:
      if (!save_picture_ || !presentation_.presented()) return;
      show_notice(save_picture_(*presentation_.presented()));
      return;
    case HostControl::Kind::kSpeed:
      if (!(control.speed > 0)) return;
      clock_.set_speed(control.speed, host_.clock_ms());
      return;
    case HostControl::Kind::kLanguage:
      fresh_.captions.set_language(control.language);
      replay_.marks().set_language(control.language);
      language_ = control.language;
      report_.changed();
      return;
    case HostControl::Kind::kEnd:
      end(RunStop::Reason::kHostEnded, 0);
  }
}

void Timeline::begin_step() {
  fresh_.stepping = true;
  fresh_.step_from_ms = now_ms();
  fresh_.step_reached_pass = false;
}

void Timeline::show_notice(SavedPicture picture) {
  report_.show_notice(std::move(picture.notice), !picture.saved, host_.clock_ms());
}

void Timeline::set_paused(bool paused, KeyQueue& keys) {
  clock_.set_paused(paused, host_.clock_ms());
  fresh_.stepping = false;
  report_.changed();
  update_position();
  if (paused) return;
  // Keys typed while paused reach the program now, in the order they were typed.
  for (const std::uint8_t code : fresh_.held_keys)
    give_key(code, keys);
  fresh_.held_keys.clear();
}

bool Timeline::present_if_changed(Framebuffer& screen) {
  if (!presentation_.present_if_changed(screen)) return false;
  update_position();
  return true;
}

void Timeline::tell_observers(Framebuffer& screen) {
  const std::uint64_t program_now = now_ms();
  const bool past_limit = program_now > limit_ms_;
  observed_.advance(program_now, past_limit ? limit_ms_ : program_now, screen);
  if (past_limit && limit_asked_) end(RunStop::Reason::kUntil, 0);
  if (past_limit) end(RunStop::Reason::kTimeLimit, kStoppedStatus);
}

// A jump of program time goes at most to limit_ms_ + 1: the first millisecond past the limit,
// where the run stops (tell_observers). A jump to the limit itself would not pass it, and the
// run would come back to it for ever. UINT64_MAX is no limit at all, with nothing past it.
std::uint64_t Timeline::within_limit(std::uint64_t ms) const {
  return limit_ms_ == UINT64_MAX ? ms : std::min(ms, limit_ms_ + 1);
}

std::optional<std::uint64_t> Timeline::next_due(std::optional<std::uint64_t> deadline_ms) const {
  return earliest(deadline_ms, replay_.next_key_ms(fresh_.wait_number));
}

void Timeline::sleep(Framebuffer& screen, std::optional<std::uint64_t> deadline_ms) {
  if (replaying()) {
    look_at_host_while_replaying();
    const auto due = next_due(deadline_ms);
    if (!due || *due > *replay_.target_ms()) {
      land(screen);
    } else {
      clock_.set(*due, 0);
    }
    return;
  }
  const bool running = !clock_.paused() || fresh_.stepping;
  const auto due = running ? next_due(deadline_ms) : std::nullopt;
  if (fresh_.stepping) {
    // A step ends on the first frame that stands program time: the picture as it is when
    // program time moves on, or when only a key can change it, or at the start of the next
    // pass when the picture has not changed before it.
    if (present_if_changed(screen) || !due || fresh_.step_reached_pass) {
      fresh_.stepping = false;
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
  wake = earliest(wake, report_.notice_ends());
  host_.sleep_until(wake);
  // However late the host woke, program time goes no further than what the sleep was for.
  if (target) clock_.hold(*target, host_.clock_ms());
}

void Timeline::look_at_host_while_replaying() {
  if (!live_) return;
  const std::uint64_t real_ms = host_.clock_ms();
  if (real_ms < next_look_ms_) return;
  next_look_ms_ = real_ms + kReplayLookMs;
  host_.collect(input_while_replaying_);
  for (const HostInput::Event& event : input_while_replaying_.events()) {
    if (!event.is_key() && event.control->kind == HostControl::Kind::kEnd)
      end(RunStop::Reason::kHostEnded, 0);
  }
}

void Timeline::update_indication(bool keys_waiting, bool moment_whole) {
  const std::uint64_t now = now_ms();
  report_.indicate({.clock_ms = host_.clock_ms(),
                    .now_ms = now,
                    .paused = clock_.paused(),
                    .keys_waiting = keys_waiting,
                    .moment_whole = moment_whole,
                    .pass_start_ms = replay_.marks().pass_start()},
                   fresh_.captions);
}

void Timeline::update_position() {
  if (!live_ || replaying()) return;
  Position now{.at_ms = now_ms(), .paused = clock_.paused()};
  if (const auto start = replay_.marks().pass_start()) {
    now.pass = fresh_.captions.pass();
    now.pass_start_ms = *start;
    now.demonstration_start_ms = *replay_.marks().demonstration_start();
    now.q = q_text(replay_.marks().demonstration()->q);
  }
  report_.locate(std::move(now));
}

void Timeline::end(RunStop::Reason reason, int status, int signal) {
  const bool at_limit = reason == RunStop::Reason::kUntil || reason == RunStop::Reason::kTimeLimit;
  stop_ = {reason, signal, at_limit ? limit_ms_ : now_ms()};
  throw ProgramExit{status};
}

}  // namespace platform
