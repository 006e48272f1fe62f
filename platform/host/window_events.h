#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

#include "platform/core/picture_fit.h"
#include "platform/run/host.h"

// How the window's events become the program's keys and the person's requests, on SDL: built
// into the window module.
namespace platform {

// What the window itself has to do after the events handled.
struct WindowRequests {
  bool redraw = false;            // drawn whole again: resized, or exposed
  bool exposed = false;           // the display has shown the window (and painted it black)
  bool resized = false;           // the window has a new size
  int fullscreen_toggles = 0;     // F11, Alt+Enter: each switches
  bool leave_fullscreen = false;  // Esc in full screen during a demonstration, after them
  int band_toggles = 0;           // F9: each hides or shows the band
};

// Turns SDL events into keys of the program, requests of the person and WindowRequests. The
// click that gives the window focus is only that: it neither pauses nor resumes. The wheel
// steps back (up) and on (down) while paused.
class WindowEvents {
 public:
  // Whether a demonstration is shown: the clicker keys, clicks and Esc in full screen are the
  // window's only then.
  void set_demonstration(bool on) { demonstration_ = on; }

  // Handles one event; `fit` is where the picture is drawn, `fullscreen` whether it is.
  void handle(const SDL_Event& event, const PictureFit& fit, bool fullscreen, HostInput& input,
              WindowRequests& requests);
  // Handles every event SDL has queued, as handle() does.
  void handle_queued(const PictureFit& fit, bool fullscreen, HostInput& input,
                     WindowRequests& requests);

 private:
  void handle_window_event(const SDL_WindowEvent& event, HostInput& input,
                           WindowRequests& requests);
  void handle_key_down(const SDL_KeyboardEvent& event, bool fullscreen, HostInput& input,
                       WindowRequests& requests);
  void handle_text(const char* text, HostInput& input);
  void handle_click(const SDL_MouseButtonEvent& event, const PictureFit& fit,
                    HostInput& input) const;
  void handle_wheel(const SDL_MouseWheelEvent& event, HostInput& input) const;

  bool demonstration_ = false;
  bool swallow_next_text_ = false;
  bool focused_ = false;
  bool ever_focused_ = false;          // something gives the window focus: a window manager
  std::uint32_t focus_gained_ms_ = 0;  // SDL's ticks when the window last gained focus
};

}  // namespace platform
