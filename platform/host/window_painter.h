#pragma once

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/framebuffer.h"
#include "platform/core/picture_fit.h"

// How the window's surface is drawn, on SDL: built into the window module.
namespace platform {

// The bytes that width x height pixels of `surface` take.
std::uint64_t bytes_of(const SDL_Surface* surface, int width, int height);

SDL_Rect sdl_rect(const SurfaceRect& r);

// Draws the 640 x 480 picture into a window surface at a fit (picture_fit.h): nearest-pixel at
// a whole factor, sharp-bilinear otherwise, black around it, and copies 0x00RRGGBB pixels in,
// mapped to the surface's own pixel format where it differs.
class SurfacePainter {
 public:
  explicit SurfacePainter(PictureFilter filter) : filter_(filter) {}

  // The fit of a surface of `surface`'s size, with `band_lines` lines of the band (0: none).
  PictureFit fit_for(const SDL_Surface* surface, int band_lines) const;
  // Draws at `fit` from now on.
  void refit(const PictureFit& fit);
  const PictureFit& fit() const { return fit_; }

  // Scales `changed` of `screen` into the surface; returns the surface's rectangle drawn
  // (empty when none).
  SDL_Rect draw_picture(SDL_Surface* surface, const Framebuffer& screen, const Rect& changed);
  // Black where the picture does not cover the surface.
  void fill_around_picture(SDL_Surface* surface) const;
  // Copies `area` of the surface from `from` (0x00RRGGBB, the area's top-left, rows `pitch`
  // pixels apart).
  void put_rgb(SDL_Surface* surface, const SDL_Rect& area, const std::uint32_t* from,
               std::ptrdiff_t pitch);

 private:
  template <typename Write>
  void write_rgb(SDL_Surface* surface, const SDL_Rect& area, Write write);
  void map_rgb_buffer(SDL_Surface* surface, const SDL_Rect& area, std::uint8_t* first) const;
  SDL_Rect draw_smooth(SDL_Surface* surface, const Framebuffer& screen, const Rect& changed);
  SDL_Rect draw_whole_factor(SDL_Surface* surface, const Framebuffer& screen,
                             const Rect& changed) const;

  PictureFilter filter_;
  PictureFit fit_;                         // where the picture and the band are drawn
  std::optional<PictureScaler> scaler_;    // of a smooth fit, at its size
  std::vector<std::uint32_t> rgb_buffer_;  // pixels for a surface that does not take 0x00RRGGBB
};

}  // namespace platform
