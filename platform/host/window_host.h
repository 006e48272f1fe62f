#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/run/host.h"

namespace platform {

struct WindowOptions {
  // 0: the largest whole factor that fits the desktop; a larger one is cut down to that, with a
  // note.
  int scale = 0;
  bool fullscreen = false;
  // Where the host tells the person what it did on its own; standard error when null.
  std::ostream* notes = nullptr;
  // Called once, from inside the display library, when the connection to the display breaks in
  // the middle of the run: it finishes what the run writes. The host then says
  // "canal: lost the display" and ends the process with status 1 at once, since it may not go
  // back into the library.
  std::function<void()> on_display_lost;
};

// The host of a real run: one window on the desktop, the real clock and the keyboard.
// The window opens at the first open_display(). Closing the window ends the run with status 0;
// Pause and PrintScreen are the person's requests, Alt+Enter switches full screen.
// With CANAL_DISPLAY_STATS set in the environment it prints, when it goes, what it pushed to
// the display: bytes, updates and wake-ups.
class WindowHost : public Host {
 public:
  explicit WindowHost(WindowOptions options);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // True while the window is open. False, now and on every later call, when there is no real
  // display: no video device, only SDL's offscreen or dummy driver, or no window to be had.
  bool open_display() override;
  // True once open_display() has found no display to open a window on.
  bool found_no_display() const { return display_ == Display::kUnavailable; }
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
  enum class Display { kUntried, kOpen, kUnavailable, kLost };

  // The X connection broke: the run's outputs are finished and the process ends.
  [[noreturn]] static void lose_display();
  std::ostream& notes() const;
  void print_stats() const;

  WindowOptions options_;
  std::uint64_t wakes_ = 0;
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
