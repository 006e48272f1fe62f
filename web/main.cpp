// The entry point of the web build: runs the program on the page, and again when the page asks.
#include <emscripten.h>

#include "platform/host/web_host.h"
#include "platform/run/session.h"
#include "platform/run/terminal.h"
#include "src/driver/driver.h"

// Tells the page that the program has ended with `status`.
EM_JS(void, canal_web_ended, (int status), { Module.canalPage.ended(status); });

namespace {

// One run of the program, from the title screen to its exit. The page has no terminal: without
// a graphics screen the console shows nothing and its input has ended, so a key that is waited
// for there ends the run at once.
void run_canal() {
  platform::WebHost host;
  platform::NoTerminal no_terminal;
  platform::Session session(host, {}, no_terminal);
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
