#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/host/host.h"

namespace platform {

struct WindowOptions {
  int scale = 0;  // 0: the largest whole factor that fits the desktop
  bool fullscreen = false;
};

// The host of a real run: one window on the desktop, the real clock and the keyboard.
// The window opens at the first open_display() and shows the screen whenever the program waits
// or polls and the picture has changed; drawing alone never shows anything. Closing the window,
// or SIGINT or SIGTERM while it is open, ends the run with status 0 at the next wait or poll.
class WindowHost : public Host {
 public:
  explicit WindowHost(WindowOptions options);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // True while the window is open. False, now and on every later call, when there is no real
  // display: no video device, only SDL's offscreen or dummy driver, or no window to be had.
  bool open_display() override;
  // Real milliseconds since the host was made.
  std::uint64_t now_ms() override;
  // Sleeps while it waits, waking at least every few tens of milliseconds to see whether the
  // run has been asked to end.
  void wait(const Framebuffer& screen, KeyQueue& keys,
            std::optional<std::uint64_t> deadline_ms) override;
  void poll(const Framebuffer& screen, KeyQueue& keys) override;

 private:
  class Window;
  enum class Display { kUntried, kOpen, kUnavailable };

  void show_if_changed(const Framebuffer& screen);
  void take_pending_events(KeyQueue& keys);
  // Sleeps up to `timeout_ms` for the next event and handles what has arrived.
  void wait_for_events(std::uint64_t timeout_ms, KeyQueue& keys);
  // Throws ProgramExit when a signal has asked the run to end.
  void end_if_asked();

  WindowOptions options_;
  std::chrono::steady_clock::time_point start_;
  Display display_ = Display::kUntried;
  std::unique_ptr<Window> window_;
  std::optional<std::uint64_t> shown_revision_;
};

// The largest whole factor by which the 640 x 480 screen fits into `width` x `height` pixels of
// desktop, at least 1.
int fitting_scale(int width, int height);

}  // namespace platform
