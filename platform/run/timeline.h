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

// The one wait loop of a run, for every host. It alone keeps program time (on a ProgramClock):
// it presents what changed of the picture, presses scripted keys when their time comes, tells
// the observers, applies the host's requests (pause, step, picture, speed, end) and the end
// signals, and sleeps until the next thing due or until the host has input; while nothing is
// due it sleeps without end. While paused, program time stands still and the host's keys are
// held back until the run resumes; Space or Right steps on to the next change of the picture.
class Timeline {
 public:
  // Saves `screen` as a picture and returns the name it was saved under, or nothing when it
  // could not (having said why).
  using PictureSaver = std::function<std::optional<std::string>(const Framebuffer& screen)>;

  Timeline(Host& host, TimelineOptions options);

  void add_observer(ScreenObserver& observer) { observers_.push_back(&observer); }
  void set_picture_saver(PictureSaver saver) { save_picture_ = std::move(saver); }

  // The host's open_display(). The real time that opening a display takes is none of the
  // program's: program time stands still across it.
  bool open_display();
  // Program time in milliseconds.
  std::uint64_t now_ms();

  // Returns when program time reaches the deadline, or, without one, when `keys` is not empty.
  // May end the run by throwing ProgramExit (a stop, a signal, the host's end).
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

  const RunStop& stop() const { return stop_; }
  bool paused() const { return clock_.paused(); }
  std::uint64_t limit_ms() const { return limit_ms_; }

 private:
  // One look at everything: signals, the host's input, scripted keys, the picture, observers.
  void turn(Framebuffer& screen, KeyQueue& keys);
  void take_input(KeyQueue& keys);
  void handle(const HostControl& control, KeyQueue& keys);
  void take_key(const std::vector<HostInput::Event>& events, std::size_t& i, KeyQueue& keys);
  void present_if_changed(Framebuffer& screen);
  void tell_observers(const Framebuffer& screen);
  void sleep(std::optional<std::uint64_t> deadline_ms);
  // `ms`, or the first program time past the limit when that comes first.
  std::uint64_t within_limit(std::uint64_t ms) const;
  void update_indication(bool keys_waiting);
  void set_paused(bool paused, KeyQueue& keys);
  [[noreturn]] void end(RunStop::Reason reason, int status, int signal = 0);

  Host& host_;
  ScriptedKeyPlayer script_;
  std::vector<ScreenObserver*> observers_;
  PictureSaver save_picture_;
  const bool live_;
  std::uint64_t limit_ms_;
  bool limit_asked_;  // limit_ms_ is the time the run was asked to run to
  ProgramClock clock_;
  bool stepping_ = false;  // paused, but running on to the next change of the picture
  std::deque<std::uint8_t> held_keys_;

  std::unique_ptr<Framebuffer> presented_;
  bool presented_once_ = false;
  std::uint64_t presented_revision_ = 0;
  std::uint64_t told_ms_ = 0;
  bool finished_ = false;

  HostInput input_;
  Captions captions_;
  std::string notice_;
  std::uint64_t notice_until_clock_ = 0;
  Indication indicated_;
  bool indication_stale_ = true;
  bool keys_waiting_ = false;
  RunStop stop_;
};

}  // namespace platform
