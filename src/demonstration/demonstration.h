#pragma once

#include <functional>

namespace canal {

// One demonstration: asks for the flow rate Q, then repeats demonstration passes until a key is
// waiting, consumes that key and returns 0. A failed graphics start-up ends the program (1).
// `then` is what the caller does once it has returned, for the program's way on from the start
// of a pass (resume_point): the rest of the demonstration, then `then`.
int main1(const std::function<void()>& then = nullptr);

}  // namespace canal
