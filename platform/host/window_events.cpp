#include "platform/host/window_events.h"

#include <array>
#include <utility>

#include "platform/host/window_host_keys.h"

namespace platform {
namespace {

// A press this soon after the window gained focus is the click that gave it focus: window
// managers give focus on the press and then hand the press on, and SDL may say the focus
// before or after the press.
constexpr std::uint32_t kFocusClickMs = 250;

KeyModifiers modifiers_of(std::uint16_t mod) {
  return {.ctrl = (mod & KMOD_CTRL) != 0,
          .alt = (mod & KMOD_ALT) != 0,
          .num_lock = (mod & KMOD_NUM) != 0};
}

}  // namespace

// SDL_PollEvent stops at a mark it leaves behind the events of its last look, so an event
// that came since would wait for the next call; peeking takes every event there is.
void WindowEvents::handle_queued(const PictureFit& fit, bool fullscreen, HostInput& input,
                                 WindowRequests& requests) {
  SDL_PumpEvents();
  std::array<SDL_Event, 16> events;
  int count = 0;
  while ((count = SDL_PeepEvents(events.data(), static_cast<int>(events.size()), SDL_GETEVENT,
                                 SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
    for (int i = 0; i < count; ++i)
      handle(events[static_cast<std::size_t>(i)], fit, fullscreen, input, requests);
  }
}

void WindowEvents::handle(const SDL_Event& event, const PictureFit& fit, bool fullscreen,
                          HostInput& input, WindowRequests& requests) {
  switch (event.type) {
    case SDL_QUIT:
      input.control(HostControl::Kind::kEnd);
      break;
    case SDL_WINDOWEVENT:
      handle_window_event(event.window, input, requests);
      break;
    case SDL_KEYDOWN:
      handle_key_down(event.key, fullscreen, input, requests);
      break;
    case SDL_TEXTINPUT:
      handle_text(event.text.text, input);
      break;
    case SDL_MOUSEBUTTONDOWN:
      handle_click(event.button, fit, input);
      break;
    case SDL_MOUSEWHEEL:
      handle_wheel(event.wheel, input);
      break;
    default:
      break;
  }
}

// The window's first exposure, a new size and any later exposure: the whole window is drawn
// again, once for all that came together.
void WindowEvents::handle_window_event(const SDL_WindowEvent& event, HostInput& input,
                                       WindowRequests& requests) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      input.control(HostControl::Kind::kEnd);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      requests.exposed = true;
      requests.redraw = true;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      requests.resized = true;
      requests.redraw = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focused_ = true;
      ever_focused_ = true;
      focus_gained_ms_ = event.timestamp;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused_ = false;
      break;
    default:
      break;
  }
}

void WindowEvents::handle_key_down(const SDL_KeyboardEvent& event, bool fullscreen,
                                   HostInput& input, WindowRequests& requests) {
  const KeyPress press =
      map_key_press(event.keysym.sym, event.keysym.scancode, modifiers_of(event.keysym.mod),
                    {.demonstration = demonstration_, .fullscreen = fullscreen});
  // Typed text follows the key press that made it, so each press decides about the next text.
  swallow_next_text_ = press.swallows_text;
  const bool first = event.repeat == 0;
  if (press.toggles_fullscreen || press.leaves_fullscreen || press.toggles_band) {
    if (!first) return;
    requests.fullscreen_toggles += press.toggles_fullscreen ? 1 : 0;
    requests.leave_fullscreen |= press.leaves_fullscreen;
    requests.band_toggles += press.toggles_band ? 1 : 0;
    return;
  }
  if (press.control) {
    if (first) input.control(*press.control);
    return;
  }
  for (const std::uint8_t code : press.codes)
    input.key(code);
}

void WindowEvents::handle_text(const char* text, HostInput& input) {
  if (std::exchange(swallow_next_text_, false)) return;
  for (const std::uint8_t code : map_typed_text(text))
    input.key(code);
}

// During a demonstration a left click on the picture pauses and resumes, as in a video player;
// the letterbox and the band take no clicks, nor does the click that gave the window focus.
void WindowEvents::handle_click(const SDL_MouseButtonEvent& event, const PictureFit& fit,
                                HostInput& input) const {
  if (event.button != SDL_BUTTON_LEFT || !demonstration_) return;
  // Where nothing gives focus (no window manager) every click counts.
  const bool focusing = !focused_ || event.timestamp - focus_gained_ms_ < kFocusClickMs;
  if (ever_focused_ && focusing) return;
  const SurfaceRect& p = fit.picture;
  const bool on_picture = event.x >= p.left && event.x < p.left + p.width && event.y >= p.top &&
                          event.y < p.top + p.height;
  if (on_picture) input.control(HostControl::Kind::kPause);
}

// Up steps back, down steps on: through the picture while paused; nothing while it plays.
void WindowEvents::handle_wheel(const SDL_MouseWheelEvent& event, HostInput& input) const {
  const int up = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
  if (up > 0) input.control(HostControl::Kind::kStepBack);
  if (up < 0) input.control(HostControl::Kind::kStep);
}

}  // namespace platform
