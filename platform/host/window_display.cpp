// The window of the window host, on SDL: built into the module canal-window.so, which the
// program opens only when a run asks for a window.
#include "platform/host/window_display.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/palette.h"
#include "platform/host/window_host_keys.h"
#include "platform/host/window_host_x11.h"

namespace platform {
namespace {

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

// The desktop's usable area, or nothing when SDL cannot say.
std::optional<SDL_Rect> desktop_area() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return std::nullopt;
  return usable;
}

// The window's first size: the picture at the scale asked for, cut down to what fits the desktop
// (saying so), or at what fits; with the band, that much taller, its text as large as the
// desktop leaves room for.
SDL_Rect window_size(int requested, bool band, std::ostream& notes) {
  const std::optional<SDL_Rect> desktop = desktop_area();
  const WholeScale fits = desktop ? whole_scale_for(desktop->w, desktop->h, band) : WholeScale{};
  int scale = requested > 0 ? requested : fits.scale;
  if (desktop && requested > fits.scale) {
    notes << "canal: --scale " << requested << " does not fit the desktop; using " << fits.scale
          << '\n';
    scale = fits.scale;
  }
  int band_height = 0;
  if (band) {
    int text = scale;
    while (text > 1 && desktop && kScreenHeight * scale + caption_band_height(text) > desktop->h)
      --text;
    band_height = caption_band_height(text);
  }
  return {0, 0, kScreenWidth * scale, kScreenHeight * scale + band_height};
}

// Whether a surface takes 0x00RRGGBB pixels as they are (X's usual 24-bit visual); others,
// with an alpha channel among them, are mapped pixel by pixel.
bool takes_rgb_as_is(const SDL_Surface* surface) {
  return surface->format->format == SDL_PIXELFORMAT_RGB888;
}

SDL_Rect sdl_rect(const SurfaceRect& r) {
  return {r.left, r.top, r.width, r.height};
}

// Pushes an SDL event whenever `wake_fd` turns readable, so that an end signal wakes the
// window's wait for events, which waits on the display's connection alone.
class SignalWaker {
 public:
  SignalWaker(int wake_fd, std::uint32_t event_type) : wake_fd_(wake_fd) {
    if (wake_fd_ < 0 || ::pipe2(stop_, O_CLOEXEC) != 0) return;
    thread_ = std::thread([this, event_type] { watch(event_type); });
  }
  ~SignalWaker() {
    if (!thread_.joinable()) return;
    const char stop = 0;
    while (::write(stop_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
    ::close(stop_[0]);
    ::close(stop_[1]);
  }
  SignalWaker(const SignalWaker&) = delete;
  SignalWaker& operator=(const SignalWaker&) = delete;

 private:
  void watch(std::uint32_t event_type) {
    while (true) {
      std::array<pollfd, 2> fds{{{wake_fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}}};
      if (::poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      if (fds[0].revents & (POLLERR | POLLNVAL)) return;
      char drained[64];
      while (::read(wake_fd_, drained, sizeof drained) > 0) {
      }
      SDL_Event event{};
      event.type = event_type;
      SDL_PushEvent(&event);
    }
  }

  int wake_fd_;
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

class SdlWindow : public WindowDisplay {
 public:
  // Starts SDL video and opens the window; nothing when there is no real display.
  static std::unique_ptr<SdlWindow> open(const WindowDisplayOptions& options) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL would otherwise back the window surface with an OpenGL texture and draw the whole
    // window again for every update, the changed rectangles or not (on Mesa's software GL,
    // some 1.5% of a core at scale 3 while a pass plays). The plain X framebuffer sends just
    // the rectangles.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    prefer_x11_outside_wayland();
    use_utf8_locale();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
    std::unique_ptr<SdlWindow> window(new SdlWindow);  // from here on its destructor quits SDL
    if (!window->create(options)) return nullptr;
    return window;
  }

  ~SdlWindow() override {
    waker_.reset();
    if (window_ != nullptr) {
      SDL_StopTextInput();
      SDL_DestroyWindow(window_);
    }
    SDL_Quit();
  }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  void present(const Framebuffer& screen, const Region& changed) override {
    screen_ = &screen;
    if (needs_full_redraw_) {
      redraw_all();
      return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    if (fit_for(surface) != fit_) {
      redraw_all();
      return;
    }
    std::vector<SDL_Rect> areas;
    for (const Rect& part : changed.rects()) {
      const SDL_Rect area = draw(surface, part);
      if (area.w > 0 && area.h > 0) areas.push_back(area);
    }
    if (areas.empty()) return;
    SDL_UpdateWindowSurfaceRects(window_, areas.data(), static_cast<int>(areas.size()));
    ++pushed_.pictures;
    for (const SDL_Rect& area : areas)
      pushed_.bytes += bytes_of(surface, area.w, area.h);
    pushed_.rectangles += areas.size();
    const double scale = static_cast<double>(fit_.picture.width) / kScreenWidth;
    pushed_.changed_bytes += static_cast<std::uint64_t>(
        static_cast<double>(bytes_of(surface, 1, 1) * changed.pixels()) * scale * scale);
  }

  // SDL_PollEvent stops at a mark it leaves behind the events of its last look, so an event
  // that came since would wait for the next call; peeking takes every event there is.
  void collect(HostInput& input) override {
    SDL_PumpEvents();
    std::array<SDL_Event, 16> events;
    int count = 0;
    while ((count = SDL_PeepEvents(events.data(), static_cast<int>(events.size()), SDL_GETEVENT,
                                   SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
      for (int i = 0; i < count; ++i)
        handle(events[static_cast<std::size_t>(i)], input);
    }
    if (needs_full_redraw_ && exposed_ && screen_ != nullptr) redraw_all();
  }

  void wait(std::optional<int> timeout_ms) override {
    SDL_WaitEventTimeout(nullptr, timeout_ms.value_or(-1));
  }

  void set_title(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }

  // Only the part of the band whose pixels the new text changes goes to the display.
  void set_band(const BandText& text) override {
    if (text == band_text_) return;
    band_text_ = text;
    if (needs_full_redraw_ || !exposed_ || fit_.band.empty()) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || fit_for(surface) != fit_) return;
    std::vector<std::uint32_t> before = std::move(band_pixels_);
    render_band();
    const SDL_Rect changed = band_change(before);
    if (changed.w <= 0) return;
    put_band(surface, changed);
    SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
    ++pushed_.rectangles;
    pushed_.bytes += bytes_of(surface, changed.w, changed.h);
    pushed_.band_bytes += bytes_of(surface, changed.w, changed.h);
  }

  const Pushed& pushed() const override { return pushed_; }

 private:
  SdlWindow() = default;

  // The window is made hidden, so that a window manager can take it full screen before it is
  // shown; without one, the window covers the display itself once it is shown.
  bool create(const WindowDisplayOptions& options) {
    if (!is_real_driver(SDL_GetCurrentVideoDriver())) return false;
    filter_ = options.filter;
    band_font_ = options.band_font;
    band_on_ = options.band && band_font_ != nullptr;
    const SDL_Rect size = window_size(options.scale, band_on_, *options.notes);
    window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                               size.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) return false;
    sizes_itself_ = x11::lacks_window_manager(window_);
    // X tells when the window has become visible; what was drawn before that may be lost, so the
    // first picture waits for it. X paints what it exposes black, so that the black of the
    // picture and around it need not be sent. Other displays show what is drawn at once.
    black_around_ = x11::paint_exposed_black(window_);
    exposed_ = !black_around_;
    if (options.fullscreen) set_fullscreen(true);
    SDL_ShowWindow(window_);
    if (SDL_GetWindowSurface(window_) == nullptr) return false;
    if (options.on_connection_lost != nullptr) {
      x11::call_when_connection_lost(window_, options.on_connection_lost);
    }
    const std::uint32_t wake_event = SDL_RegisterEvents(1);
    if (wake_event != static_cast<std::uint32_t>(-1)) {
      waker_ = std::make_unique<SignalWaker>(options.wake_fd, wake_event);
    }
    SDL_StartTextInput();
    return true;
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
      case SDL_MOUSEBUTTONDOWN:
        handle_click(event.button, input);
        break;
      case SDL_MOUSEWHEEL:
        // Either way a step: the wheel goes on through the picture while paused, and does
        // nothing while it plays.
        if (event.wheel.y != 0) input.control(HostControl::Kind::kStep);
        break;
      default:
        break;
    }
  }

  // A left click on the picture pauses and resumes, as in a video player; the letterbox and the
  // band take no clicks.
  void handle_click(const SDL_MouseButtonEvent& event, HostInput& input) const {
    const SurfaceRect& p = fit_.picture;
    const bool on_picture = event.x >= p.left && event.x < p.left + p.width && event.y >= p.top &&
                            event.y < p.top + p.height;
    if (event.button == SDL_BUTTON_LEFT && on_picture) input.control(HostControl::Kind::kPause);
  }

  PictureFit fit_for(const SDL_Surface* surface) const {
    return fit_picture(surface->w, surface->h, filter_, band_on_);
  }

  // Runs `write(out, pitch)` for `area` of the surface with 0x00RRGGBB pixels: into the surface
  // itself where it takes them, else into a buffer mapped to its format after.
  template <typename Write>
  void write_rgb(SDL_Surface* surface, const SDL_Rect& area, Write write) {
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const int bytes_per_pixel = surface->format->BytesPerPixel;
    auto* first = static_cast<std::uint8_t*>(surface->pixels) +
                  static_cast<std::ptrdiff_t>(area.y) * surface->pitch +
                  static_cast<std::ptrdiff_t>(area.x) * bytes_per_pixel;
    if (takes_rgb_as_is(surface)) {
      write(reinterpret_cast<std::uint32_t*>(first), surface->pitch / 4);
    } else {
      rgb_buffer_.resize(static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h));
      write(rgb_buffer_.data(), static_cast<std::ptrdiff_t>(area.w));
      for (int y = 0; y < area.h; ++y) {
        for (int x = 0; x < area.w; ++x) {
          const std::uint32_t rgb = rgb_buffer_[static_cast<std::size_t>(y * area.w + x)];
          const std::uint32_t pixel =
              SDL_MapRGB(surface->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
          std::memcpy(first + static_cast<std::ptrdiff_t>(y) * surface->pitch + x * bytes_per_pixel,
                      &pixel, static_cast<std::size_t>(bytes_per_pixel));  // little-endian
        }
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  }

  // Scales `changed` of the picture into the surface; returns the surface's rectangle drawn.
  SDL_Rect draw(SDL_Surface* surface, const Rect& changed) {
    if (screen_ == nullptr) return {0, 0, 0, 0};
    return fit_.smooth ? draw_smooth(surface, changed) : draw_whole_factor(surface, changed);
  }

  // Sharp-bilinear: the part of the picture that the change reaches.
  SDL_Rect draw_smooth(SDL_Surface* surface, const Rect& changed) {
    const SurfaceRect reach = scaler_->reach(changed);
    if (reach.empty()) return {0, 0, 0, 0};
    const SDL_Rect area{fit_.picture.left + reach.left, fit_.picture.top + reach.top, reach.width,
                        reach.height};
    write_rgb(surface, area, [&](std::uint32_t* out, std::ptrdiff_t pitch) {
      scaler_->scale(*screen_, reach, out, pitch);
    });
    return area;
  }

  SDL_Rect draw_whole_factor(SDL_Surface* surface, const Rect& changed) {
    const int s = fit_.picture.width / kScreenWidth;
    SDL_Rect area{fit_.picture.left + changed.left * s, fit_.picture.top + changed.top * s,
                  changed.width() * s, changed.height() * s};
    area.w = std::min(area.w, surface->w - area.x);
    area.h = std::min(area.h, surface->h - area.y);
    if (area.w <= 0 || area.h <= 0) return {0, 0, 0, 0};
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

  // The band's pixels for its text, kept to find what the next text changes.
  void render_band() {
    const SurfaceRect& band = fit_.band;
    band_pixels_.resize(static_cast<std::size_t>(band.width) *
                        static_cast<std::size_t>(band.height));
    platform::draw_band(band_text_, *band_font_, fit_.text_scale, band.width, band.height,
                        band_pixels_.data(), band.width);
  }

  // The surface's rectangle around the band's pixels that differ from `before` (empty: none).
  SDL_Rect band_change(const std::vector<std::uint32_t>& before) const {
    const SurfaceRect& band = fit_.band;
    if (before.size() != band_pixels_.size()) return sdl_rect(band);
    int left = band.width, right = -1, top = band.height, bottom = -1;
    for (int y = 0; y < band.height; ++y) {
      for (int x = 0; x < band.width; ++x) {
        const auto i = static_cast<std::size_t>(y * band.width + x);
        if (before[i] == band_pixels_[i]) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    if (right < 0) return {0, 0, 0, 0};
    return {band.left + left, band.top + top, right - left + 1, bottom - top + 1};
  }

  // Copies `area` (in the band) of the band's pixels into the surface.
  void put_band(SDL_Surface* surface, const SDL_Rect& area) {
    const int left = area.x - fit_.band.left;
    const int top = area.y - fit_.band.top;
    write_rgb(surface, area, [&](std::uint32_t* out, std::ptrdiff_t pitch) {
      for (int y = 0; y < area.h; ++y) {
        const std::uint32_t* from =
            band_pixels_.data() + static_cast<std::ptrdiff_t>(top + y) * fit_.band.width + left;
        std::copy(from, from + area.w, out + pitch * y);
      }
    });
  }

  // The band's text, over the whole band; returns the band's rectangle.
  SDL_Rect draw_band(SDL_Surface* surface) {
    render_band();
    const SDL_Rect area = sdl_rect(fit_.band);
    put_band(surface, area);
    return area;
  }

  // The whole window at the fit of the surface as it is: the picture, the band below it, black
  // around them. Waits for the window to be shown, and for a picture to show. Where the display
  // has just painted the window black, only what is not black of the picture goes to it.
  void redraw_all() {
    needs_full_redraw_ = true;
    if (!exposed_ || screen_ == nullptr) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    needs_full_redraw_ = false;
    refit(surface);
    std::vector<SDL_Rect> areas;
    if (std::exchange(painted_black_, false)) {
      static const Framebuffer kBlack;
      const Region not_black = Region::difference(*screen_, kBlack);
      for (const Rect& part : not_black.rects())
        areas.push_back(draw(surface, part));
      if (!fit_.band.empty()) areas.push_back(draw_band(surface));
    } else {
      fill_around_picture(surface);
      draw(surface, Rect::whole_screen());
      if (!fit_.band.empty()) draw_band(surface);
      areas.push_back({0, 0, surface->w, surface->h});
    }
    std::erase_if(areas, [](const SDL_Rect& a) { return a.w <= 0 || a.h <= 0; });
    if (!areas.empty()) {
      SDL_UpdateWindowSurfaceRects(window_, areas.data(), static_cast<int>(areas.size()));
    }
    ++pushed_.pictures;
    ++pushed_.whole;
    for (const SDL_Rect& area : areas) {
      const std::uint64_t bytes = bytes_of(surface, area.w, area.h);
      ++pushed_.rectangles;
      pushed_.bytes += bytes;
      pushed_.whole_bytes += bytes;
    }
    if (!pushed_.first_shown) pushed_.first_shown = std::chrono::steady_clock::now();
  }

  // The fit of the surface as it is, and the scaler of a smooth one at its size.
  void refit(const SDL_Surface* surface) {
    fit_ = fit_for(surface);
    if (!fit_.smooth) {
      scaler_.reset();
    } else if (!scaler_ || scaler_->width() != fit_.picture.width ||
               scaler_->height() != fit_.picture.height) {
      scaler_.emplace(fit_.picture.width, fit_.picture.height);
    }
  }

  // Black where the picture does not cover the surface (the band is drawn over its part).
  void fill_around_picture(SDL_Surface* surface) const {
    const SurfaceRect& p = fit_.picture;
    const int right = p.left + p.width;
    const int bottom = p.top + p.height;
    const std::array<SDL_Rect, 4> around = {{
        {0, 0, surface->w, p.top},
        {0, bottom, surface->w, surface->h - bottom},
        {0, p.top, p.left, p.height},
        {right, p.top, surface->w - right, p.height},
    }};
    const std::uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
    for (const SDL_Rect& part : around) {
      if (part.w > 0 && part.h > 0) SDL_FillRect(surface, &part, black);
    }
  }

  static std::uint64_t bytes_of(const SDL_Surface* surface, int width, int height) {
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
           static_cast<std::uint64_t>(surface->format->BytesPerPixel);
  }

  // The window's first exposure, a new size and any later exposure: the whole window is drawn
  // again, once for all that came together.
  void handle_window_event(const SDL_WindowEvent& event, HostInput& input) {
    switch (event.event) {
      case SDL_WINDOWEVENT_CLOSE:
        input.control(HostControl::Kind::kEnd);
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        exposed_ = true;
        painted_black_ = black_around_;
        needs_full_redraw_ = true;
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESIZED:
        needs_full_redraw_ = true;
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
    if (press.toggles_band) {
      if (event.repeat == 0 && band_font_ != nullptr) {
        band_on_ = !band_on_;
        needs_full_redraw_ = true;
      }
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
  std::unique_ptr<SignalWaker> waker_;
  const Framebuffer* screen_ = nullptr;  // the picture last presented
  PictureFilter filter_ = PictureFilter::kAuto;
  PictureFit fit_;                         // where the picture and the band were last drawn
  std::optional<PictureScaler> scaler_;    // of a smooth fit, at its size
  std::vector<std::uint32_t> rgb_buffer_;  // pixels for a surface that does not take 0x00RRGGBB
  const fonts::BitmapFont<16>* band_font_ = nullptr;
  bool band_on_ = false;  // the band is shown (F9)
  BandText band_text_;
  std::vector<std::uint32_t> band_pixels_;  // the band as last drawn, fit_.band's size
  bool needs_full_redraw_ = true;
  bool exposed_ = false;        // the window has been shown; what is drawn now stays
  bool black_around_ = false;   // the display paints the window black where it is exposed
  bool painted_black_ = false;  // and has done so since the window was last drawn whole
  bool swallow_next_text_ = false;
  bool fullscreen_ = false;
  bool sizes_itself_ = false;  // no window manager: full screen is the window's own size
  SDL_Rect windowed_{};        // where the window was before it covered the display
  Pushed pushed_;
};

}  // namespace
}  // namespace platform

extern "C" __attribute__((visibility("default"))) platform::WindowDisplay*
canal_open_window_display_2(const platform::WindowDisplayOptions& options) {
  return platform::SdlWindow::open(options).release();
}
