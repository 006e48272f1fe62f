// The entry point of the web build: runs the program on the page, and again when the page asks.
#include <emscripten.h>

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
// Writes the keys the page gives the run at its start, a key script, into `buffer` as UTF-8;
// returns 0 when they do not fit.
EM_JS(int, canal_web_start_keys, (char* buffer, int size), {
  var keys = Module.canalPage.runKeys();
  if (lengthBytesUTF8(keys) >= size) return 0;
  stringToUTF8(keys, buffer, size);
  return 1;
});

namespace {

// The page's keys for the start of the run: a demonstration it asks for at once. A script the
// page should not have made is left out, with the reason on the console.
platform::TimelineOptions start_options() {
  char keys[256];
  if (canal_web_start_keys(keys, sizeof keys) == 0) {
    std::cerr << "canal: the page's start keys are too long; left out\n";
    return {};
  }
  auto script = platform::parse_key_script(keys);
  if (const auto* error = std::get_if<platform::KeyScriptError>(&script)) {
    std::cerr << "canal: the page's start keys: " << error->message << "; left out\n";
    return {};
  }
  return {.script = std::get<std::vector<platform::ScriptedKeys>>(std::move(script))};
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
