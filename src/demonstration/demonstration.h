#pragma once

#include <cstdint>

namespace canal {

// What main1's caller does once it has returned, for the program taken up at the start of a
// pass (resume_point), where there is no caller: call(a, b); nothing when call is null.
struct AfterDemonstration {
  void (*call)(std::int16_t a, std::int16_t b) = nullptr;
  std::int16_t a = 0;
  std::int16_t b = 0;
};

// One demonstration: asks for the flow rate Q, then repeats demonstration passes until a key is
// waiting, consumes that key and returns 0. A failed graphics start-up ends the program (1).
int main1(AfterDemonstration then = {});

}  // namespace canal
