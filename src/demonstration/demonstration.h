#pragma once

namespace canal {

// One demonstration: asks for the flow rate Q, then repeats demonstration passes until a key is
// waiting, consumes that key and returns 0. A failed graphics start-up ends the program (1).
int main1();

}  // namespace canal
