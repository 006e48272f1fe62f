// The entry point of the web build: runs the program on the page, and again when the page asks.
#include <emscripten.h>

#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <variant>

#include "platform/host/web_host.h"
#include "platform/run/key_script.h"
#include "platform/run/session.h"
#include "src/driver/driver.h"

// Tells the page that the program has ended with `status`.
EM_JS(void, canal_web_ended, (int status), { Module.canalPage.ended(status); });
// Writes the keys the page gives the run at its start, a key script (--keys), into `buffer` as
// UTF-8; returns 0 when they do not fit.
EM_JS(int, canal_web_run_keys, (char* buffer, int size), {
  var keys = Module.canalPage.runKeys() || "";
  if (lengthBytesUTF8(keys) >= size) return 0;
  stringToUTF8(keys, buffer, size);
  return 1;
});
// The program time the page asks the run to open paused at (--start-at); negative for none.
EM_JS(double, canal_web_run_start_at, (), {
  var ms = Number(Module.canalPage.runStartAt());
  return ms >= 0 ? Math.floor(ms) : -1;
});
// Tells the page why its start keys were left out.
EM_JS(void, canal_web_refused, (const char* message), {
  if (Module.canalPage.refused) Module.canalPage.refused(UTF8ToString(message));
});

namespace {

// The page's keys for the start of the run (a demonstration it asks for at once) and the
// moment it opens paused at. Keys that do not parse are left out, and the page told why.
platform::TimelineOptions start_options() {
  platform::TimelineOptions options;
  const double start_at = canal_web_run_start_at();
  if (start_at >= 0) options.start_at_ms = static_cast<std::uint64_t>(start_at);
  char keys[4096];
  if (canal_web_run_keys(keys, sizeof keys) == 0) {
    canal_web_refused("the start keys are longer than 4095 bytes");
    return options;
  }
  auto script = platform::parse_key_script(keys);
  if (const auto* error = std::get_if<platform::KeyScriptError>(&script)) {
    canal_web_refused(error->message.c_str());
    return options;
  }
  options.script = std::get<std::vector<platform::ScriptedKeys>>(std::move(script));
  return options;
}

// One run of the program, from the title screen to its exit. Without a graphics screen the
// console reads an empty input, so a key that is waited for there ends the run at once.
void run_canal() {
  platform::WebHost host;
  std::istringstream no_input;
  platform::Session session(host, start_options(), std::cout, no_input);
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
