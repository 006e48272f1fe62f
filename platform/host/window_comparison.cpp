// The window of a comparison, on SDL: built into the module canal-window.so beside the window
// of one run, with the same events, painter, caption band and full screen.
#include <SDL2/SDL.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/region.h"
#include "platform/host/comparison_display.h"
#include "platform/host/window_band_view.h"
#include "platform/host/window_events.h"
#include "platform/host/window_fullscreen.h"
#include "platform/host/window_host_x11.h"
#include "platform/host/window_painter.h"
#include "platform/host/window_sdl_start.h"
#include "platform/host/window_signal_waker.h"

namespace platform {
namespace {

// The lines each picture's band keeps room for at first: its caption (two lines where it is
// long) and the state of the comparison. Where the captions need more, every band grows alike.
constexpr int kBandLines = 3;

// One picture of the comparison: where it is drawn, its band, and what was last shown of it.
struct Panel {
  explicit Panel(const WindowDisplayOptions& options)
      : painter(options.filter), band(options.band_font, options.band) {}
  SurfacePainter painter;
  BandView band;
  Framebuffer shown;  // the screen as last drawn
};

class SdlComparisonWindow : public ComparisonDisplay {
 public:
  static std::unique_ptr<SdlComparisonWindow> open(const WindowDisplayOptions& options,
                                                   int pictures) {
    if (!start_sdl_video()) return nullptr;
    std::unique_ptr<SdlComparisonWindow> window(new SdlComparisonWindow(options, pictures));
    if (!window->create(options)) return nullptr;
    return window;
  }

  ~SdlComparisonWindow() override {
    waker_.reset();
    if (x11::window_gone()) return;
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  SdlComparisonWindow(const SdlComparisonWindow&) = delete;
  SdlComparisonWindow& operator=(const SdlComparisonWindow&) = delete;

  void present(std::span<const Framebuffer* const> screens, std::span<const Rect> changed) override;
  void collect(HostInput& input) override;
  void wait(std::optional<int> timeout_ms) override;
  void wake() override {
    SDL_Event event{};
    event.type = wake_event_;
    if (wake_event_ != static_cast<std::uint32_t>(-1)) SDL_PushEvent(&event);
  }
  void set_title(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }
  void set_bands(const std::vector<BandText>& texts) override;

 private:
  SdlComparisonWindow(const WindowDisplayOptions& options, int pictures) {
    for (int i = 0; i < pictures; ++i)
      panels_.push_back(std::make_unique<Panel>(options));
  }

  bool create(const WindowDisplayOptions& options);
  int band_lines() const { return panels_.front()->band.shown() ? kBandLines : 0; }
  PictureArrangement arrangement_for(const SDL_Surface* surface);
  PictureArrangement arrange_anew(const SDL_Surface* surface);
  void redraw_all(SDL_Surface* surface);
  SDL_Rect draw_band(SDL_Surface* surface, Panel& panel, bool whole);

  SDL_Window* window_ = nullptr;
  PictureFilter filter_ = PictureFilter::kAuto;
  std::unique_ptr<SignalWaker> waker_;
  std::unique_ptr<FullScreen> fullscreen_;
  WindowEvents events_;
  std::vector<std::unique_ptr<Panel>> panels_;
  PictureArrangement arrangement_;
  // What the arrangement depends on: the surface's size, full screen and the bands' texts and
  // showing (texts_version_ grows with every change of them).
  struct ArrangedFor {
    int width = 0;
    int height = 0;
    bool fullscreen = false;
    std::uint64_t texts_version = 0;
    bool operator==(const ArrangedFor&) const = default;
  };
  std::optional<ArrangedFor> arranged_for_;
  PictureArrangement arranged_;
  std::uint64_t texts_version_ = 0;
  std::vector<const Framebuffer*> screens_;  // the screens last presented
  std::uint32_t wake_event_ = static_cast<std::uint32_t>(-1);
  bool needs_full_redraw_ = true;
};

// The arrangement of the surface as it is: worked out anew only when what it depends on has
// changed, not for every picture.
PictureArrangement SdlComparisonWindow::arrangement_for(const SDL_Surface* surface) {
  const ArrangedFor now{surface->w, surface->h, fullscreen_->on(), texts_version_};
  if (arranged_for_ != now) {
    arranged_ = arrange_anew(surface);
    arranged_for_ = now;
  }
  return arranged_;
}

// The arrangement of the surface, with room in every band for the lines the longest caption
// needs. More lines shrink the letters' room, which may ask for more again: a few rounds.
PictureArrangement SdlComparisonWindow::arrange_anew(const SDL_Surface* surface) {
  const auto arranged = [&](int lines) {
    return arrange_pictures(surface->w, surface->h, static_cast<int>(panels_.size()), filter_,
                            lines);
  };
  int lines = band_lines();
  PictureArrangement arrangement = arranged(lines);
  for (int round = 0; round < 4 && lines > 0; ++round) {
    int needed = kBandLinesAtLeast;
    for (std::size_t i = 0; i < panels_.size(); ++i) {
      const PictureFit& fit = arrangement.fits[i];
      needed = std::max(needed, panels_[i]->band.lines_for({0, 0, fit.band.width, surface->h},
                                                           fit.text_scale, fullscreen_->on()));
    }
    if (needed == lines) break;
    lines = needed;
    arrangement = arranged(lines);
  }
  return arrangement;
}

// The window opens at the size of the pictures side by side at the largest whole factor that
// fits the desktop, or as large as the desktop where they do not fit at 1.
bool SdlComparisonWindow::create(const WindowDisplayOptions& options) {
  filter_ = options.filter;
  if (!is_real_driver(SDL_GetCurrentVideoDriver())) return false;
  SDL_Rect desktop{0, 0, kScreenWidth * static_cast<int>(panels_.size()), kScreenHeight};
  if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) desktop = {0, 0, 1920, 1080};
  const int count = static_cast<int>(panels_.size());
  const int lines = band_lines();
  const WholeScale whole = whole_scale_for(desktop.w / count, desktop.h, lines);
  int width = desktop.w;
  int height = desktop.h;
  if (kScreenWidth * count <= desktop.w &&
      kScreenHeight + (lines > 0 ? caption_band_height(1, lines) : 0) <= desktop.h) {
    const int scale = options.scale > 0 ? std::min(options.scale, whole.scale) : whole.scale;
    width = kScreenWidth * scale * count;
    height = kScreenHeight * scale + (lines > 0 ? caption_band_height(scale, lines) : 0);
  }
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) return false;
  fullscreen_ = std::make_unique<FullScreen>(
      window_, x11::lacks_window_manager(window_),
      FullScreenHints{options.leave_fullscreen_hint, options.fill_screen_hint});
  if (options.fullscreen) fullscreen_->set(true);
  SDL_ShowWindow(window_);
  if (SDL_GetWindowSurface(window_) == nullptr) return false;
  if (options.on_connection_lost != nullptr) {
    x11::call_when_connection_lost(window_, options.on_connection_lost);
  }
  x11::watch_for_window_gone(window_);
  wake_event_ = SDL_RegisterEvents(1);
  if (wake_event_ != static_cast<std::uint32_t>(-1)) {
    waker_ = std::make_unique<SignalWaker>(options.wake_fd, wake_event_);
  }
  events_.set_demonstration(true);
  return true;
}

void SdlComparisonWindow::present(std::span<const Framebuffer* const> screens,
                                  std::span<const Rect> changed_areas) {
  screens_.assign(screens.begin(), screens.end());
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || screens_.size() != panels_.size() ||
      changed_areas.size() != panels_.size()) {
    needs_full_redraw_ = true;  // what is shown of each screen is no longer known
    return;
  }
  if (needs_full_redraw_ || arrangement_for(surface) != arrangement_) {
    redraw_all(surface);
    return;
  }
  std::vector<SDL_Rect> areas;
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    if (changed_areas[i].empty()) continue;
    Panel& panel = *panels_[i];
    const Region changed = Region::difference(*screens_[i], panel.shown, changed_areas[i]);
    for (const Rect& part : changed.rects()) {
      const SDL_Rect area = panel.painter.draw_picture(surface, *screens_[i], part);
      if (area.w > 0 && area.h > 0) areas.push_back(area);
    }
    panel.shown.copy_from(*screens_[i], changed_areas[i]);
  }
  if (!areas.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, areas.data(), static_cast<int>(areas.size()));
  }
}

// Every picture and band at the arrangement of the surface as it is, black around them.
void SdlComparisonWindow::redraw_all(SDL_Surface* surface) {
  needs_full_redraw_ = true;
  if (screens_.size() != panels_.size()) return;
  needs_full_redraw_ = false;
  arrangement_ = arrangement_for(surface);
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    Panel& panel = *panels_[i];
    panel.painter.refit(arrangement_.fits[i]);
    panel.painter.draw_picture(surface, *screens_[i], Rect::whole_screen());
    panel.shown = *screens_[i];
    if (!arrangement_.fits[i].band.empty()) draw_band(surface, panel, true);
  }
  SDL_UpdateWindowSurface(window_);
}

// Draws the panel's band; returns the part of the surface that changed (all of it: `whole`).
SDL_Rect SdlComparisonWindow::draw_band(SDL_Surface* surface, Panel& panel, bool whole) {
  const PictureFit& fit = panel.painter.fit();
  const SurfaceRect changed = panel.band.render(fit.band, fit.text_scale, fullscreen_->on());
  const SurfaceRect part = whole ? SurfaceRect{0, 0, fit.band.width, fit.band.height} : changed;
  if (part.empty()) return {0, 0, 0, 0};
  const SDL_Rect area{fit.band.left + part.left, fit.band.top + part.top, part.width, part.height};
  panel.painter.put_rgb(surface, area, panel.band.pixels_at(part.left, part.top),
                        panel.band.pitch());
  return area;
}

// Sets every band's text first, then fits the pictures anew where the texts need more lines,
// else draws only the bands' pixels that changed.
void SdlComparisonWindow::set_bands(const std::vector<BandText>& texts) {
  std::vector<bool> changed(panels_.size(), false);
  bool any = false;
  for (std::size_t i = 0; i < panels_.size() && i < texts.size(); ++i) {
    BandText text = texts[i];
    const std::string& hint = fullscreen_->hint(SDL_GetTicks());
    if (i == 0 && !hint.empty()) text.state += (text.state.empty() ? "" : "  ") + hint;
    changed[i] = panels_[i]->band.set_text(text);
    any = any || changed[i];
  }
  if (any) ++texts_version_;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!any || needs_full_redraw_ || surface == nullptr) return;
  if (arrangement_for(surface) != arrangement_) {
    redraw_all(surface);
    return;
  }
  std::vector<SDL_Rect> areas;
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    if (!changed[i] || panels_[i]->painter.fit().band.empty()) continue;
    const SDL_Rect area = draw_band(surface, *panels_[i], false);
    if (area.w > 0 && area.h > 0) areas.push_back(area);
  }
  if (!areas.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, areas.data(), static_cast<int>(areas.size()));
  }
}

void SdlComparisonWindow::collect(HostInput& input) {
  WindowRequests requests;
  events_.handle_queued(arrangement_.fits.empty() ? PictureFit{} : arrangement_.fits.front(),
                        fullscreen_->on(), input, requests);
  if (x11::window_gone()) input.control(HostControl::Kind::kEnd);
  if (requests.fullscreen_toggles % 2 != 0) fullscreen_->set(!fullscreen_->on());
  if (requests.leave_fullscreen) fullscreen_->set(false);
  if (requests.band_toggles % 2 != 0) {
    for (auto& panel : panels_)
      panel->band.toggle();
    ++texts_version_;
  }
  if (requests.redraw || requests.fullscreen_toggles > 0 || requests.leave_fullscreen ||
      requests.band_toggles > 0) {
    needs_full_redraw_ = true;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (needs_full_redraw_ && surface != nullptr) redraw_all(surface);
}

void SdlComparisonWindow::wait(std::optional<int> timeout_ms) {
  const std::optional<int> hint_ms = fullscreen_->hint_left_ms(SDL_GetTicks());
  if (hint_ms && (!timeout_ms || *hint_ms < *timeout_ms)) timeout_ms = *hint_ms;
  SDL_WaitEventTimeout(nullptr, timeout_ms.value_or(-1));
}

}  // namespace
}  // namespace platform

extern "C" __attribute__((visibility("default"))) platform::ComparisonDisplay*
canal_open_comparison_display_1(const platform::WindowDisplayOptions& options, int pictures) {
  return platform::SdlComparisonWindow::open(options, pictures).release();
}
