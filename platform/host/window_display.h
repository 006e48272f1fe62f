#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/core/console_font.h"
#include "platform/core/framebuffer.h"
#include "platform/core/picture_fit.h"
#include "platform/core/region.h"
#include "platform/host/caption_band.h"
#include "platform/run/host.h"

// The window of the window host, as the module that links SDL (canal-window.so) makes it. The
// program opens the module only when a run asks for a window, so that a run without one loads
// no display library; this header is all the two share.
namespace platform {

// The program's name as the window's title ends with it.
inline constexpr const char* kWindowTitle =
    "canal — Канал: регулювання рівня води за нижнім б'єфом";

// What the window was made with.
struct WindowDisplayOptions {
  int scale = 0;  // as WindowOptions::scale
  bool fullscreen = false;
  PictureFilter filter = PictureFilter::kAuto;
  bool band = true;  // the caption band shows below the picture (F9 hides it)
  const fonts::BitmapFont<16>* band_font = nullptr;  // the band's; no band without it
  std::ostream* notes = nullptr;                     // where the window says what it did on its own
  // Readable when an end signal has come (end_signals.h): the window's wait wakes for it.
  int wake_fd = -1;
  // Called from inside the display library when the connection to the display breaks; must not
  // return into it.
  void (*on_connection_lost)() = nullptr;
  // What the band says for a few seconds after full screen opens (how to leave it), and once
  // when a small window opens on a small screen (that F11 fills it); UTF-8, in the band's
  // language.
  std::string leave_fullscreen_hint;
  std::string fill_screen_hint;
};

// One window on the desktop, drawn through a surface of its own: only what changed of the
// picture is scaled into it and pushed to the display, and the whole window only after it was
// exposed, resized or switched to or from full screen. Closing it is a request to end the run.
class WindowDisplay {
 public:
  // What has gone to the display: pictures pushed and the rectangles and pixel bytes they
  // took, the whole-window ones among them, the caption band's text among the others, and for
  // the pictures the bytes of the pixels that had changed.
  struct Pushed {
    std::uint64_t pictures = 0;
    std::uint64_t rectangles = 0;
    std::uint64_t bytes = 0;
    std::uint64_t whole = 0;
    std::uint64_t whole_bytes = 0;
    std::uint64_t band_bytes = 0;  // a new text of the band, outside a whole-window push
    std::uint64_t changed_bytes = 0;
    // When the first picture reached the display.
    std::optional<std::chrono::steady_clock::time_point> first_shown;
  };

  virtual ~WindowDisplay() = default;

  // Shows `changed` of `screen`, which stays as given until the next call (Host::present).
  virtual void present(const Framebuffer& screen, const Region& changed) = 0;
  // Appends the keys and requests that have arrived to `input`, without blocking, and redraws
  // the window if what arrived asks for that.
  virtual void collect(HostInput& input) = 0;
  // Waits for `timeout_ms` (without end when nothing), or less when an event or an end signal
  // arrives.
  virtual void wait(std::optional<int> timeout_ms) = 0;
  virtual void set_title(const std::string& title) = 0;
  // What the caption band says from now on; drawn at once when it changed.
  virtual void set_band(const BandText& text) = 0;
  // Whether a demonstration is shown: the clicker keys and clicks are the window's only then.
  virtual void set_demonstration(bool on) = 0;
  virtual const Pushed& pushed() const = 0;
};

// The module's one entry point: opens the window, or gives nothing when there is no real
// display. The number in its name changes whenever this header does.
using OpenWindowDisplay = WindowDisplay* (*)(const WindowDisplayOptions& options);
inline constexpr const char* kOpenWindowDisplaySymbol = "canal_open_window_display_3";

// The largest whole factor by which the 640 x 480 screen fits into `width` x `height` pixels of
// desktop, at least 1.
inline int fitting_scale(int width, int height) {
  return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

}  // namespace platform
