#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/run/captions.h"
#include "platform/run/host.h"

namespace platform {

// What the host is told of the run around its picture: the indication (the pause, a notice,
// the caption, where a paused run stands) and the position. It exists so that what to tell,
// and whether it has changed since the host was last told, is decided in one place from plain
// values, apart from the wait loop that hands it the state of the run. It survives going back:
// the host was told what it was told, and is told only what differs.
class HostReport {
 public:
  // How long a notice stands, on the host's clock.
  static constexpr std::uint64_t kNoticeMs = 3000;

  explicit HostReport(Host& host) : host_(host) {}

  // Something that the indication shows has changed (a narration, a pause, the language).
  void changed() { stale_ = true; }
  // Shows `notice` for kNoticeMs from `clock_ms`; `failed`: it names what could not be done.
  void show_notice(std::string notice, bool failed, std::uint64_t clock_ms);
  // When the notice shown goes, on the host's clock; nothing while none is shown.
  std::optional<std::uint64_t> notice_ends() const;

  // The state of the run that the indication shows.
  struct RunState {
    std::uint64_t clock_ms = 0;  // the host's clock
    std::uint64_t now_ms = 0;    // program time
    bool paused = false;
    bool keys_waiting = false;  // the demonstration ends after the running pass
    // Everything narrated at this moment has been narrated (the program waits for time to pass
    // or for a key), or the run stands paused: the caption may be told. A caption told before
    // would be a part of the moment, and a screen reader would say the moment twice.
    bool moment_whole = true;
    std::optional<std::uint64_t> pass_start_ms = std::nullopt;  // of the running pass
  };
  // Tells the host the indication of `run` with `captions` when it differs from the last told.
  void indicate(const RunState& run, const Captions& captions);
  // Tells the host `position` when it differs from the last told.
  void locate(Position position);

 private:
  Host& host_;
  std::string notice_;
  bool notice_failed_ = false;
  std::uint64_t notice_until_clock_ = 0;
  Indication indicated_;
  bool stale_ = true;
  bool keys_waiting_ = false;
  Position located_;
};

}  // namespace platform
