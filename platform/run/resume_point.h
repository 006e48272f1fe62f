#pragma once

#include <cstddef>

// The program's call that says where it can be taken up again.
namespace platform {

// How the program goes on from a place: called with a copy of the state it was given there.
using ProgramRest = void (*)(const void* state);

// The program can go on from here by calling `rest` with a copy of the `size` bytes at `state`
// (a plain struct) on a machine in the state the current one is in now. A run that goes back
// keeps both now (a checkpoint), so that going back runs the program on from the last one
// before its time instead of from the start. Takes no time and draws nothing; `rest` must do
// exactly what the program does from here.
void resume_point(ProgramRest rest, const void* state, std::size_t size) noexcept;

}  // namespace platform
