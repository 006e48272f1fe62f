#include "platform/host/window_fullscreen.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {

// As long as a browser says how to leave full screen.
constexpr std::uint32_t kHintMs = 4000;

const std::string kNoHint;

}  // namespace

void FullScreen::set(bool on) {
  if (on == on_) return;
  on_ = on;
  if (on) {
    show(hints_.leave);
  } else if (shown_ == &hints_.leave) {
    shown_ = nullptr;
  }
  if (sizes_itself_) {
    cover_display(on);
  } else {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
}

void FullScreen::offer_fill() {
  if (std::exchange(fill_offered_, true) || on_) return;
  show(hints_.fill);
}

void FullScreen::show(const std::string& text) {
  if (text.empty()) return;
  shown_ = &text;
  shown_until_ms_ = SDL_GetTicks() + kHintMs;
}

const std::string& FullScreen::hint(std::uint32_t now_ms) const {
  if (shown_ == nullptr || static_cast<std::int32_t>(shown_until_ms_ - now_ms) <= 0) return kNoHint;
  return *shown_;
}

std::optional<int> FullScreen::hint_left_ms(std::uint32_t now_ms) const {
  if (hint(now_ms).empty()) return std::nullopt;
  return static_cast<int>(shown_until_ms_ - now_ms);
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
