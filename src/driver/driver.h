#pragma once

namespace canal {

// The program: graphics start-up, the title screen, then the menu cycle until Esc (exit 0) or a
// failed graphics start-up (exit 1). Never returns.
[[noreturn]] int main();

}  // namespace canal
