#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/framebuffer.h"
#include "platform/core/key_queue.h"
#include "platform/run/captions.h"
#include "platform/run/host.h"
#include "platform/run/host_report.h"
#include "platform/run/input_log.h"
#include "platform/run/key_script.h"
#include "platform/run/narration.h"
#include "platform/run/pass_repeats.h"
#include "platform/run/presentation.h"
#include "platform/run/program_clock.h"
#include "platform/run/program_exit.h"
#include "platform/run/recent_stops.h"
#include "platform/run/replay.h"
#include "platform/run/run_marks.h"
#include "platform/run/screen_observer.h"
#include "platform/run/scripted_key_player.h"

namespace platform {

struct TimelineOptions {
  std::vector<ScriptedKeys> script = {};  // pressed at their program times, beside the host's keys
  // The run stops, with status 0, when program time passes this. Without it, a host that is not
  // live stops (status 3) one hour of program time after the last scripted key.
  std::optional<std::uint64_t> until_ms = std::nullopt;
  double speed = 1.0;  // program time per millisecond of a live host's clock
  // The run opens paused at this program time: it gets there on a virtual clock first, with
  // nothing presented and no observer told. For a live host.
  std::optional<std::uint64_t> start_at_ms = std::nullopt;
  // Typed keys of an earlier run to press again (input_log.h), for a run replayed aside.
  std::vector<InputLog::Entry> typed = {};
  bool watch_frames = false;  // tell the observers where frames begin (ScreenObserver::on_frame)
  // A checkpoint of another run with the same script and typed keys, that this run takes up
  // instead of starting the program (a run replayed aside from there); it must outlive the run.
  const Checkpoint* resume_from = nullptr;
  // A run whose host is not live keeps checkpoints as a live run does (checkpoints()), for
  // whoever starts fresh runs of it from them (the window of a comparison, whose runs are not
  // live). It changes nothing of what the run does.
  bool keep_checkpoints = false;
};

// Why the timeline ended a run that the program had not ended.
struct RunStop {
  // kUntil: program time passed the time asked for; kTimeLimit: the hour after the last key.
  enum class Reason { kNone, kScriptEnded, kUntil, kTimeLimit, kSignal, kHostEnded };
  Reason reason = Reason::kNone;
  int signal = 0;           // kSignal
  std::uint64_t at_ms = 0;  // program time of the stop
  // "no key left in the script", "reached the time asked for", "time limit reached", ...
  std::string text() const;
};

// Thrown by the timeline to go back (or on) to program time `to_ms`: the program running now is
// dropped, and the session runs a fresh one there (Session::run, Timeline::begin_replay).
struct GoingBack {
  std::uint64_t to_ms;
};

// Thrown by the timeline on a run's way to a moment where the passes repeat: the program running
// now is dropped at the start of a pass, and the session goes on with `rest`, the program from
// a later pass, on the same machine (Session::run).
struct TakingUp {
  std::function<void()> rest;
};

class Machine;

// The one wait loop of a run, for every host. It alone keeps program time (on a ProgramClock):
// it presents what changed of the picture, presses scripted keys when their time comes, tells
// the observers, applies the host's requests (pause, step, going back, picture, speed, end) and
// the end signals, and sleeps until the next thing due or until the host has input; while
// nothing is due it sleeps without end. While paused, program time stands still and the host's
// keys are held back until the run resumes, except the keys that step and go back: Space or
// Right on to the next frame that stands program time (or to the start of the next pass, when
// the picture stands still until then), Left back to the one before, Page Up and
// Page Down to the previous and next pass or regulation step, Home to the start of the pass.
//
// Going back to program time T replays the run: a fresh program on a virtual clock with the
// script and the typed keys of the input log up to T, presenting nothing and telling no
// observer, until program time would pass T; there the run goes on live, paused. Observers see
// the run as it was shown: their times go on from where they were, never back.
//
// The timeline is the wait loop with its clock (what is due, sleeping, the stall rule of
// ProgramClock) and the rules of pausing and stepping; the rest is parts of their own, each
// with its reason and its tests on plain values: Presentation and ObserverTimes present what
// changed and tell the observers; Replay and RunMarks hold going back (the keys that decide a
// run, where a replay goes and lands, the passes and steps to go to); HostReport decides what
// the host is told. FreshProgram is what a fresh program starts from; the rest survives a
// replay.
class Timeline {
 public:
  // What became of a picture: saved under the name `notice`, or not saved, `notice` then naming
  // the picture and why.
  struct SavedPicture {
    bool saved = false;
    std::string notice;
  };
  // Saves `screen` as a picture; shown as the notice either way.
  using PictureSaver = std::function<SavedPicture(const Framebuffer& screen)>;

  Timeline(Host& host, TimelineOptions options);

  void add_observer(ScreenObserver& observer) { observed_.add(observer); }
  void set_picture_saver(PictureSaver saver) { save_picture_ = std::move(saver); }
  // The program that runs, to replay it aside when looking for a moment; none outside a run.
  void set_program(std::function<void()> program) { program_ = std::move(program); }

  // The host's open_display(). The real time that opening a display takes is none of the
  // program's: program time stands still across it.
  bool open_display();
  // Program time in milliseconds.
  std::uint64_t now_ms();

  // Returns when program time reaches the deadline, or, without one, when `keys` is not empty.
  // May end the run by throwing ProgramExit (a stop, a signal, the host's end), or throw
  // GoingBack.
  void wait(Framebuffer& screen, KeyQueue& keys, std::optional<std::uint64_t> deadline_ms);
  // Delivers what has arrived without taking program time; blocks only while paused.
  void poll(Framebuffer& screen, KeyQueue& keys);
  // Tells the observers and the captions; takes no time.
  void narrate(const Narration& narration);
  // Tells the captions the line being typed (code page 866); takes no time.
  void typed(std::string_view line);
  // Presents the last screen and tells the observers that the run has ended. Once; later calls
  // do nothing.
  void finish(Framebuffer& screen);

  // Makes ready for a fresh program that replays the run to program time `to_ms` (GoingBack):
  // from the checkpoint it returns, which the program and its machine take up, or from the start
  // of the run (nullptr).
  const Checkpoint* begin_replay(std::uint64_t to_ms);
  // The checkpoint a run replayed aside takes up (TimelineOptions::resume_from), if any.
  const Checkpoint* resumed_from() const { return replay_.resumed_from(); }
  // The checkpoints kept so far: a live run's, or one's that asked for them.
  const Checkpoints& checkpoints() const { return replay_.checkpoints(); }
  // A pass starts, the program on machine `m` as `at` says (resume_point): a live run keeps a
  // checkpoint there now and then, to go back; on its way to a moment it may go on from a later
  // pass (throws TakingUp) where the passes repeat.
  void at_pass_start(const Machine& m, const ProgramAtPass& at);

  const RunStop& stop() const { return stop_; }
  bool paused() const { return clock_.paused(); }
  std::uint64_t limit_ms() const { return limit_ms_; }
  const InputLog& input_log() const { return replay_.log(); }
  // True while a fresh program replays the run on its way back (or to --start-at); still true
  // after a run that ended before it got there.
  bool replaying() const { return replay_.replaying(); }

 private:
  // How far ahead a look for the next pass or step goes, and a seek at most: a pass is some 20 s.
  static constexpr std::uint64_t kLookAheadMs = 60 * 60 * 1000;
  static constexpr std::uint64_t kReplayLookMs = 50;

  // What a fresh program starts from: reset as a whole when going back replays the run
  // (begin_replay), since the replay narrates, waits and types all of it again. Everything else
  // of the timeline survives a replay: the observers' time and the picture presented (the run
  // goes on from what was shown), the input log (cut at the replay's time), the notice, the
  // host's language and what the host was told.
  struct FreshProgram {
    bool stepping = false;           // paused, but running on to the next frame that stands
    std::uint64_t step_from_ms = 0;  // where the step in progress began
    // A pass began during the step: where the picture stood still since the step began, the
    // step ends at the start of the next pass, so that it never runs on unseen.
    bool step_reached_pass = false;
    std::deque<std::uint8_t> held_keys;
    std::uint64_t waits_begun = 0;
    std::uint64_t wait_number = 0;    // of the program's wait in progress
    bool drawing_after_wait = false;  // no poll since the last wait returned
    PassRepeats repeats;              // on the way to a moment
    Captions captions;
    RecentStops stops;  // of a live run, for a step back
  };
  // Takes up the run where `checkpoint` stands: its program time, waits and captions.
  void resume_at(const Checkpoint& checkpoint);
  // Goes on `skip` passes later, where the passes repeat (throws TakingUp).
  [[noreturn]] void skip_passes(const ProgramAtPass& at, const PassRepeats::Skip& skip);
  // The latest a pass that a replay goes on from may start, before two whole passes played:
  // where it lands, before the next key and the run's limit.
  std::uint64_t latest_skip_ms() const;
  // Where a replay to `to_ms` begins to watch for the places a step back goes to: the pass
  // before it, as far as the marks know, else a minute before it.
  std::uint64_t stops_watched_from(std::uint64_t to_ms) const;

  // Has the marks build their chapters as they come, for a host that lists them.
  void keep_chapters();
  void begin_wait();
  // `moment_whole`: the wait takes program time (or waits for a key), so that everything
  // narrated at the moment it began has been narrated. `ends_when_due`: the wait returns at its
  // deadline even when the run is paused there, so that a pause at a frame's due time shows
  // that frame (the program draws it, and stands at its next wait); a poll blocks instead, but
  // for the first poll after a wait, which comes in the middle of drawing that frame.
  void wait_loop(Framebuffer& screen, KeyQueue& keys, std::optional<std::uint64_t> deadline_ms,
                 bool moment_whole, bool ends_when_due);
  // One look at everything: signals, the host's input, scripted keys, the picture, observers.
  void turn(Framebuffer& screen, KeyQueue& keys, bool moment_whole);
  void take_input(KeyQueue& keys);
  void handle(const HostControl& control, KeyQueue& keys);
  // Paused, runs on to the next frame that stands program time (sleep).
  void begin_step();
  // Shows what became of a picture for a few seconds.
  void show_notice(SavedPicture picture);
  void take_key(const std::vector<HostInput::Event>& events, std::size_t& i, KeyQueue& keys);
  void give_key(std::uint8_t code, KeyQueue& keys);
  // True when it presented a change of the picture.
  bool present_if_changed(Framebuffer& screen);
  void tell_observers(Framebuffer& screen);
  void sleep(Framebuffer& screen, std::optional<std::uint64_t> deadline_ms);
  std::optional<std::uint64_t> next_due(std::optional<std::uint64_t> deadline_ms) const;
  // `ms`, or the first program time past the limit when that comes first.
  std::uint64_t within_limit(std::uint64_t ms) const;
  // Tells the host what changed of the indication; the caption, the scheme and the scene only
  // when `moment_whole` (or the run stands paused), so that the host shows the steps that begin
  // at one moment together, once, and not a part of them first.
  void update_indication(bool keys_waiting, bool moment_whole);
  void update_position();
  void set_paused(bool paused, KeyQueue& keys);
  [[noreturn]] void end(RunStop::Reason reason, int status, int signal = 0);

  // Going back and looking for moments.
  std::uint64_t host_clock() { return replaying() ? 0 : host_.clock_ms(); }
  // A long replay looks at a live host's input every kReplayLookMs of real time, so that the
  // host can end the run (a window closed) before it lands; the rest of that input is taken
  // once it has landed.
  void look_at_host_while_replaying();
  void land(Framebuffer& screen);
  // Goes to program time `ms` (throws GoingBack), or only pauses when the run stands there.
  void go_to(std::optional<std::uint64_t> ms, KeyQueue& keys);
  std::optional<std::uint64_t> frame_before_shown();
  std::optional<std::uint64_t> mark_after_now();
  void send_chapters(bool to_pass_end);
  // Runs the program afresh aside, on a virtual clock with this run's keys, from the last
  // checkpoint at or before `from_ms` (else from the start) up to `until_ms`, telling
  // `observer`, which sees the run from there; nothing of this run changes, and its program time
  // stands still.
  void replay_aside(std::uint64_t from_ms, std::uint64_t until_ms, ScreenObserver& observer,
                    bool watch_frames);
  // Where a look aside for the frame before the one standing at `ms` can start: a whole pass
  // before the pass it stands in, so that it sees that frame begin.
  std::uint64_t step_back_looked_from(std::uint64_t ms) const;

  // Every member survives going back but fresh_ and the clock, which begin_replay makes anew.
  Host& host_;
  Replay replay_;
  PictureSaver save_picture_;
  std::function<void()> program_;
  const bool live_;
  const bool keep_checkpoints_;  // live_ or asked for
  std::uint64_t limit_ms_;
  bool limit_asked_;  // limit_ms_ is the time the run was asked to run to
  ProgramClock clock_;
  FreshProgram fresh_;

  Presentation presentation_;
  ObserverTimes observed_;
  bool finished_ = false;

  HostInput input_;
  const Framebuffer* screen_ = nullptr;  // the program's, while a turn looks at everything
  HostInput input_while_replaying_;      // taken while a replay ran, for when it lands
  std::uint64_t next_look_ms_ = 0;       // the host's clock for the next look while replaying
  std::string language_;
  HostReport report_{host_};
  RunStop stop_;
};

}  // namespace platform
