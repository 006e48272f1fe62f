#include "platform/host/window_host.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/palette.h"
#include "platform/host/window_host_keys.h"
#include "platform/host/window_host_x11.h"

namespace platform {
namespace {

constexpr const char* kTitle = "canal — Канал: регулювання рівня води за нижнім б'єфом";

// The host whose window is open: the X connection's loss reaches it through a plain function.
WindowHost* g_open_host = nullptr;

// SDL's stand-in drivers that draw nowhere a person can see.
bool is_real_driver(const char* driver) {
  return driver != nullptr && std::strcmp(driver, "offscreen") != 0 &&
         std::strcmp(driver, "dummy") != 0;
}

KeyModifiers modifiers_of(std::uint16_t mod) {
  return {.ctrl = (mod & KMOD_CTRL) != 0,
          .alt = (mod & KMOD_ALT) != 0,
          .num_lock = (mod & KMOD_NUM) != 0};
}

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

// The largest whole factor that fits the desktop's usable area, or nothing when SDL cannot say.
std::optional<int> desktop_scale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return std::nullopt;
  return fitting_scale(usable.w, usable.h);
}

// The scale asked for, cut down to what fits the desktop (saying so), or what fits.
int window_scale(int requested, std::ostream& notes) {
  const std::optional<int> fits = desktop_scale();
  if (requested <= 0) return fits.value_or(1);
  if (fits && requested > *fits) {
    notes << "canal: --scale " << requested << " does not fit the desktop; using " << *fits << '\n';
    return *fits;
  }
  return requested;
}

// Where the 640 x 480 picture lies in a surface: a whole factor, centred, black around it.
struct Placement {
  int scale = 1;
  int left = 0;
  int top = 0;
};

Placement place_in(int width, int height) {
  Placement p;
  p.scale = fitting_scale(width, height);
  p.left = std::max(0, (width - kScreenWidth * p.scale) / 2);
  p.top = std::max(0, (height - kScreenHeight * p.scale) / 2);
  return p;
}

}  // namespace

int fitting_scale(int width, int height) {
  return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

// What the run is doing comes first, so that a title bar too narrow for all of it still shows
// that; the program's name closes the title.
std::string window_title(const Indication& indication) {
  std::string title;
  if (indication.paused) title += "пауза: Пробіл або → — крок, Pause — далі — ";
  if (!indication.notice.empty()) {
    title +=
        (indication.notice_failed ? "не збережено " : "збережено ") + indication.notice + " — ";
  }
  if (!indication.caption.empty()) title += indication.caption + " — ";
  return title + kTitle;
}

// The SDL side of the host: the window, drawn through its surface. Only the part of the picture
// that changed is scaled into the surface and pushed to the display.
class WindowHost::Window {
 public:
  // Starts SDL video and opens the window; nothing when there is no real display.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::ostream& notes) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL would otherwise back the window surface with an OpenGL texture and draw the whole
    // window again for every update, the changed rectangle or not (on Mesa's software GL,
    // some 1.5% of a core at scale 3 while a pass plays). The plain X framebuffer sends just
    // the rectangle.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    prefer_x11_outside_wayland();
    use_utf8_locale();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
    std::unique_ptr<Window> window(new Window);  // from here on its destructor quits SDL
    if (!window->create(options, notes)) return nullptr;
    return window;
  }

  ~Window() {
    if (window_ != nullptr) {
      SDL_StopTextInput();
      SDL_DestroyWindow(window_);
    }
    SDL_Quit();
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void present(const Framebuffer& screen, const Rect& changed) {
    screen_ = &screen;
    if (needs_full_redraw_) {
      redraw_all();
      return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    const Placement p = place_in(surface->w, surface->h);
    if (p.scale != placement_.scale || p.left != placement_.left || p.top != placement_.top) {
      redraw_all();
      return;
    }
    SDL_Rect area = draw(surface, changed);
    if (area.w <= 0 || area.h <= 0) return;
    SDL_UpdateWindowSurfaceRects(window_, &area, 1);
    count_update(surface, area.w, area.h);
  }

  // Handles one event; keys and requests go into `input`.
  void handle(const SDL_Event& event, HostInput& input) {
    switch (event.type) {
      case SDL_QUIT:
        input.control(HostControl::Kind::kEnd);
        break;
      case SDL_WINDOWEVENT:
        handle_window_event(event.window, input);
        break;
      case SDL_KEYDOWN:
        handle_key_down(event.key, input);
        break;
      case SDL_TEXTINPUT:
        handle_text(event.text.text, input);
        break;
      default:
        break;
    }
  }

  void set_title(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

  void on_connection_lost(void (*lost)()) { x11::call_when_connection_lost(window_, lost); }

  // What has gone to the display so far: the pixels' bytes, and the updates that carried them.
  struct Pushed {
    std::uint64_t bytes = 0;
    std::uint64_t updates = 0;
    std::uint64_t full_redraws = 0;
  };
  const Pushed& pushed() const { return pushed_; }

 private:
  Window() = default;

  // The window is made hidden, so that a window manager can take it full screen before it is
  // shown; without one, the window covers the display itself once it is shown.
  bool create(const WindowOptions& options, std::ostream& notes) {
    if (!is_real_driver(SDL_GetCurrentVideoDriver())) return false;
    const int scale = window_scale(options.scale, notes);
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kScreenWidth * scale, kScreenHeight * scale,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) return false;
    sizes_itself_ = x11::lacks_window_manager(window_);
    if (options.fullscreen && !sizes_itself_) set_fullscreen(true);
    SDL_ShowWindow(window_);
    if (options.fullscreen && sizes_itself_) set_fullscreen(true);
    if (SDL_GetWindowSurface(window_) == nullptr) return false;
    redraw_all();  // black until the program first presents
    SDL_StartTextInput();
    return true;
  }

  // Scales `changed` of the picture into the surface; returns the surface's rectangle drawn.
  SDL_Rect draw(SDL_Surface* surface, const Rect& changed) {
    const Placement p = placement_;
    const int s = p.scale;
    SDL_Rect area{p.left + changed.left * s, p.top + changed.top * s, changed.width() * s,
                  changed.height() * s};
    area.w = std::min(area.w, surface->w - area.x);
    area.h = std::min(area.h, surface->h - area.y);
    if (area.w <= 0 || area.h <= 0 || screen_ == nullptr) return {0, 0, 0, 0};
    std::array<std::uint32_t, kColourCount> colours{};
    for (int i = 0; i < kColourCount; ++i) {
      const Rgb c = rgb_of(static_cast<std::uint8_t>(i));
      colours[static_cast<std::size_t>(i)] = SDL_MapRGB(surface->format, c.r, c.g, c.b);
    }
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const int bytes_per_pixel = surface->format->BytesPerPixel;
    const auto row_bytes =
        static_cast<std::size_t>(area.w) * static_cast<std::size_t>(bytes_per_pixel);
    const std::uint8_t* scaled_row = nullptr;
    for (int row = 0; row < area.h; ++row) {
      auto* out = static_cast<std::uint8_t*>(surface->pixels) +
                  static_cast<std::ptrdiff_t>(area.y + row) * surface->pitch +
                  static_cast<std::ptrdiff_t>(area.x) * bytes_per_pixel;
      if (row % s != 0) {
        std::memcpy(out, scaled_row, row_bytes);  // the same picture row once more
        continue;
      }
      const std::uint8_t* in = screen_->row(changed.top + row / s) + changed.left;
      put_row(bytes_per_pixel, out, in, area.w, s, colours);
      scaled_row = out;
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return area;
  }

  // Writes `width` surface pixels in the surface's pixel size: each pixel of `in` `scale` times.
  static void put_row(int bytes_per_pixel, std::uint8_t* out, const std::uint8_t* in, int width,
                      int scale, const std::array<std::uint32_t, kColourCount>& colours) {
    if (bytes_per_pixel == 4) {
      put_row_32(out, in, width, scale, colours);
      return;
    }
    for (int i = 0; i < width; ++i) {
      const std::uint32_t pixel = colours[in[i / scale] & 0x0F];
      if (bytes_per_pixel == 2) {
        const auto half = static_cast<std::uint16_t>(pixel);
        std::memcpy(out + i * 2, &half, 2);
      } else {
        std::memcpy(out + i * bytes_per_pixel, &pixel,
                    static_cast<std::size_t>(bytes_per_pixel));  // little-endian
      }
    }
  }

  // The common surface, 32 bits a pixel: one colour look-up for every picture pixel.
  static void put_row_32(std::uint8_t* out, const std::uint8_t* in, int width, int scale,
                         const std::array<std::uint32_t, kColourCount>& colours) {
    for (int x = 0, i = 0; i < width; ++x) {
      const std::uint32_t pixel = colours[in[x] & 0x0F];
      for (int k = 0; k < scale && i < width; ++k, ++i)
        std::memcpy(out + static_cast<std::ptrdiff_t>(i) * 4, &pixel, 4);
    }
  }

  // Black all over, then the whole picture at the placement that fits the surface as it is.
  void redraw_all() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    needs_full_redraw_ = false;
    placement_ = place_in(surface->w, surface->h);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (screen_ != nullptr) draw(surface, Rect::whole_screen());
    SDL_UpdateWindowSurface(window_);
    count_update(surface, surface->w, surface->h);
    ++pushed_.full_redraws;
  }

  void count_update(const SDL_Surface* surface, int width, int height) {
    pushed_.bytes += static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
                     static_cast<std::uint64_t>(surface->format->BytesPerPixel);
    ++pushed_.updates;
  }

  void handle_window_event(const SDL_WindowEvent& event, HostInput& input) {
    switch (event.event) {
      case SDL_WINDOWEVENT_CLOSE:
        input.control(HostControl::Kind::kEnd);
        break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESIZED:
        redraw_all();  // the surface may be new; it is drawn again from the last picture
        break;
      default:
        break;
    }
  }

  void handle_key_down(const SDL_KeyboardEvent& event, HostInput& input) {
    const KeyPress press =
        map_key_press(event.keysym.sym, event.keysym.scancode, modifiers_of(event.keysym.mod));
    // Typed text follows the key press that made it, so each press decides about the next text.
    swallow_next_text_ = press.swallows_text;
    if (press.toggles_fullscreen) {
      if (event.repeat == 0) set_fullscreen(!fullscreen_);
      return;
    }
    if (press.control) {
      if (event.repeat == 0) input.control(*press.control);
      return;
    }
    for (const std::uint8_t code : press.codes)
      input.key(code);
  }

  void handle_text(const char* text, HostInput& input) {
    if (std::exchange(swallow_next_text_, false)) return;
    for (const std::uint8_t code : map_typed_text(text))
      input.key(code);
  }

  // The window's size event redraws it; the next present does, should none come.
  void set_fullscreen(bool on) {
    if (on == fullscreen_) return;
    fullscreen_ = on;
    needs_full_redraw_ = true;
    if (sizes_itself_) {
      cover_display(on);
    } else {
      SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
  }

  // Full screen where no window manager does it: the window covers its display, above the
  // others, and goes back to where it was after.
  void cover_display(bool on) {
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

  SDL_Window* window_ = nullptr;
  const Framebuffer* screen_ = nullptr;  // the picture last presented
  Placement placement_;
  bool needs_full_redraw_ = true;
  bool swallow_next_text_ = false;
  bool fullscreen_ = false;
  bool sizes_itself_ = false;  // no window manager: full screen is the window's own size
  SDL_Rect windowed_{};        // where the window was before it covered the display
  Pushed pushed_;
};

WindowHost::WindowHost(WindowOptions options)
    : options_(options), start_(std::chrono::steady_clock::now()) {}

WindowHost::~WindowHost() {
  if (g_open_host == this) g_open_host = nullptr;
  if (window_ && std::getenv("CANAL_DISPLAY_STATS") != nullptr) print_stats();
}

bool WindowHost::open_display() {
  if (display_ == Display::kUntried) {
    window_ = Window::open(options_, notes());
    display_ = window_ ? Display::kOpen : Display::kUnavailable;
    if (window_) {
      g_open_host = this;
      window_->on_connection_lost(lose_display);
    }
  }
  return display_ == Display::kOpen;
}

void WindowHost::lose_display() {
  WindowHost* host = g_open_host;
  if (host != nullptr) {
    host->display_ = Display::kLost;  // from here on nothing goes to the display
    if (host->options_.on_display_lost) host->options_.on_display_lost();
  }
  std::ostream& notes = host != nullptr ? host->notes() : std::cerr;
  notes << "canal: lost the display\n";
  notes.flush();
  std::fflush(nullptr);
  std::_Exit(1);
}

std::ostream& WindowHost::notes() const {
  return options_.notes != nullptr ? *options_.notes : std::cerr;
}

void WindowHost::print_stats() const {
  const Window::Pushed& pushed = window_->pushed();
  notes() << "canal: pushed " << pushed.bytes << " bytes to the display in " << pushed.updates
          << " updates (" << pushed.full_redraws << " whole), woke " << wakes_ << " times in "
          << std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::steady_clock::now() - start_)
                 .count()
          << " ms\n";
}

std::uint64_t WindowHost::clock_ms() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - start_)
                                        .count());
}

void WindowHost::present(const Framebuffer& screen, const Rect& changed) {
  if (display_ == Display::kOpen) window_->present(screen, changed);
}

void WindowHost::collect(HostInput& input) {
  SDL_Event event;
  while (display_ == Display::kOpen && SDL_PollEvent(&event) != 0)
    window_->handle(event, input);
}

void WindowHost::sleep_until(std::uint64_t clock_ms) {
  const std::uint64_t now = this->clock_ms();
  if (clock_ms <= now) return;
  const auto timeout = static_cast<int>(std::min<std::uint64_t>(clock_ms - now, 1000));
  ++wakes_;
  if (display_ == Display::kOpen) {
    SDL_WaitEventTimeout(nullptr, timeout);
  } else {
    SDL_Delay(static_cast<std::uint32_t>(timeout));
  }
}

void WindowHost::indicate(const Indication& indication) {
  if (display_ == Display::kOpen) window_->set_title(window_title(indication));
}

}  // namespace platform
