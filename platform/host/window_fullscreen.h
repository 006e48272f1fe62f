#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <optional>
#include <string>

// Full screen for the window, on SDL: built into the window module.
namespace platform {

// What the window says of full screen for a few seconds, as browsers do.
struct FullScreenHints {
  std::string leave;  // after full screen opens: how to leave it
  std::string fill;   // once, in a small window on a small screen: that F11 fills it
};

// Switches a window between full screen and its place on the desktop: through the window
// manager where one runs, else by covering the display itself; and keeps the hint of the moment.
class FullScreen {
 public:
  // `sizes_itself`: no window manager runs (x11::lacks_window_manager).
  FullScreen(SDL_Window* window, bool sizes_itself, FullScreenHints hints)
      : window_(window), sizes_itself_(sizes_itself), hints_(std::move(hints)) {}

  bool on() const { return on_; }
  // The window's size event follows; the caller redraws on it, or at the next picture. Going
  // full screen says how to leave it.
  void set(bool on);
  // Says that F11 fills the screen, once.
  void offer_fill();

  // The hint to show at SDL's tick `now_ms`; empty when none.
  const std::string& hint(std::uint32_t now_ms) const;
  // How long the hint shown at `now_ms` has left; nothing when none is shown.
  std::optional<int> hint_left_ms(std::uint32_t now_ms) const;

 private:
  void cover_display(bool on);
  void show(const std::string& text);

  SDL_Window* window_;
  bool sizes_itself_;
  FullScreenHints hints_;
  bool on_ = false;
  bool fill_offered_ = false;
  SDL_Rect windowed_{};                 // where the window was before it covered the display
  const std::string* shown_ = nullptr;  // the hint being shown
  std::uint32_t shown_until_ms_ = 0;
};

}  // namespace platform
