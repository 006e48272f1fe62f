// The entry point of the web build: runs the program on the page, and again when the page asks.
#include <emscripten.h>

#include <string_view>
#include <vector>

#include "platform/host/web_host.h"
#include "platform/run/key_script.h"
#include "platform/run/session.h"
#include "platform/run/terminal.h"
#include "src/driver/driver.h"

// Tells the page that the program has ended with `status`.
EM_JS(void, canal_web_ended, (int status), { Module.canalPage.ended(status); });
// Writes the keys the next run presses at its start into `buffer`, one character a key, as
// UTF-8; 0 for none.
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
// Tells the page that the keys it gave cannot be pressed, and why.
EM_JS(void, canal_web_refused, (const char* message), {
  if (Module.canalPage.refused) Module.canalPage.refused(UTF8ToString(message));
});

namespace {

// The keys the page asks a run to press at program time 0 (?q=Q, Another Q: Enter, Q and
// Enter), each character the PC key code of its key: printable ASCII and Enter (13) only, so
// that the page needs none of the key scripts' notation. Anything else is refused, and the run
// starts without keys.
std::vector<platform::ScriptedKeys> start_keys(std::string_view typed) {
  platform::ScriptedKeys keys{.time_ms = 0, .codes = {}};
  for (const char c : typed) {
    const auto code = static_cast<unsigned char>(c);
    if (code != '\r' && (code < 0x20 || code > 0x7e)) {
      canal_web_refused("only printable ASCII characters and Enter can be pressed at the start");
      return {};
    }
    keys.codes.push_back(code);
  }
  if (keys.codes.empty()) return {};
  return {std::move(keys)};
}

// The keys and the start of the next run, as the page asks for them (?q=Q&t=MS, Another Q).
platform::TimelineOptions run_options() {
  platform::TimelineOptions options;
  static char typed[256];
  if (canal_web_run_keys(typed, sizeof typed) != 0) options.script = start_keys(typed);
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
