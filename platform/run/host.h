#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/framebuffer.h"
#include "platform/core/region.h"
#include "platform/run/narration.h"

namespace platform {

// A request of the person at the host, beside the program's keys. The program never sees these.
struct HostControl {
  enum class Kind {
    kPause,        // pause, or resume when paused
    kStep,         // while paused: on to the next frame that stands program time
    kStepBack,     // while paused: back to the frame before the one shown
    kSeek,         // to program time `ms`, paused there
    kChapterBack,  // to the start of the last pass or regulation step before now, paused
    kChapterOn,    // to the start of the next pass or regulation step, paused
    kPassStart,    // to the start of the running pass, paused
    kChapters,     // tell the host the chapters of the running demonstration, to its pass's end
    kScreenshot,   // save the screen as a picture
    kSpeed,        // program time runs `speed` times as fast as the host's clock from now on
    kEnd,          // the run ends now, with status 0 (a closed window, a page that restarts)
    kLanguage,     // the captions are written in `language` from now on (captions.h)
  };
  Kind kind;
  double speed = 1.0;
  std::string language = {};  // kLanguage: its code, such as "en"
  std::uint64_t ms = 0;       // kSeek: program time
};

// What a host has collected since it was last asked: key codes of the program and requests, in
// the order they came.
class HostInput {
 public:
  // A key of the program, or a request.
  struct Event {
    std::uint8_t code = 0;               // a key's code
    std::optional<HostControl> control;  // a request; nothing for a key
    bool is_key() const { return !control; }
  };

  void key(std::uint8_t code) { events_.push_back({code, std::nullopt}); }
  void control(HostControl request) { events_.push_back({0, std::move(request)}); }
  void control(HostControl::Kind kind) { control(HostControl{kind}); }

  const std::vector<Event>& events() const { return events_; }
  void clear() { events_.clear(); }

 private:
  std::vector<Event> events_;
};

// What the host shows around the picture (a window's title, the page): the state of the run.
struct Indication {
  bool paused = false;
  std::string notice;          // a short message, such as the name of a saved picture; may be empty
  bool notice_failed = false;  // the notice names what could not be done, and why
  // What the picture is showing now, in the language the host asked for (the first of the
  // captions' languages, Ukrainian, until it asks); may be empty.
  std::string caption;
  bool scheme = false;  // the picture shows the canal's scheme (a pass is playing)
  // While paused, where the run stands, in the captions' language ("paused at 3.2 s of pass 1");
  // empty while it runs.
  std::string where;
  // What the program shows, and so which keys it reads: any key on the title and in a
  // demonstration, Enter and Esc in the menu, Q's characters and Enter at the prompt.
  Narration::Kind scene = Narration::Kind::kTitle;
  bool operator==(const Indication&) const = default;
};

// Where a run stands in program time, and the pass it plays.
struct Position {
  std::uint64_t at_ms = 0;
  bool paused = false;
  int pass = 0;  // the running pass of a demonstration; 0 outside one (title, menu, prompt)
  std::uint64_t pass_start_ms = 0;           // when pass > 0
  std::uint64_t demonstration_start_ms = 0;  // its first pass's start, when pass > 0
  std::string q = {};  // the demonstration's Q as the trace writes it ("26.5"), when pass > 0
  bool operator==(const Position&) const = default;
};

// A moment a lecturer may go to: a pass or a regulation step begins, or the running pass ends.
struct Chapter {
  enum class Kind { kPass, kStep, kEnd, kRepeat };
  std::uint64_t at_ms = 0;
  Kind kind = Kind::kPass;
  int pass = 0;
  std::string caption;  // what the picture shows from then on, in the captions' language
  // kRepeat, where the passes repeat: the `repeated` chapters before it (a pass and its steps)
  // come again `times` times, the t-th t * `period_ms` later and t passes on, a pass's caption
  // ending in its new number; `at_ms` and `pass` are those of the first of them again.
  std::size_t repeated = 0;
  int times = 0;
  std::uint64_t period_ms = 0;
  bool operator==(const Chapter&) const = default;
};

// The outside world the program runs in, kept thin: a display, a clock, keys and requests.
// The timeline (platform/run/timeline.h) does all waiting and time-keeping with these.
class Host {
 public:
  virtual ~Host() = default;

  // Called by every graphics start-up. Returns false when there is no display to draw on.
  virtual bool open_display() = 0;

  // The host's clock in milliseconds: real time, or a virtual clock that only sleep_until moves.
  virtual std::uint64_t clock_ms() = 0;

  // True when the clock runs by itself and people can press keys at the host; false for a host
  // whose clock moves only by sleep_until and whose only keys are scripted.
  virtual bool is_live() const = 0;

  // Shows the picture: `changed` is the part of `screen` that differs from what was presented
  // before (the whole screen on the first call); the rest stands as it was shown. `screen`
  // stays as given until the next call, so a host may redraw from it (after a resize, for
  // example).
  virtual void present(const Framebuffer& screen, const Region& changed) = 0;

  // Appends the keys and requests that have arrived to `input`, without blocking.
  virtual void collect(HostInput& input) = 0;

  // Sleeps until the clock reaches `clock_ms`, or less when something arrives to collect; without
  // a time, until something arrives. A live host also wakes when an end signal comes
  // (end_signals.h).
  virtual void sleep_until(std::optional<std::uint64_t> clock_ms) = 0;

  // Shows the state of the run around the picture. Called only when it changes.
  virtual void indicate(const Indication& indication) { (void)indication; }

  // Where the run stands: after every picture presented, every pause and resume and every
  // going back. For a host with a seek bar; others need not listen.
  virtual void locate(const Position& position) { (void)position; }
  // The chapters of the running demonstration, in time order: sent when one is reached, after
  // going back, and with the running pass played out to its end when the host asks (kChapters).
  virtual void list_chapters(const std::vector<Chapter>& chapters) { (void)chapters; }
  // Whether the host lists chapters: for one that does not, none is built.
  virtual bool lists_chapters() const { return false; }
};

}  // namespace platform
