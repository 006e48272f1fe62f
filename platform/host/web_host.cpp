#ifdef __EMSCRIPTEN__
#include "platform/host/web_host.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/core/cp866.h"
#include "platform/core/palette.h"
#include "platform/core/pc_keys.h"

// The page's side of the host (web/page.js).
EM_JS(int, canal_web_has_screen, (), { return Module.canalPage.hasScreen() ? 1 : 0; });
EM_JS(void, canal_web_show, (const std::uint8_t* rgba, int left, int top, int width, int height), {
  Module.canalPage.show(HEAPU8.subarray(rgba, rgba + width * height * 4), left, top, width, height);
});
EM_JS(int, canal_web_take_key, (), { return Module.canalPage.takeKey(); });
EM_JS(int, canal_web_take_control, (), { return Module.canalPage.takeControl(); });
EM_JS(void, canal_web_indicate,
      (int paused, const char* notice, const char* caption, const char* caption_en), {
        Module.canalPage.indicate(paused != 0, UTF8ToString(notice), UTF8ToString(caption),
                                  UTF8ToString(caption_en));
      });

namespace platform {
namespace {

// The page queues a key code as itself and a typed character as its Unicode value with this
// flag; an empty queue gives -1.
constexpr int kTypedCharacter = 0x1000000;
// Requests of the page: these codes, or kSpeedBase + speed x 100 for a new speed.
constexpr int kPauseRequest = 1;
constexpr int kStepRequest = 2;
constexpr int kEndRequest = 4;
constexpr int kSpeedBase = 1000;
// How long a program that only polls may run before the browser gets its turn.
constexpr double kYieldIntervalMs = 16;

void deliver(int entry, HostInput& input) {
  if ((entry & kTypedCharacter) == 0) {
    input.key(static_cast<std::uint8_t>(entry));
    return;
  }
  // As on the PC, a typed character is its code page 866 code; one the code page lacks, or a
  // control character, types nothing.
  const auto code = cp866::from_unicode(static_cast<char32_t>(entry & ~kTypedCharacter));
  if (code && pc_keys::is_typable(*code)) input.key(*code);
}

void deliver_control(int request, HostInput& input) {
  if (request >= kSpeedBase) {
    input.control({HostControl::Kind::kSpeed, (request - kSpeedBase) / 100.0});
  } else if (request == kPauseRequest) {
    input.control(HostControl::Kind::kPause);
  } else if (request == kStepRequest) {
    input.control(HostControl::Kind::kStep);
  } else if (request == kEndRequest) {
    input.control(HostControl::Kind::kEnd);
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

void WebHost::present(const Framebuffer& screen, const Rect& changed) {
  rgba_.resize(static_cast<std::size_t>(changed.width()) * changed.height() * 4);
  expand_rgba(screen, changed, rgba_.data(), static_cast<std::size_t>(changed.width()) * 4);
  canal_web_show(rgba_.data(), changed.left, changed.top, changed.width(), changed.height());
}

void WebHost::collect(HostInput& input) {
  if (emscripten_get_now() - last_yield_ms_ >= kYieldIntervalMs) sleep(0);
  for (int entry = canal_web_take_key(); entry >= 0; entry = canal_web_take_key())
    deliver(entry, input);
  for (int request = canal_web_take_control(); request >= 0; request = canal_web_take_control()) {
    deliver_control(request, input);
  }
}

void WebHost::sleep_until(std::uint64_t clock_ms) {
  const std::uint64_t now = this->clock_ms();
  sleep(clock_ms > now ? clock_ms - now : 0);
}

void WebHost::indicate(const Indication& indication) {
  canal_web_indicate(indication.paused ? 1 : 0, indication.notice.c_str(),
                     indication.caption.c_str(), indication.caption_en.c_str());
}

void WebHost::sleep(std::uint64_t ms) {
  emscripten_sleep(static_cast<unsigned>(std::min<std::uint64_t>(ms, 0xFFFFFFFFu)));
  last_yield_ms_ = emscripten_get_now();
}

}  // namespace platform
#endif  // __EMSCRIPTEN__
