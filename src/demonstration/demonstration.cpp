#include "src/demonstration/demonstration.h"

#include "src/platform_calls.h"

namespace canal {

// Placeholder until the demonstration is built: clears the screen and waits for one key.
int main1() {
  clearviewport();
  getch();
  return 0;
}

}  // namespace canal
