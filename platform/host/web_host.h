#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host/host.h"

namespace platform {

// The host of the demonstration in a browser, built as WebAssembly with Asyncify: the screen is
// the page's canvas, the clock is the browser's real clock and the keys come from the page's
// key handler, which queues them already mapped to the program's codes (a typed character as its
// Unicode value, made code page 866 here). Waiting sleeps through emscripten_sleep, which hands
// control back to the browser, so the page stays alive while the program blocks.
class WebHost : public Host {
 public:
  WebHost();

  // True when the page has the canvas to draw on.
  bool open_display() override;
  // Real milliseconds since the host was made.
  std::uint64_t now_ms() override;
  // Shows the screen if it changed, then sleeps until the deadline or until a key is waiting.
  void wait(const Framebuffer& screen, KeyQueue& keys,
            std::optional<std::uint64_t> deadline_ms) override;
  // Shows the screen if it changed and delivers the queued keys; lets the browser run at most
  // every few milliseconds, so that a program that only polls does not freeze the page.
  void poll(const Framebuffer& screen, KeyQueue& keys) override;

  // Copies the screen to the canvas unless it is the picture shown last.
  void show_if_changed(const Framebuffer& screen);

 private:
  // Sleeps `ms` milliseconds, the browser running meanwhile.
  void sleep(std::uint64_t ms);
  void take_keys(KeyQueue& keys);

  double start_ms_;
  double last_yield_ms_;
  std::optional<std::uint64_t> shown_revision_;
  std::vector<std::uint8_t> rgba_;  // the screen as the canvas takes it
};

}  // namespace platform
