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
    kPause,       // pause, or resume when paused
    kStep,        // while paused: on to the next change of the picture
    kScreenshot,  // save the screen as a picture
    kSpeed,       // program time runs `speed` times as fast as the host's clock from now on
    kEnd,         // the run ends now, with status 0 (a closed window, a page that restarts)
    kLanguage,    // the captions are written in `language` from now on (captions.h)
  };
  Kind kind;
  double speed = 1.0;
  std::string language = {};  // kLanguage: its code, such as "en"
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
  std::string notice;  // a short message, such as the name of a saved picture; may be empty
  // What the picture is showing now, in the language the host asked for (the first of the
  // captions' languages, Ukrainian, until it asks); may be empty.
  std::string caption;
  bool scheme = false;  // the picture shows the canal's scheme (a pass is playing)
  // What the program shows, and so which keys it reads: any key on the title and in a
  // demonstration, Enter and Esc in the menu, Q's characters and Enter at the prompt.
  Narration::Kind scene = Narration::Kind::kTitle;
  bool operator==(const Indication&) const = default;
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
};

}  // namespace platform
