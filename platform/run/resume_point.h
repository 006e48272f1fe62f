#pragma once

#include <cstddef>

// The program's call that says where it can be taken up again.
namespace platform {

// How the program goes on from the start of a pass: called with a copy of the state it was
// given there and the pass's number.
using ProgramRest = void (*)(const void* state, int pass);

// The program can go on from here, the start of pass `pass`, by calling `rest` with a copy of
// the `size` bytes at `state` (a plain struct, without the pass number) on a machine in the
// state the current one is in now. A run that goes back keeps both now and then (a checkpoint),
// so that going back runs the program on from the last one before its time instead of from
// the start; and a run on its way to a moment that finds a pass starting in the very state the
// pass before did (the passes repeat) goes on from a later pass at once, by `rest`, instead of
// playing the passes between. Takes no time and draws nothing; `rest` must do exactly what the
// program does from here, for any pass number.
void resume_point(ProgramRest rest, const void* state, std::size_t size, int pass);

}  // namespace platform
