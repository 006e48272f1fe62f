// The entry point of the web build: runs the program on the page, and again when the page asks.
#include <emscripten.h>

#include <iostream>
#include <sstream>

#include "platform/host/web_host.h"
#include "platform/run/session.h"
#include "src/driver/driver.h"

// Tells the page that the program has ended with `status`.
EM_JS(void, canal_web_ended, (int status), { Module.canalPage.ended(status); });

namespace {

// One run of the program, from the title screen to its exit. Without a graphics screen the
// console reads an empty input, so a key that is waited for there ends the run at once.
void run_canal() {
  platform::WebHost host;
  std::istringstream no_input;
  platform::Session session(host, {}, std::cout, no_input);
  const int status = session.run(canal::main);
  canal_web_ended(status);
}

}  // namespace

// Called by the page's "start again" once the previous run has ended.
extern "C" EMSCRIPTEN_KEEPALIVE void canal_web_restart() {
  run_canal();
}

int main() {
  run_canal();
  return 0;
}
