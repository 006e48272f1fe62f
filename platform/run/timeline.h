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
#include "platform/run/input_log.h"
#include "platform/run/key_script.h"
#include "platform/run/narration.h"
#include "platform/run/program_clock.h"
#include "platform/run/program_exit.h"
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

// The one wait loop of a run, for every host. It alone keeps program time (on a ProgramClock):
// it presents what changed of the picture, presses scripted keys when their time comes, tells
// the observers, applies the host's requests (pause, step, going back, picture, speed, end) and
// the end signals, and sleeps until the next thing due or until the host has input; while
// nothing is due it sleeps without end. While paused, program time stands still and the host's
// keys are held back until the run resumes, except the keys that step and go back: Space or
// Right on to the next frame that stands program time, Left back to the one before, Page Up and
// Page Down to the previous and next pass or regulation step, Home to the start of the pass.
//
// Going back to program time T replays the run: a fresh program on a virtual clock with the
// script and the typed keys of the input log up to T, presenting nothing and telling no
// observer, until program time would pass T; there the run goes on live, paused. Observers see
// the run as it was shown: their times go on from where they were, never back.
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

  void add_observer(ScreenObserver& observer) { observers_.push_back(&observer); }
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

  // Makes ready for a fresh program that replays the run to program time `to_ms` (GoingBack).
  void begin_replay(std::uint64_t to_ms);

  const RunStop& stop() const { return stop_; }
  bool paused() const { return clock_.paused(); }
  std::uint64_t limit_ms() const { return limit_ms_; }
  const InputLog& input_log() const { return log_; }
  // True while a fresh program replays the run on its way back (or to --start-at); still true
  // after a run that ended before it got there.
  bool replaying() const { return replay_to_.has_value(); }

 private:
  // How far ahead a look for the next pass or step goes, and a seek at most: a pass is some 20 s.
  static constexpr std::uint64_t kLookAheadMs = 60 * 60 * 1000;

  // A pass or a regulation step begins: a place to go to.
  static bool is_mark(const Narration& narration) {
    return narration.kind == Narration::Kind::kPass || narration.kind == Narration::Kind::kStep;
  }
  struct Mark {
    std::uint64_t at_ms;
    Narration narration;  // a pass or a regulation step begins
  };

  void begin_wait();
  void wait_loop(Framebuffer& screen, KeyQueue& keys, std::optional<std::uint64_t> deadline_ms);
  // One look at everything: signals, the host's input, scripted keys, the picture, observers.
  void turn(Framebuffer& screen, KeyQueue& keys);
  void take_input(KeyQueue& keys);
  void handle(const HostControl& control, KeyQueue& keys);
  // Shows what became of a picture for a few seconds.
  void show_notice(SavedPicture picture);
  void take_key(const std::vector<HostInput::Event>& events, std::size_t& i, KeyQueue& keys);
  void give_key(std::uint8_t code, KeyQueue& keys);
  // True when it presented a change of the picture.
  bool present_if_changed(Framebuffer& screen);
  void present_whole(Framebuffer& screen);
  void tell_observers(Framebuffer& screen);
  void watch_frame(Framebuffer& screen);
  void sleep(Framebuffer& screen, std::optional<std::uint64_t> deadline_ms);
  std::optional<std::uint64_t> next_due(std::optional<std::uint64_t> deadline_ms) const;
  // `ms`, or the first program time past the limit when that comes first.
  std::uint64_t within_limit(std::uint64_t ms) const;
  void update_indication(bool keys_waiting);
  void update_position();
  void set_paused(bool paused, KeyQueue& keys);
  [[noreturn]] void end(RunStop::Reason reason, int status, int signal = 0);

  // Going back and looking for moments.
  std::uint64_t host_clock() { return replaying() ? 0 : host_.clock_ms(); }
  void land(Framebuffer& screen);
  // Goes to program time `ms` (throws GoingBack), or only pauses when the run stands there.
  void go_to(std::optional<std::uint64_t> ms, KeyQueue& keys);
  std::optional<std::uint64_t> frame_before_shown();
  std::optional<std::uint64_t> mark_before(std::uint64_t now) const;
  std::optional<std::uint64_t> pass_start() const;
  std::optional<std::uint64_t> mark_after_now();
  void send_chapters(bool to_pass_end);
  std::vector<Chapter> chapters_of(const std::vector<Mark>& marks) const;
  // Runs the program afresh aside, on a virtual clock with this run's keys, up to `until_ms`,
  // telling `observer`; nothing of this run changes, and its program time stands still.
  void replay_aside(std::uint64_t until_ms, ScreenObserver& observer, bool watch_frames);
  std::uint64_t shown_ms(std::uint64_t program_ms) const {
    return shown_base_ms_ + (program_ms - program_base_ms_);
  }

  Host& host_;
  const std::vector<ScriptedKeys> script_plan_;
  ScriptedKeyPlayer script_;
  LoggedKeyPlayer replay_keys_;
  InputLog log_;
  std::vector<ScreenObserver*> observers_;
  PictureSaver save_picture_;
  std::function<void()> program_;
  const bool live_;
  const bool watch_frames_;
  std::uint64_t limit_ms_;
  bool limit_asked_;  // limit_ms_ is the time the run was asked to run to
  ProgramClock clock_;
  bool stepping_ = false;  // paused, but running on to the next frame that stands
  std::deque<std::uint8_t> held_keys_;
  std::uint64_t waits_begun_ = 0;
  std::uint64_t wait_number_ = 0;  // of the program's wait in progress

  std::optional<std::uint64_t> replay_to_;  // replaying to this program time
  std::uint64_t shown_base_ms_ = 0;         // observers' time at program time program_base_ms_
  std::uint64_t program_base_ms_ = 0;

  std::unique_ptr<Framebuffer> presented_;
  bool presented_once_ = false;
  std::uint64_t presented_revision_ = 0;
  std::uint64_t told_ms_ = 0;
  bool finished_ = false;
  std::unique_ptr<Framebuffer> standing_;  // the last frame, when watching frames
  bool frame_seen_ = false;

  HostInput input_;
  Captions captions_;
  std::string language_;
  std::optional<Narration> demonstration_;  // of the running or last demonstration
  std::vector<Mark> marks_;                 // its passes and steps so far
  bool in_pass_ = false;
  std::string notice_;
  bool notice_failed_ = false;
  std::uint64_t notice_until_clock_ = 0;
  Indication indicated_;
  bool indication_stale_ = true;
  bool instant_wait_ = false;  // the running wait is for 0 ms: the host is not told of it
  bool keys_waiting_ = false;
  Position located_;
  RunStop stop_;
};

}  // namespace platform
