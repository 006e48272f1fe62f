#include "platform/host/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/cp866.h"
#include "platform/core/decimal_scan.h"
#include "platform/core/palette.h"
#include "platform/core/pc_keys.h"

// The page's side of the host (web/page.js).
EM_JS(int, canal_web_has_screen, (), { return Module.canalPage.hasScreen() ? 1 : 0; });
EM_JS(void, canal_web_show, (const std::uint8_t* rgba, int left, int top, int width, int height), {
  Module.canalPage.show(HEAPU8.subarray(rgba, rgba + width * height * 4), left, top, width, height);
});
// Writes the key or request that the page queued first into `buffer` as UTF-8; 1 for a key, 2
// for a request, 0 when none is queued.
EM_JS(int, canal_web_take_input, (char* buffer, int size), {
  var taken = Module.canalPage.takeInput();
  if (taken == null) return 0;
  stringToUTF8(taken[1], buffer, size);
  return taken[0] + 1;
});
EM_JS(void, canal_web_indicate,
      (int paused, const char* notice, const char* caption, int scheme, const char* where,
       const char* scene),
      {
        Module.canalPage.indicate(paused != 0, UTF8ToString(notice), UTF8ToString(caption),
                                  scheme != 0, UTF8ToString(where), UTF8ToString(scene));
      });
// Where the run stands; the starts are -1 and Q empty outside a pass.
EM_JS(void, canal_web_position,
      (double at_ms, int paused, int pass, double pass_start_ms, double demonstration_start_ms,
       const char* q),
      {
        if (Module.canalPage.position) {
          Module.canalPage.position(at_ms, paused != 0, pass, pass_start_ms, demonstration_start_ms,
                                    UTF8ToString(q));
        }
      });
// The chapters of the running demonstration, as JSON text (an array of { ms, kind, pass,
// caption }): the whole list, or with `append` those that follow the ones told before.
EM_JS(void, canal_web_chapters, (const char* json, int append), {
  if (Module.canalPage.chapters) {
    Module.canalPage.chapters(JSON.parse(UTF8ToString(json)), append != 0);
  }
});
// Lets the browser run until the page has a key or a request for the program, or until `ms`
// milliseconds have passed; without a timer when `ms` is negative.
EM_ASYNC_JS(void, canal_web_wait, (double ms), { await Module.canalPage.waitForInput(ms); });
// Tells the page how many pixels changed for the pictures it was just shown.
EM_JS(void, canal_web_count_changed, (double pixels), { Module.canalPage.countChanged(pixels); });

namespace platform {
namespace {

// The page queues each key as text: "key:" and the key's name in the PC key table (Enter, F1,
// Up, Alt+A, ...; platform/core/pc_keys.h), "text:" and a typed character, or "tap".
constexpr std::string_view kKeyPrefix = "key:";
constexpr std::string_view kTextPrefix = "text:";
constexpr std::string_view kTap = "tap";
// A tap on the picture. The title screen and a running demonstration end on any waiting key,
// so a tap must be a key that does nothing anywhere else: the menu acts only on Enter and Esc,
// and line input (the Q prompt) refuses control codes. DEL (0x7F) is such a control code, and
// it is one code: a key of two codes (0 and a scan code) would leave its scan code behind as a
// key of its own for the menu after the demonstration has read the first.
constexpr std::uint8_t kTapCode = 0x7F;
// The page queues each request by its name, and "speed", "language" and "seek" with a value
// after a colon: "pause", "step", "back", "end", "speed:0.25", "language:en", "seek:2200",
// "chapter:previous", "chapter:next", "home", "chapters".
struct Request {
  std::string_view name;
  HostControl::Kind kind;
};
constexpr Request kRequests[] = {
    {"pause", HostControl::Kind::kPause},       {"step", HostControl::Kind::kStep},
    {"end", HostControl::Kind::kEnd},           {"speed", HostControl::Kind::kSpeed},
    {"language", HostControl::Kind::kLanguage}, {"back", HostControl::Kind::kStepBack},
    {"seek", HostControl::Kind::kSeek},         {"home", HostControl::Kind::kPassStart},
    {"chapters", HostControl::Kind::kChapters},
};
// Requests named with their value, as a whole.
constexpr Request kWholeRequests[] = {
    {"chapter:previous", HostControl::Kind::kChapterBack},
    {"chapter:next", HostControl::Kind::kChapterOn},
};
// The page's names of what the program shows (web/page.js keeps the keys each one reads): the
// narration's own name, and "demonstration" for its passes and steps too.
std::string_view scene_name(Narration::Kind scene) {
  const bool in_demonstration = scene == Narration::Kind::kPass || scene == Narration::Kind::kStep;
  return name_of(in_demonstration ? Narration::Kind::kDemonstration : scene);
}
// How long a program that only polls may run before the browser gets its turn.
constexpr double kYieldIntervalMs = 16;

// As on the PC, a typed character is its code page 866 code; one the code page lacks, or a
// control character, types nothing.
void deliver_text(std::string_view utf8, HostInput& input) {
  const cp866::DecodedText text = cp866::decode_utf8_text(utf8);
  if (!text.whole || text.characters.size() != 1) return;
  const auto code = cp866::from_unicode(text.characters.front());
  if (code && pc_keys::is_typable(*code)) input.key(*code);
}

// Out of line, as deliver_control: the wait's Asyncify instrumentation stays out of them
// (cmake/web_never_waits.json).
[[gnu::noinline]] void deliver(std::string_view entry, HostInput& input) {
  if (entry == kTap) {
    input.key(kTapCode);
  } else if (entry.starts_with(kTextPrefix)) {
    deliver_text(entry.substr(kTextPrefix.size()), input);
  } else if (entry.starts_with(kKeyPrefix)) {
    for (const std::uint8_t code : pc_keys::codes_of_key(entry.substr(kKeyPrefix.size())))
      input.key(code);
  }
}

[[gnu::noinline]] void deliver_control(std::string_view entry, HostInput& input) {
  for (const Request& request : kWholeRequests) {
    if (request.name == entry) return input.control(request.kind);
  }
  const std::size_t colon = entry.find(':');
  const std::string_view name = entry.substr(0, colon);
  const std::string value(colon == std::string_view::npos ? "" : entry.substr(colon + 1));
  for (const Request& request : kRequests) {
    if (request.name != name) continue;
    HostControl control{request.kind};
    if (request.kind == HostControl::Kind::kSpeed) control.speed = scan_decimal(value).value;
    if (request.kind == HostControl::Kind::kLanguage) control.language = value;
    if (request.kind == HostControl::Kind::kSeek) {
      const auto [end, error] =
          std::from_chars(value.data(), value.data() + value.size(), control.ms);
      if (value.empty() || error != std::errc() || end != value.data() + value.size())
        return;  // not a time: nothing to go to
    }
    input.control(std::move(control));
  }
}

}  // namespace

WebHost::WebHost() : start_ms_(emscripten_get_now()), last_yield_ms_(start_ms_) {}

bool WebHost::open_display() {
  return canal_web_has_screen() != 0;
}

std::uint64_t WebHost::clock_ms() {
  return static_cast<std::uint64_t>(emscripten_get_now() - start_ms_);
}

void WebHost::present(const Framebuffer& screen, const Region& changed) {
  for (const Rect& part : changed.rects()) {
    rgba_.resize(static_cast<std::size_t>(part.width()) * part.height() * 4);
    expand_rgba(screen, part, rgba_.data(), static_cast<std::size_t>(part.width()) * 4);
    canal_web_show(rgba_.data(), part.left, part.top, part.width(), part.height());
  }
  canal_web_count_changed(static_cast<double>(changed.pixels()));
}

void WebHost::collect(HostInput& input) {
  if (emscripten_get_now() - last_yield_ms_ >= kYieldIntervalMs) {
    emscripten_sleep(0);  // a turn of the browser's own, even with input waiting
    last_yield_ms_ = emscripten_get_now();
  }
  // Keys and requests in the order they came: a key typed right after Pause comes after it.
  char entry[32];
  while (const int kind = canal_web_take_input(entry, sizeof entry)) {
    if (kind == 1) {
      deliver(entry, input);
    } else {
      deliver_control(entry, input);
    }
  }
}

void WebHost::sleep_until(std::optional<std::uint64_t> clock_ms) {
  const std::uint64_t now = this->clock_ms();
  if (clock_ms && *clock_ms <= now) return;
  canal_web_wait(clock_ms ? static_cast<double>(*clock_ms - now) : -1.0);
  last_yield_ms_ = emscripten_get_now();
}

void WebHost::indicate(const Indication& indication) {
  canal_web_indicate(indication.paused ? 1 : 0, indication.notice.c_str(),
                     indication.caption.c_str(), indication.scheme ? 1 : 0,
                     indication.where.c_str(), std::string(scene_name(indication.scene)).c_str());
}

void WebHost::locate(const Position& position) {
  const bool in_pass = position.pass > 0;
  canal_web_position(static_cast<double>(position.at_ms), position.paused ? 1 : 0, position.pass,
                     in_pass ? static_cast<double>(position.pass_start_ms) : -1.0,
                     in_pass ? static_cast<double>(position.demonstration_start_ms) : -1.0,
                     in_pass ? position.q.c_str() : "");
}

void WebHost::list_chapters(const std::vector<Chapter>& chapters) {
  const ChapterNews news = told_chapters_.tell(chapters);
  if (news.form == ChapterNews::Form::kNothing) return;
  canal_web_chapters(chapters_json(news.chapters, news.earlier).c_str(),
                     news.form == ChapterNews::Form::kAppend ? 1 : 0);
}

}  // namespace platform
