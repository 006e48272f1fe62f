// The entry point of the web build: runs the program on the page, and again when the page asks.
#include <emscripten.h>

#include <string>
#include <variant>

#include "platform/host/web_host.h"
#include "platform/run/key_script.h"
#include "platform/run/session.h"
#include "platform/run/terminal.h"
#include "src/driver/driver.h"

// Tells the page that the program has ended with `status`.
EM_JS(void, canal_web_ended, (int status), { Module.canalPage.ended(status); });
// Writes the key script of the next run (the --keys form) into `buffer` as UTF-8; 0 for none.
EM_JS(int, canal_web_run_keys, (char* buffer, int size), {
  var keys = Module.canalPage.runKeys ? Module.canalPage.runKeys() : null;
  if (!keys) return 0;
  stringToUTF8(keys, buffer, size);
  return 1;
});
// The program time the next run opens paused at; negative for none.
EM_JS(double, canal_web_run_start_at, (), {
  var at = Number(Module.canalPage.runStartAt ? Module.canalPage.runStartAt() : -1);
  return at >= 0 ? Math.floor(at) : -1;
});
// Tells the page that the key script it gave cannot be read, and why.
EM_JS(void, canal_web_refused, (const char* message), {
  if (Module.canalPage.refused) Module.canalPage.refused(UTF8ToString(message));
});

namespace {

// The keys and the start of the next run, as the page asks for them (?q=Q&t=MS, Another Q); a
// script that cannot be read is refused, and the run starts without keys.
platform::TimelineOptions run_options() {
  platform::TimelineOptions options;
  static char script[4096];
  if (canal_web_run_keys(script, sizeof script) != 0) {
    auto parsed = platform::parse_key_script(script);
    if (auto* keys = std::get_if<std::vector<platform::ScriptedKeys>>(&parsed)) {
      options.script = std::move(*keys);
    } else {
      canal_web_refused(std::get<platform::KeyScriptError>(parsed).message.c_str());
    }
  }
  const double start_at = canal_web_run_start_at();
  if (start_at >= 0) options.start_at_ms = static_cast<std::uint64_t>(start_at);
  return options;
}

// One run of the program, from the title screen to its exit. The page has no terminal: without
// a graphics screen the console shows nothing and its input has ended, so a key that is waited
// for there ends the run at once.
void run_canal() {
  platform::WebHost host;
  platform::NoTerminal no_terminal;
  platform::Session session(host, run_options(), no_terminal);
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
