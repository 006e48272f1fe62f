#pragma once

// Starting SDL's video for a window of the window module: one run's window or a comparison's.
namespace platform {

// Sets the hints every window of the module wants and starts SDL video; false when SDL cannot.
// Whoever gets true calls SDL_Quit in the end.
bool start_sdl_video();

// False for SDL's stand-in drivers that draw nowhere a person can see (and for none at all).
bool is_real_driver(const char* driver);

}  // namespace platform
