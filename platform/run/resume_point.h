#pragma once

#include <functional>

// The program's call that says where it can be taken up again.
namespace platform {

// The program can go on from here by calling `rest` on a machine in the state the current one
// is in now. A run that goes back keeps both now and then (a checkpoint), so that going back
// runs the program on from the last one before its time instead of from the start. Takes no
// time and draws nothing; `rest` must do exactly what the program does from here.
void resume_point(std::function<void()> rest);

}  // namespace platform
