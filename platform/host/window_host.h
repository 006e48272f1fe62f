#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/host/comparison_display.h"
#include "platform/host/window_display.h"
#include "platform/run/host.h"

namespace platform {

struct WindowOptions {
  // 0: the largest whole factor that fits the desktop; a larger one is cut down to that, with a
  // note.
  int scale = 0;
  bool fullscreen = false;
  PictureFilter filter = PictureFilter::kAuto;  // how the picture is enlarged (picture_fit.h)
  bool caption = true;                          // the caption band below the picture
  std::string language = "uk";  // of the band and the title: a code of caption_languages()
  // Where the host tells the person what it did on its own; standard error when null.
  std::ostream* notes = nullptr;
  // Called once, from inside the display library, when the connection to the display breaks in
  // the middle of the run: it finishes what the run writes. The host then says
  // "canal: lost the display" and ends the process with status 1 at once, since it may not go
  // back into the library.
  std::function<void()> on_display_lost;
};

// The entry point of the window module for a comparison's window, or nothing with why in
// `why_none` (the module or its libraries cannot be loaded).
OpenComparisonDisplay comparison_display_opener(std::string& why_none);

// The host of a real run: one window on the desktop, the real clock and the keyboard.
// The window opens at the first open_display(), from the module canal-window.so, which is looked
// for where this program is installed; a run that opens no window loads no display library.
// Closing the window (or another client destroying it) ends the run with status 0; Pause and
// PrintScreen are the person's requests, as are a click on the picture during a demonstration
// (pause; not the click that gives focus), the wheel (a step on or back), Ctrl+S (save) and,
// during a demonstration, Page Up and Page Down (the previous or next step); F11 and Alt+Enter
// switch full screen (Esc leaves it during a demonstration), F9 the caption band. With
// CANAL_DISPLAY_STATS set in the environment it prints, when it goes, what it pushed to the
// display: bytes, updates and wake-ups.
class WindowHost : public Host {
 public:
  explicit WindowHost(WindowOptions options);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // True while the window is open. False, now and on every later call, when there is no window
  // to be had: the module or its libraries cannot be loaded, there is no video device, or only
  // SDL's offscreen or dummy driver.
  bool open_display() override;
  // What to tell the person when open_display() found no window: why, and what to do instead.
  // Empty while it has not.
  const std::string& why_no_window() const { return why_no_window_; }
  // Real milliseconds since the host was made.
  std::uint64_t clock_ms() override;
  bool is_live() const override { return true; }
  void present(const Framebuffer& screen, const Region& changed) override;
  void collect(HostInput& input) override;
  // Sleeps in the window's wait for events, so that a key, a window event or an end signal
  // wakes it at once; without a window, in a wait for an end signal.
  void sleep_until(std::optional<std::uint64_t> clock_ms) override;
  // The window title and the caption band: what the run is doing, what the picture shows.
  void indicate(const Indication& indication) override;

 private:
  enum class Display { kUntried, kOpen, kUnavailable, kLost };

  // The X connection broke: the run's outputs are finished and the process ends.
  [[noreturn]] static void lose_display();
  std::ostream& notes() const;
  void print_stats() const;

  WindowOptions options_;
  std::uint64_t wakes_ = 0;
  std::chrono::steady_clock::time_point start_;
  Display display_ = Display::kUntried;
  std::string why_no_window_;
  std::unique_ptr<WindowDisplay> window_;
  bool language_asked_ = false;  // the captions have been asked for in options_.language
};

}  // namespace platform
