#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/framebuffer.h"
#include "platform/core/key_queue.h"
#include "platform/run/terminal.h"
#include "platform/run/timeline.h"

namespace platform {

// The drawing settings that stay in force until changed; every graphics start-up and every
// mode change puts back these defaults.
struct DrawState {
  std::uint8_t colour = 15;
  std::uint8_t background = 0;
  int line_style = 0;
  std::uint16_t line_pattern = 0xFFFF;
  int line_thickness = 1;
  int fill_style = 1;
  std::uint8_t fill_colour = 15;
  int font = 0;
  int text_direction = 0;
  int char_size = 1;
  bool operator==(const DrawState&) const = default;
};

// The text console drawn on the graphics screen: 80 x 30 cells of 8 x 16 pixels.
struct ConsoleState {
  int column = 0;
  int row = 0;
  std::string line_buffer;  // what line input read and the program has not consumed yet
  std::size_t line_read = 0;
  bool operator==(const ConsoleState&) const = default;
};

// One machine the program runs on: its screen, settings, keyboard, clock and random state.
// The free functions of the platform act on the current machine; a test installs its own
// with MachineScope.
class Machine {
 public:
  // `terminal` serves as the console while there is no graphics screen.
  Machine(Timeline& timeline, Terminal& terminal) : timeline(timeline), terminal(terminal) {}

  Timeline& timeline;
  Terminal& terminal;

  Framebuffer screen;
  DrawState draw;
  ConsoleState console;
  KeyQueue keys;
  std::uint32_t rand_state = 1;
  int graph_result = 0;
  bool graphics_active = false;
  int graph_mode = 2;
};

// What a machine holds but its screen: the settings, the keys waiting and the rest.
struct MachineSettings {
  DrawState draw;
  ConsoleState console;
  std::vector<std::uint8_t> keys = {};  // the codes waiting
  std::uint32_t rand_state = 1;
  int graph_result = 0;
  bool graphics_active = false;
  int graph_mode = 2;
  bool operator==(const MachineSettings&) const = default;
};
MachineSettings settings_of(const Machine& m);

// What a machine holds at a moment, kept with a checkpoint (checkpoint.h) so that a fresh
// machine can take it up: the screen packed in runs of one colour (tens of kilobytes for the
// canal, where the screen itself is 300; shared between snapshots of the same picture) and the
// rest.
struct MachineSnapshot {
  // Pairs of a run's length (1..255) and its colour.
  std::shared_ptr<const std::vector<std::uint8_t>> screen_runs = nullptr;
  MachineSettings settings;
};
// `earlier`: a snapshot whose screen this one shares when the pictures are the same.
std::shared_ptr<const MachineSnapshot> snapshot_of(const Machine& m,
                                                   const MachineSnapshot* earlier = nullptr);
// Puts the snapshot's state into `m`; its screen's revision goes on, so that it reads as new.
void restore(Machine& m, const MachineSnapshot& snapshot);

// The current machine of the calling thread. Precondition: a MachineScope is alive on it.
Machine& machine();

// Makes `m` the calling thread's current machine for the scope's lifetime, restoring the
// previous one after.
class MachineScope {
 public:
  explicit MachineScope(Machine& m);
  ~MachineScope();
  MachineScope(const MachineScope&) = delete;
  MachineScope& operator=(const MachineScope&) = delete;

 private:
  Machine* previous_;
};

}  // namespace platform
