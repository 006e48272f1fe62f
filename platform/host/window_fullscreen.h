#pragma once

#include <SDL2/SDL.h>

// Full screen for the window, on SDL: built into the window module.
namespace platform {

// Switches a window between full screen and its place on the desktop: through the window
// manager where one runs, else by covering the display itself.
class FullScreen {
 public:
  // `sizes_itself`: no window manager runs (x11::lacks_window_manager).
  FullScreen(SDL_Window* window, bool sizes_itself)
      : window_(window), sizes_itself_(sizes_itself) {}

  bool on() const { return on_; }
  // The window's size event follows; the caller redraws on it, or at the next picture.
  void set(bool on);

 private:
  void cover_display(bool on);

  SDL_Window* window_;
  bool sizes_itself_;
  bool on_ = false;
  SDL_Rect windowed_{};  // where the window was before it covered the display
};

}  // namespace platform
