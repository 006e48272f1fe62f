#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/run/host.h"

namespace platform {

struct WindowOptions {
  int scale = 0;  // 0: the largest whole factor that fits the desktop
  bool fullscreen = false;
};

// The host of a real run: one window on the desktop, the real clock and the keyboard.
// The window opens at the first open_display(). Closing the window ends the run with status 0;
// Pause and PrintScreen are the person's requests, Alt+Enter switches full screen.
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
  std::uint64_t clock_ms() override;
  bool is_live() const override { return true; }
  void present(const Framebuffer& screen, const Rect& changed) override;
  void collect(HostInput& input) override;
  // Sleeps in SDL's event wait, so that a key or a window event wakes it at once.
  void sleep_until(std::uint64_t clock_ms) override;
  // The window title: the program's name, and what the run is doing.
  void indicate(const Indication& indication) override;

 private:
  class Window;
  enum class Display { kUntried, kOpen, kUnavailable };

  WindowOptions options_;
  std::chrono::steady_clock::time_point start_;
  Display display_ = Display::kUntried;
  std::unique_ptr<Window> window_;
};

// The largest whole factor by which the 640 x 480 screen fits into `width` x `height` pixels of
// desktop, at least 1.
int fitting_scale(int width, int height);

// The window title for `indication`, in UTF-8.
std::string window_title(const Indication& indication);

}  // namespace platform
