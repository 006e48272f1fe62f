// The window of the window host, on SDL: built into the module canal-window.so, which the
// program opens only when a run asks for a window. Its parts: the events (window_events), the
// painter of the surface (window_painter), the caption band (window_band_view), full screen
// (window_fullscreen) and the wake-up for end signals (window_signal_waker).
#include "platform/host/window_display.h"

#include <SDL2/SDL.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/window_band_view.h"
#include "platform/host/window_events.h"
#include "platform/host/window_fullscreen.h"
#include "platform/host/window_host_x11.h"
#include "platform/host/window_painter.h"
#include "platform/host/window_sdl_start.h"
#include "platform/host/window_signal_waker.h"

namespace platform {
namespace {

// The desktop's usable area, or nothing when SDL cannot say.
std::optional<SDL_Rect> desktop_area() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return std::nullopt;
  return usable;
}

// The window's first size: the picture at the scale asked for, cut down to what fits the desktop
// (saying so), or at what fits; with the band, that much taller, room for its first lines at
// the picture's scale.
SDL_Rect window_size(int requested, int band_lines, std::ostream& notes) {
  const std::optional<SDL_Rect> desktop = desktop_area();
  const WholeScale fits =
      desktop ? whole_scale_for(desktop->w, desktop->h, band_lines) : WholeScale{};
  int scale = requested > 0 ? requested : fits.scale;
  if (desktop && requested > fits.scale) {
    notes << "canal: --scale " << requested << " does not fit the desktop; using " << fits.scale
          << '\n';
    scale = fits.scale;
  }
  const int band_height = band_lines > 0 ? caption_band_height(scale, band_lines) : 0;
  return {0, 0, kScreenWidth * scale, kScreenHeight * scale + band_height};
}

class SdlWindow : public WindowDisplay {
 public:
  // Starts SDL video and opens the window; nothing when there is no real display.
  static std::unique_ptr<SdlWindow> open(const WindowDisplayOptions& options) {
    if (!start_sdl_video()) return nullptr;
    // From here on its destructor quits SDL.
    std::unique_ptr<SdlWindow> window(new SdlWindow(options));
    if (!window->create(options)) return nullptr;
    return window;
  }

  ~SdlWindow() override {
    waker_.reset();
    // A window another client destroyed is gone already: SDL would wait without end for the
    // display to confirm that it destroyed it again. The process ends soon after; it frees all.
    if (x11::window_gone()) return;
    if (window_ != nullptr) {
      SDL_StopTextInput();
      SDL_DestroyWindow(window_);
    }
    SDL_Quit();
  }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  void present(const Framebuffer& screen, const Region& changed) override;
  void collect(HostInput& input) override;
  void wait(std::optional<int> timeout_ms) override;
  void set_title(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }
  void set_band(const BandText& text) override {
    host_band_ = text;
    show_band();
  }
  void set_demonstration(bool on) override { events_.set_demonstration(on); }
  const Pushed& pushed() const override { return pushed_; }

 private:
  explicit SdlWindow(const WindowDisplayOptions& options)
      : painter_(options.filter), band_(options.band_font, options.band) {}

  bool create(const WindowDisplayOptions& options);
  void act_on(const WindowRequests& requests);
  void show_band();
  void offer_fill_if_small();
  // The fit of the surface as it is, with room for the band's lines.
  PictureFit fit_now(const SDL_Surface* surface);
  void redraw_all();
  void grow_for_band(const SDL_Surface* surface, int lines);
  void push(SDL_Surface* surface, std::vector<SDL_Rect> areas, bool whole);
  SDL_Rect draw_band(SDL_Surface* surface);
  void count_changed(const SDL_Surface* surface, const Region& changed);

  SDL_Window* window_ = nullptr;
  std::unique_ptr<SignalWaker> waker_;
  std::unique_ptr<FullScreen> fullscreen_;
  WindowEvents events_;
  SurfacePainter painter_;
  BandView band_;
  BandText host_band_;  // what the host has the band say; a hint of the window may join it
  const Framebuffer* screen_ = nullptr;  // the picture last presented
  bool needs_full_redraw_ = true;
  bool exposed_ = false;        // the window has been shown; what is drawn now stays
  bool black_around_ = false;   // the display paints the window black where it is exposed
  bool painted_black_ = false;  // and has done so, all of it, since it was last drawn whole
  Pushed pushed_;
};

// The window is made hidden, so that a window manager can take it full screen before it is
// shown; without one, the window covers the display itself once it is shown.
bool SdlWindow::create(const WindowDisplayOptions& options) {
  if (!is_real_driver(SDL_GetCurrentVideoDriver())) return false;
  const SDL_Rect size = window_size(options.scale, band_.reserved_lines(), *options.notes);
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                             size.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) return false;
  fullscreen_ = std::make_unique<FullScreen>(
      window_, x11::lacks_window_manager(window_),
      FullScreenHints{options.leave_fullscreen_hint, options.fill_screen_hint});
  // X tells when the window has become visible; what was drawn before that may be lost, so the
  // first picture waits for it. X paints what it exposes black, so that the black of the
  // picture and around it need not be sent. Other displays show what is drawn at once.
  black_around_ = x11::paint_exposed_black(window_);
  exposed_ = !black_around_;
  if (options.fullscreen) fullscreen_->set(true);
  offer_fill_if_small();
  SDL_ShowWindow(window_);
  if (SDL_GetWindowSurface(window_) == nullptr) return false;
  if (options.on_connection_lost != nullptr) {
    x11::call_when_connection_lost(window_, options.on_connection_lost);
  }
  x11::watch_for_window_gone(window_);
  const std::uint32_t wake_event = SDL_RegisterEvents(1);
  if (wake_event != static_cast<std::uint32_t>(-1)) {
    waker_ = std::make_unique<SignalWaker>(options.wake_fd, wake_event);
  }
  SDL_StartTextInput();
  return true;
}

PictureFit SdlWindow::fit_now(const SDL_Surface* surface) {
  const int before = band_.reserved_lines();
  int lines = before;
  PictureFit fit = painter_.fit_for(surface, lines);
  // More lines shrink the letters' room, which may ask for more lines again: a few rounds.
  for (int round = 0; round < 4 && band_.shown(); ++round) {
    const int needed =
        band_.lines_for({0, 0, surface->w, surface->h}, fit.text_scale, fullscreen_->on());
    if (needed == lines) break;
    lines = needed;
    fit = painter_.fit_for(surface, lines);
  }
  if (lines > before) grow_for_band(surface, before);
  return fit;
}

// A window of the size it opened at (a whole factor, room for `lines` lines) grows by the lines
// the band needs now, where the desktop has room, so that the picture keeps its factor; the
// picture shrinks until the new size comes. A window sized by hand, or full screen, stays.
void SdlWindow::grow_for_band(const SDL_Surface* surface, int lines) {
  if (fullscreen_->on() || surface->w % kScreenWidth != 0) return;
  const int k = surface->w / kScreenWidth;
  if (surface->h != kScreenHeight * k + caption_band_height(k, lines)) return;
  const int height = kScreenHeight * k + caption_band_height(k, band_.reserved_lines());
  const std::optional<SDL_Rect> desktop = desktop_area();
  int top = 0, left = 0, bottom = 0, right = 0;  // the window manager's frame
  SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
  if (desktop && top + height + bottom > desktop->h) return;
  SDL_SetWindowSize(window_, surface->w, height);
}

void SdlWindow::present(const Framebuffer& screen, const Region& changed) {
  screen_ = &screen;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (needs_full_redraw_ || surface == nullptr || fit_now(surface) != painter_.fit()) {
    redraw_all();
    return;
  }
  std::vector<SDL_Rect> areas;
  for (const Rect& part : changed.rects()) {
    const SDL_Rect area = painter_.draw_picture(surface, screen, part);
    if (area.w > 0 && area.h > 0) areas.push_back(area);
  }
  if (areas.empty()) return;
  push(surface, std::move(areas), false);
  count_changed(surface, changed);
}

// The bytes of the pixels that changed, as the fit enlarges them.
void SdlWindow::count_changed(const SDL_Surface* surface, const Region& changed) {
  const double scale = static_cast<double>(painter_.fit().picture.width) / kScreenWidth;
  pushed_.changed_bytes += static_cast<std::uint64_t>(
      static_cast<double>(bytes_of(surface, 1, 1) * changed.pixels()) * scale * scale);
}

void SdlWindow::collect(HostInput& input) {
  WindowRequests requests;
  events_.handle_queued(painter_.fit(), fullscreen_->on(), input, requests);
  // Another client destroyed the window: as closed.
  if (x11::window_gone()) input.control(HostControl::Kind::kEnd);
  act_on(requests);
  show_band();  // a hint may have come or gone
  if (needs_full_redraw_ && exposed_ && screen_ != nullptr) redraw_all();
}

// The wait ends in time for a hint to go.
void SdlWindow::wait(std::optional<int> timeout_ms) {
  const std::optional<int> hint_ms = fullscreen_->hint_left_ms(SDL_GetTicks());
  if (hint_ms && (!timeout_ms || *hint_ms < *timeout_ms)) timeout_ms = *hint_ms;
  SDL_WaitEventTimeout(nullptr, timeout_ms.value_or(-1));
}

// On a screen where the picture has no whole factor above 1, a window says once that F11
// fills the screen.
void SdlWindow::offer_fill_if_small() {
  const std::optional<SDL_Rect> desktop = desktop_area();
  if (!desktop || whole_scale_for(desktop->w, desktop->h, band_.reserved_lines()).scale > 1) return;
  fullscreen_->offer_fill();
}

void SdlWindow::act_on(const WindowRequests& requests) {
  // Only the first exposure is of the whole window, all black: a later one (a resize above
  // all) leaves the rest of the window as it was drawn, where the picture has moved away.
  if (requests.exposed) {
    painted_black_ = black_around_ && !exposed_ && !requests.resized;
    exposed_ = true;
  } else if (requests.resized) {
    painted_black_ = false;
  }
  // Two switches that came together cancel out.
  if (requests.fullscreen_toggles % 2 != 0) fullscreen_->set(!fullscreen_->on());
  if (requests.leave_fullscreen) fullscreen_->set(false);
  if (requests.band_toggles % 2 != 0) band_.toggle();
  if (requests.redraw || requests.fullscreen_toggles > 0 || requests.leave_fullscreen ||
      requests.band_toggles > 0) {
    needs_full_redraw_ = true;
  }
}

// The host's text with the hint of the moment under its state. Only the part of the band whose
// pixels the new text changes goes to the display; a text that needs more lines than the band
// has room for fits the window anew.
void SdlWindow::show_band() {
  BandText text = host_band_;
  const std::string& hint = fullscreen_->hint(SDL_GetTicks());
  if (!hint.empty()) text.state += (text.state.empty() ? "" : "  ") + hint;
  if (!band_.set_text(text)) return;
  if (needs_full_redraw_ || !exposed_ || !band_.shown()) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  if (fit_now(surface) != painter_.fit()) {
    redraw_all();
    return;
  }
  const PictureFit& fit = painter_.fit();
  const SurfaceRect changed = band_.render(fit.band, fit.text_scale, fullscreen_->on());
  if (changed.empty()) return;
  const SDL_Rect area{fit.band.left + changed.left, fit.band.top + changed.top, changed.width,
                      changed.height};
  painter_.put_rgb(surface, area, band_.pixels_at(changed.left, changed.top), band_.pitch());
  SDL_UpdateWindowSurfaceRects(window_, &area, 1);
  ++pushed_.rectangles;
  pushed_.bytes += bytes_of(surface, area.w, area.h);
  pushed_.band_bytes += bytes_of(surface, area.w, area.h);
}

// The band's text, over the whole band; returns the band's rectangle.
SDL_Rect SdlWindow::draw_band(SDL_Surface* surface) {
  const PictureFit& fit = painter_.fit();
  band_.render(fit.band, fit.text_scale, fullscreen_->on());
  const SDL_Rect area = sdl_rect(fit.band);
  painter_.put_rgb(surface, area, band_.pixels_at(0, 0), band_.pitch());
  return area;
}

// The whole window at the fit of the surface as it is: the picture, the band below it, black
// around them. Waits for the window to be shown, and for a picture to show. Where the display
// has just painted the window black, only what is not black of the picture goes to it.
void SdlWindow::redraw_all() {
  needs_full_redraw_ = true;
  if (!exposed_ || screen_ == nullptr) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  needs_full_redraw_ = false;
  painter_.refit(fit_now(surface));
  const bool has_band = !painter_.fit().band.empty();
  std::vector<SDL_Rect> areas;
  if (std::exchange(painted_black_, false)) {
    static const Framebuffer kBlack;
    const Region not_black = Region::difference(*screen_, kBlack);
    for (const Rect& part : not_black.rects())
      areas.push_back(painter_.draw_picture(surface, *screen_, part));
    if (has_band) areas.push_back(draw_band(surface));
  } else {
    painter_.fill_around_picture(surface);
    painter_.draw_picture(surface, *screen_, Rect::whole_screen());
    if (has_band) draw_band(surface);
    areas.push_back({0, 0, surface->w, surface->h});
  }
  std::erase_if(areas, [](const SDL_Rect& a) { return a.w <= 0 || a.h <= 0; });
  push(surface, std::move(areas), true);
  if (!pushed_.first_shown) pushed_.first_shown = std::chrono::steady_clock::now();
}

// Sends `areas` of the surface to the display and counts them; `whole`: a whole-window push.
void SdlWindow::push(SDL_Surface* surface, std::vector<SDL_Rect> areas, bool whole) {
  if (!areas.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, areas.data(), static_cast<int>(areas.size()));
  }
  ++pushed_.pictures;
  if (whole) ++pushed_.whole;
  for (const SDL_Rect& area : areas) {
    const std::uint64_t bytes = bytes_of(surface, area.w, area.h);
    ++pushed_.rectangles;
    pushed_.bytes += bytes;
    if (whole) pushed_.whole_bytes += bytes;
  }
}

}  // namespace
}  // namespace platform

extern "C" __attribute__((visibility("default"))) platform::WindowDisplay*
canal_open_window_display_3(const platform::WindowDisplayOptions& options) {
  return platform::SdlWindow::open(options).release();
}
