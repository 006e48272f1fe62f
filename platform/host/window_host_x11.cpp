/*
 * Asks Xlib about the window beneath SDL and replaces Xlib's process-wide error handlers. Each
 * entry point that takes a window first gets its X display through x11_info and does nothing, or
 * answers false, when there is none. The handlers receive no user data, so the callback, the
 * watched window and the gone flag are globals.
 */
#include "platform/host/window_host_x11.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <optional>

namespace platform::x11 {
namespace {

void (*g_on_connection_lost)() = nullptr;
Window g_watched_window = 0;
bool g_window_gone = false;

int protocol_error(Display*, XErrorEvent* error) {
  const bool about_window = error->error_code == BadWindow || error->error_code == BadDrawable;
  // Only an error naming the watched window sets the flag. Xlib ignores the value returned here.
  if (about_window && error->resourceid == g_watched_window) g_window_gone = true;
  return 0;
}

// Xlib ends the process when this returns, so it never does.
int connection_lost(Display*) {
  if (g_on_connection_lost != nullptr) g_on_connection_lost();
  // Leaves without running atexit handlers or static destructors.
  std::_Exit(1);
}

// What SDL knows of `window` on X: its display and its X window. Nothing when it is not on X.
std::optional<SDL_SysWMinfo> x11_info(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL checks this version to learn the struct's layout, so it must be filled in before the call.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  return info;
}

Display* display_of(SDL_Window* window) {
  const auto info = x11_info(window);
  return info ? info->info.x11.display : nullptr;
}

}  // namespace

bool lacks_window_manager(SDL_Window* window) {
  Display* display = display_of(window);
  if (display == nullptr) return false;
  // True means the atom is looked up but not created, so None is a real answer.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return true;  // no window manager has ever named itself on this display
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* value = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &after, &value);
  if (value != nullptr) XFree(value);
  // A missing property still returns Success, with type None; hence the checks of type and count.
  return status != Success || type != XA_WINDOW || count == 0;
}

bool paint_exposed_black(SDL_Window* window) {
  const auto info = x11_info(window);
  if (!info) return false;
  Display* display = info->info.x11.display;
  XSetWindowBackground(display, info->info.x11.window, BlackPixel(display, DefaultScreen(display)));
  return true;
}

void call_when_connection_lost(SDL_Window* window, void (*lost)()) {
  if (display_of(window) == nullptr) return;
  g_on_connection_lost = lost;
  XSetIOErrorHandler(connection_lost);
}

void watch_for_window_gone(SDL_Window* window) {
  const auto info = x11_info(window);
  if (!info) return;
  g_watched_window = info->info.x11.window;
  // Cleared before the handler is installed, so an earlier window's end is not taken for this
  // one's.
  g_window_gone = false;
  XSetErrorHandler(protocol_error);
}

bool window_gone() {
  return g_window_gone;
}

}  // namespace platform::x11
