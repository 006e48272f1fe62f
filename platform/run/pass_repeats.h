#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/run/captions.h"
#include "platform/run/checkpoint.h"

namespace platform {

class Machine;

// Finds, on a run's way to a moment, the passes that repeat: a pass that starts in the very
// state the pass before it started in (the program's, the machine's, the captions' but for the
// pass numbers, no key pressed between) is followed by the same passes again and again, each as
// long as that one, until a key comes. The run then goes on from a later pass at once instead of
// playing the ones between, so that a moment hours in is reached as fast as one minutes in. It
// exists so that this rule, which only a replay may use (nothing is shown there), is numbers in
// one place apart from the wait loop.
class PassRepeats {
 public:
  // The timeline's part of the run at a pass start.
  struct RunAt {
    std::uint64_t at_ms;
    std::uint64_t waits_begun;
    const Captions& captions;
    std::size_t marks;         // kept so far (RunMarks::count)
    std::size_t keys_pressed;  // of the script and the typed keys so far
  };
  // How far the run can go on: `passes` passes of `period_ms` and `waits` waits each, whose
  // marks are those from the `marks_from`-th on, repeated.
  struct Skip {
    int passes;
    std::uint64_t period_ms;
    std::uint64_t waits;
    std::size_t marks_from;
  };

  PassRepeats();
  ~PassRepeats();
  PassRepeats(PassRepeats&&) noexcept;
  PassRepeats& operator=(PassRepeats&&) noexcept;

  // A pass starts; returns the passes the run can skip without going past `latest_ms` with the
  // start of the pass it lands on (and keeping two whole passes before it), if these repeat.
  std::optional<Skip> look(const Machine& m, const ProgramAtPass& at, const RunAt& run,
                           std::uint64_t latest_ms);

 private:
  struct Seen;
  std::unique_ptr<Seen> last_;  // the last pass start seen
};

}  // namespace platform
