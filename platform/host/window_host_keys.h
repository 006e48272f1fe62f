#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/run/host.h"

// How the window host turns the desktop's keyboard into the program's key codes. Plain values
// in and out, so that the mapping can be tested without a display.
namespace platform {

// The modifier keys held with a pressed key.
struct KeyModifiers {
  bool ctrl = false;
  bool alt = false;
  bool num_lock = false;
};

// What the window shows when a key is pressed: some keys are the window's only then.
struct KeyContext {
  bool demonstration = false;  // a demonstration plays or is paused (Indication::scene)
  bool fullscreen = false;
};

// What one key press means to the program.
struct KeyPress {
  // The codes it delivers, together: one code, or 0 and a PC scan code. Empty when the key has
  // no code of its own; its character, if any, then arrives as typed text.
  std::vector<std::uint8_t> codes;
  // The typed text that the same press may produce is not a key of its own and is dropped.
  bool swallows_text = false;
  // Alt+Enter and F11: the window switches between full screen and a window; nothing is
  // delivered.
  bool toggles_fullscreen = false;
  // Esc in full screen during a demonstration: back to the window; nothing is delivered.
  bool leaves_fullscreen = false;
  // F9: the window hides or shows its caption band; nothing is delivered.
  bool toggles_band = false;
  // Pause, PrintScreen and Ctrl+S, and during a demonstration Page Up and Page Down (a
  // presentation clicker's keys): a request of the person, not a key of the program.
  std::optional<HostControl::Kind> control = std::nullopt;
};

// Maps a key press given by its SDL key code and scan code values. Pause asks to pause or
// resume, PrintScreen and Ctrl+S (for a desktop that keeps PrintScreen for its own tool) to save
// the screen; F11, Alt+Enter and F9 are the window's; none reaches the program. During a
// demonstration Page Up and Page Down (also the keypad's, Num Lock off) go to the previous and
// the next regulation step, so that a clicker never ends the demonstration, and in full screen
// Esc leaves full screen; elsewhere these reach the program. Ctrl+letter
// gives 1..26 and Alt+letter 0 and the letter key's PC scan code; the letter is the one the layout
// puts on the key, or, on a non-Latin layout, the one at the key's place on a US keyboard.
KeyPress map_key_press(int sdl_keycode, int sdl_scancode, KeyModifiers modifiers,
                       KeyContext context = {});

// The code page 866 codes of typed UTF-8 text; characters the code page lacks are dropped.
std::vector<std::uint8_t> map_typed_text(std::string_view utf8);

}  // namespace platform
