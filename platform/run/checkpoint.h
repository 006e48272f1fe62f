#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/run/captions.h"
#include "platform/run/resume_point.h"
#include "platform/run/run_marks.h"

namespace platform {

struct MachineSnapshot;  // machine.h

// The program at the start of a pass, as it tells it (resume_point): its way on and its state.
struct ProgramAtPass {
  ProgramRest rest;
  std::vector<unsigned char> state;
  int pass;
  // The program from the start of pass `from_pass` on, in this state.
  std::function<void()> going_on(int from_pass) const {
    return [rest = rest, state = state, from_pass] { rest(state.data(), from_pass); };
  }
};

// The state of a run at a moment that the program can go on from (it says where: the start of
// a pass): its machine, the timeline's part of it, and the program's own way on from there.
// Going back to a time runs the program on from the last one before that time instead of from
// the start of the run, so that its cost does not grow with the length of the run. Only what
// happened up to its time decides a checkpoint, so it holds as long as the run's past does.
struct Checkpoint {
  std::uint64_t at_ms = 0;
  std::function<void()> rest = nullptr;  // the program from here on, on a machine in this state
  std::shared_ptr<const MachineSnapshot> machine = nullptr;
  std::uint64_t waits_begun = 0;  // the program's waits so far, which typed keys are placed by
  std::uint64_t wait_number = 0;
  Captions captions = Captions();
  RunMarks::Kept marks = {};
  std::size_t scripted_pressed = 0;  // of the script's keys
  std::size_t typed_pressed = 0;     // of the input log's keys
};

// The checkpoints of a run, thinned as it goes so that their memory stays bounded however long
// it runs: the last few are kept at the spacing they came at (going back mostly goes a few
// passes back), the older ones at an even spacing over the whole run, which doubles each time
// there would be too many, so that a look far back replays at most that spacing.
class Checkpoints {
 public:
  // Keeps `checkpoint` when it is later than every one kept by at least the spacing of
  // checkpoints (a few seconds of program time). Returns whether it kept it.
  bool add(Checkpoint checkpoint);
  // Whether a checkpoint at `at_ms` would be kept (to spare making one that would not).
  bool wants(std::uint64_t at_ms) const;
  // The last checkpoint at or before `ms`; nullptr when there is none.
  const Checkpoint* last_at_or_before(std::uint64_t ms) const;
  // Forgets the checkpoints after program time `ms`: a run that goes back there has a new
  // future.
  void forget_after(std::uint64_t ms);
  std::size_t size() const { return kept_.size(); }
  // Every one kept, in time order.
  std::span<const Checkpoint> all() const { return kept_; }
  const MachineSnapshot* last_machine() const {
    return kept_.empty() ? nullptr : kept_.back().machine.get();
  }

  static constexpr std::uint64_t kSpacingMs = 5000;
  static constexpr std::size_t kRecent = 8;
  static constexpr std::size_t kMost = 64;

 private:
  // Keeps the older ones at least spacing_ms_ apart, the first and the recent few all.
  void thin();

  std::vector<Checkpoint> kept_;           // in time order
  std::uint64_t spacing_ms_ = kSpacingMs;  // of the older ones
};

}  // namespace platform
