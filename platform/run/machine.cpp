/*
 * Keeps the calling thread's current machine and copies a machine's state out and back.
 * snapshot_of packs the screen into pairs of run length and colour beside the plain settings, and
 * restore unpacks them into another machine. The timeline and terminal are references that belong
 * to the machine and are not part of a snapshot. A MachineScope must be alive before machine() is
 * called.
 */
#include "platform/run/machine.h"

#include <algorithm>
#include <cassert>

namespace platform {
namespace {
// One a thread: the runs of a comparison each run their program on a thread of their own, with
// a machine of their own (platform/host/shared_clock.h); a single run has the one.
thread_local Machine* current_machine = nullptr;
}  // namespace

MachineSettings settings_of(const Machine& m) {
  return {.draw = m.draw,
          .console = m.console,
          .keys = m.keys.codes(),
          .rand_state = m.rand_state,
          .graph_result = m.graph_result,
          .graphics_active = m.graphics_active,
          .graph_mode = m.graph_mode};
}

std::shared_ptr<const MachineSnapshot> snapshot_of(const Machine& m,
                                                   const MachineSnapshot* earlier) {
  auto snapshot = std::make_shared<MachineSnapshot>(MachineSnapshot{.settings = settings_of(m)});
  std::vector<std::uint8_t> runs;
  const std::uint8_t* pixel = m.screen.data();
  const std::uint8_t* const end = pixel + kScreenWidth * kScreenHeight;
  while (pixel != end) {
    const std::uint8_t colour = *pixel;
    std::uint8_t length = 0;
    // The limit keeps the length within its byte: 600 pixels of one colour become runs of 255, 255
    // and 90. Runs go on across row ends.
    while (pixel != end && *pixel == colour && length < 255) {
      ++pixel;
      ++length;
    }
    runs.push_back(length);
    runs.push_back(colour);
  }
  // Compares the packed pictures by content; equal ones share one immutable vector, and the new
  // copy is dropped.
  if (earlier != nullptr && *earlier->screen_runs == runs) {
    snapshot->screen_runs = earlier->screen_runs;
  } else {
    snapshot->screen_runs = std::make_shared<const std::vector<std::uint8_t>>(std::move(runs));
  }
  return snapshot;
}

void restore(Machine& m, const MachineSnapshot& snapshot) {
  std::uint8_t* pixel = m.screen.row(0);
  const std::vector<std::uint8_t>& runs = *snapshot.screen_runs;
  // Each fill starts where the last one ended, so the runs must add up to exactly one screen, as
  // those of snapshot_of do.
  for (std::size_t run = 0; run + 1 < runs.size(); run += 2)
    pixel = std::fill_n(pixel, runs[run], runs[run + 1]);
  m.screen.touch();
  const MachineSettings& settings = snapshot.settings;
  m.draw = settings.draw;
  m.console = settings.console;
  m.keys = KeyQueue(settings.keys);
  m.rand_state = settings.rand_state;
  m.graph_result = settings.graph_result;
  m.graphics_active = settings.graphics_active;
  m.graph_mode = settings.graph_mode;
}

Machine& machine() {
  assert(current_machine != nullptr && "no machine installed");
  return *current_machine;
}

MachineScope::MachineScope(Machine& m) : previous_(current_machine) {
  current_machine = &m;
}

// Scopes on a thread must end in the reverse order of their start, or a stale pointer would be put
// back.
MachineScope::~MachineScope() {
  current_machine = previous_;
}

}  // namespace platform
