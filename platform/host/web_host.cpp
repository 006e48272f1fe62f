#ifdef __EMSCRIPTEN__
#include "platform/host/web_host.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/console/cp866.h"

// The page's side of the host (web/page.js): the canvas and the queue of pressed keys.
EM_JS(int, canal_web_has_screen, (), { return Module.canalPage.hasScreen() ? 1 : 0; });
EM_JS(void, canal_web_show, (const std::uint8_t* rgba, int width, int height),
      { Module.canalPage.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height); });
EM_JS(int, canal_web_take_key, (), { return Module.canalPage.takeKey(); });

namespace platform {
namespace {

// The page queues a key code as itself and a typed character as its Unicode value with this
// flag; an empty queue gives -1.
constexpr int kTypedCharacter = 0x1000000;
// The longest a wait for a key sleeps before it looks at the queue again.
constexpr std::uint64_t kKeyCheckMs = 10;
// How long a program that only polls may run before the browser gets its turn.
constexpr double kYieldIntervalMs = 16;

void deliver(int entry, KeyQueue& keys) {
  if ((entry & kTypedCharacter) == 0) {
    keys.push(static_cast<std::uint8_t>(entry));
    return;
  }
  // As on the PC, a typed character is its code page 866 code; one the code page lacks, or a
  // control character, types nothing.
  const auto code = cp866::from_unicode(static_cast<char32_t>(entry & ~kTypedCharacter));
  if (code && *code >= 0x20 && *code != 0x7F) keys.push(*code);
}

}  // namespace

WebHost::WebHost()
    : start_ms_(emscripten_get_now()),
      last_yield_ms_(start_ms_),
      rgba_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 4) {}

bool WebHost::open_display() {
  return canal_web_has_screen() != 0;
}

std::uint64_t WebHost::now_ms() {
  return static_cast<std::uint64_t>(emscripten_get_now() - start_ms_);
}

void WebHost::wait(const Framebuffer& screen, KeyQueue& keys,
                   std::optional<std::uint64_t> deadline_ms) {
  show_if_changed(screen);
  take_keys(keys);
  while (true) {
    const std::uint64_t now = now_ms();
    if (deadline_ms ? now >= *deadline_ms : !keys.empty()) return;
    sleep(deadline_ms ? *deadline_ms - now : kKeyCheckMs);
    take_keys(keys);
  }
}

void WebHost::poll(const Framebuffer& screen, KeyQueue& keys) {
  show_if_changed(screen);
  if (emscripten_get_now() - last_yield_ms_ >= kYieldIntervalMs) sleep(0);
  take_keys(keys);
}

void WebHost::show_if_changed(const Framebuffer& screen) {
  if (shown_revision_ == screen.revision()) return;
  const std::uint8_t* index = screen.data();
  for (auto out = rgba_.begin(); out != rgba_.end(); ++index) {
    const std::uint32_t rgb = kPaletteRgb[*index & 0x0F];
    *out++ = static_cast<std::uint8_t>(rgb >> 16);
    *out++ = static_cast<std::uint8_t>(rgb >> 8);
    *out++ = static_cast<std::uint8_t>(rgb);
    *out++ = 0xFF;
  }
  canal_web_show(rgba_.data(), kScreenWidth, kScreenHeight);
  shown_revision_ = screen.revision();
}

void WebHost::sleep(std::uint64_t ms) {
  emscripten_sleep(static_cast<unsigned>(std::min<std::uint64_t>(ms, 0xFFFFFFFFu)));
  last_yield_ms_ = emscripten_get_now();
}

void WebHost::take_keys(KeyQueue& keys) {
  for (int entry = canal_web_take_key(); entry >= 0; entry = canal_web_take_key())
    deliver(entry, keys);
}

}  // namespace platform
#endif  // __EMSCRIPTEN__
