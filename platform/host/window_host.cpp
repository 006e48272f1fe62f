#include "platform/host/window_host.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/palette.h"
#include "platform/host/window_host_keys.h"

namespace platform {
namespace {

constexpr const char* kTitle = "canal — Канал: регулювання рівня води за нижнім б'єфом";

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

std::string window_title(const Indication& indication) {
  std::string title = kTitle;
  if (indication.paused) title += " — пауза: Пробіл або → — крок, Pause — далі";
  if (!indication.notice.empty()) title += " — збережено " + indication.notice;
  if (!indication.caption.empty()) title += " — " + indication.caption;
  return title;
}

// The SDL side of the host: the window, drawn through its surface. Only the part of the picture
// that changed is scaled into the surface and pushed to the display.
class WindowHost::Window {
 public:
  // Starts SDL video and opens the window; nothing when there is no real display.
  static std::unique_ptr<Window> open(const WindowOptions& options) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    use_utf8_locale();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
    std::unique_ptr<Window> window(new Window);  // from here on its destructor quits SDL
    if (!window->create(options)) return nullptr;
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
    SDL_UpdateWindowSurfaceRects(window_, &area, 1);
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

  // The display's bytes pushed so far, for the benchmark of presenting.
  std::uint64_t bytes_pushed() const { return bytes_pushed_; }

 private:
  Window() = default;

  bool create(const WindowOptions& options) {
    if (!is_real_driver(SDL_GetCurrentVideoDriver())) return false;
    const int scale = options.scale > 0 ? options.scale : desktop_scale();
    const std::uint32_t flags =
        SDL_WINDOW_RESIZABLE |
        (options.fullscreen ? std::uint32_t{SDL_WINDOW_FULLSCREEN_DESKTOP} : 0u);
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kScreenWidth * scale, kScreenHeight * scale, flags);
    if (window_ == nullptr) return false;
    if (SDL_GetWindowSurface(window_) == nullptr) return false;
    redraw_all();  // black until the program first presents
    SDL_StartTextInput();
    return true;
  }

  static int desktop_scale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return fitting_scale(usable.w, usable.h);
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
    for (int row = 0; row < area.h; ++row) {
      const std::uint8_t* in = screen_->row((area.y - p.top + row) / s);
      auto* out = static_cast<std::uint8_t*>(surface->pixels) +
                  static_cast<std::ptrdiff_t>(area.y + row) * surface->pitch +
                  static_cast<std::ptrdiff_t>(area.x) * surface->format->BytesPerPixel;
      put_row(surface->format->BytesPerPixel, out, in, (area.x - p.left), area.w, s, colours);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    bytes_pushed_ += static_cast<std::uint64_t>(area.w) * static_cast<std::uint64_t>(area.h) *
                     static_cast<std::uint64_t>(surface->format->BytesPerPixel);
    return area;
  }

  // Writes `width` surface pixels from surface column `x0` (relative to the picture), each the
  // colour of picture pixel x / scale, in the surface's pixel size.
  static void put_row(int bytes_per_pixel, std::uint8_t* out, const std::uint8_t* in, int x0,
                      int width, int scale,
                      const std::array<std::uint32_t, kColourCount>& colours) {
    for (int i = 0; i < width; ++i) {
      const std::uint32_t pixel = colours[in[(x0 + i) / scale] & 0x0F];
      switch (bytes_per_pixel) {
        case 4:
          std::memcpy(out + i * 4, &pixel, 4);
          break;
        case 2: {
          const auto half = static_cast<std::uint16_t>(pixel);
          std::memcpy(out + i * 2, &half, 2);
          break;
        }
        default:
          std::memcpy(out + i * bytes_per_pixel, &pixel,
                      static_cast<std::size_t>(bytes_per_pixel));  // little-endian
          break;
      }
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
    bytes_pushed_ += static_cast<std::uint64_t>(surface->w) *
                     static_cast<std::uint64_t>(surface->h) *
                     static_cast<std::uint64_t>(surface->format->BytesPerPixel);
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
      if (event.repeat == 0) toggle_fullscreen();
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

  void toggle_fullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    needs_full_redraw_ = true;
    redraw_all();
  }

  SDL_Window* window_ = nullptr;
  const Framebuffer* screen_ = nullptr;  // the picture last presented
  Placement placement_;
  bool needs_full_redraw_ = true;
  bool swallow_next_text_ = false;
  std::uint64_t bytes_pushed_ = 0;
};

WindowHost::WindowHost(WindowOptions options)
    : options_(options), start_(std::chrono::steady_clock::now()) {}

WindowHost::~WindowHost() = default;

bool WindowHost::open_display() {
  if (display_ == Display::kUntried) {
    window_ = Window::open(options_);
    display_ = window_ ? Display::kOpen : Display::kUnavailable;
  }
  return display_ == Display::kOpen;
}

std::uint64_t WindowHost::clock_ms() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - start_)
                                        .count());
}

void WindowHost::present(const Framebuffer& screen, const Rect& changed) {
  if (window_) window_->present(screen, changed);
}

void WindowHost::collect(HostInput& input) {
  SDL_Event event;
  while (window_ && SDL_PollEvent(&event) != 0)
    window_->handle(event, input);
}

void WindowHost::sleep_until(std::uint64_t clock_ms) {
  const std::uint64_t now = this->clock_ms();
  if (clock_ms <= now) return;
  const auto timeout = static_cast<int>(std::min<std::uint64_t>(clock_ms - now, 1000));
  if (window_) {
    SDL_WaitEventTimeout(nullptr, timeout);
  } else {
    SDL_Delay(static_cast<std::uint32_t>(timeout));
  }
}

void WindowHost::indicate(const Indication& indication) {
  if (window_) window_->set_title(window_title(indication));
}

}  // namespace platform
