#pragma once

struct SDL_Window;

// What the window host needs to know of the X display beneath SDL. Kept apart because Xlib's
// headers define names (None, Bool, Status) that clash with everything else.
namespace platform::x11 {

// True when `window` is on an X display where no window manager runs (one that keeps the
// desktop conventions would have set _NET_SUPPORTING_WM_CHECK on the root window): nobody
// there acts on SDL's request for full screen, so the host sizes the window itself.
// False on any other display.
bool lacks_window_manager(SDL_Window* window);

// Makes the X server paint what of `window` is newly exposed black before telling the program,
// so that the program need not push the black around its picture. True when it did: `window` is
// on an X display.
bool paint_exposed_black(SDL_Window* window);

// From now on `lost` is called, from inside Xlib, when the connection to the X display of
// `window` breaks (the server gone, the client killed). It must not return into Xlib; if it
// does, the process ends with status 1. Nothing happens on a display that is not X.
void call_when_connection_lost(SDL_Window* window, void (*lost)());

// From now on a protocol error about `window` (another client has destroyed it, for one) is
// taken as the window closed: window_gone() says so from then on. Other protocol errors are
// passed over, as they concern requests SDL made on its own and the run can go on without.
// Xlib's own handler would end the process at once, every output lost.
void watch_for_window_gone(SDL_Window* window);
bool window_gone();

}  // namespace platform::x11
