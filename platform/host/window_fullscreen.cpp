#include "platform/host/window_fullscreen.h"

#include <algorithm>

namespace platform {

void FullScreen::set(bool on) {
  if (on == on_) return;
  on_ = on;
  if (sizes_itself_) {
    cover_display(on);
  } else {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
}

// Full screen where no window manager does it: the window covers its display, above the
// others, and goes back to where it was after.
void FullScreen::cover_display(bool on) {
  if (!on) {
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    return;
  }
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0) {
    return;
  }
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  SDL_SetWindowSize(window_, bounds.w, bounds.h);
  SDL_SetWindowPosition(window_, bounds.x, bounds.y);
  SDL_RaiseWindow(window_);
}

}  // namespace platform
