#include "platform/run/pass_repeats.h"

#include <cstring>
#include <vector>

#include "platform/run/machine.h"

namespace platform {

struct PassRepeats::Seen {
  std::vector<unsigned char> state;
  int pass;
  std::uint64_t at_ms;
  std::uint64_t waits_begun;
  Captions captions;
  std::size_t marks;
  std::size_t keys_pressed;
  Framebuffer screen;  // whole, to compare at once
  MachineSettings settings;

  Seen(const Machine& m, const ProgramAtPass& at, const RunAt& run)
      : state(at.state),
        pass(at.pass),
        at_ms(run.at_ms),
        waits_begun(run.waits_begun),
        captions(run.captions),
        marks(run.marks),
        keys_pressed(run.keys_pressed),
        screen(m.screen),
        settings(settings_of(m)) {}

  // Whether `later` starts the next pass in this one's state, program time and waits on.
  bool repeated_by(const Seen& later) const {
    return later.pass == pass + 1 && later.at_ms > at_ms && later.waits_begun > waits_begun &&
           later.keys_pressed == keys_pressed && later.state == state &&
           later.settings == settings &&
           std::memcmp(later.screen.data(), screen.data(), kScreenWidth * kScreenHeight) == 0 &&
           later.captions == captions.shifted(1, later.at_ms - at_ms);
  }
};

PassRepeats::PassRepeats() = default;
PassRepeats::~PassRepeats() = default;
PassRepeats::PassRepeats(PassRepeats&&) noexcept = default;
PassRepeats& PassRepeats::operator=(PassRepeats&&) noexcept = default;

std::optional<PassRepeats::Skip> PassRepeats::look(const Machine& m, const ProgramAtPass& at,
                                                   const RunAt& run, std::uint64_t latest_ms) {
  auto seen = std::make_unique<Seen>(m, at, run);
  std::optional<Skip> skip;
  if (last_ && last_->repeated_by(*seen)) {
    const std::uint64_t period = seen->at_ms - last_->at_ms;
    // Two whole passes are played before where it lands: the checkpoint a live run keeps at
    // the pass it goes on from then stands before the pass that a step back from there watches
    // its stops from.
    const std::uint64_t played = 2 * period;
    const std::uint64_t room =
        latest_ms > seen->at_ms + played ? latest_ms - seen->at_ms - played : 0;
    const std::uint64_t passes = room / period;
    if (passes >= 1 && passes < INT32_MAX / 2)
      skip = Skip{static_cast<int>(passes), period, seen->waits_begun - last_->waits_begun,
                  last_->marks};
  }
  last_ = std::move(seen);
  return skip;
}

}  // namespace platform
