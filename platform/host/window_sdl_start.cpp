#include "platform/host/window_sdl_start.h"

#include <SDL2/SDL.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {
namespace {

// Xlib sets the window's UTF-8 name (_NET_WM_NAME) only under a UTF-8 locale; a desktop started
// with the C locale would show the title's bytes as Latin-1.
void use_utf8_locale() {
  const char* ctype = std::setlocale(LC_CTYPE, "");
  const std::string name = ctype != nullptr ? ctype : "";
  if (name.find("UTF-8") == std::string::npos && name.find("utf8") == std::string::npos) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
}

// Outside a Wayland session SDL would try its Wayland driver after X all the same, and that
// driver complains on stderr about XDG_RUNTIME_DIR; a driver the person has chosen stays chosen.
void prefer_x11_outside_wayland() {
  if (std::getenv("SDL_VIDEODRIVER") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
}

}  // namespace

bool start_sdl_video() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // SDL would otherwise back the window surface with an OpenGL texture and draw the whole
  // window again for every update, the changed rectangles or not (on Mesa's software GL,
  // some 1.5% of a core at scale 3 while a pass plays). The plain X framebuffer sends just
  // the rectangles.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  prefer_x11_outside_wayland();
  use_utf8_locale();
  return SDL_Init(SDL_INIT_VIDEO) == 0;
}

bool is_real_driver(const char* driver) {
  return driver != nullptr && std::strcmp(driver, "offscreen") != 0 &&
         std::strcmp(driver, "dummy") != 0;
}

}  // namespace platform
