/*
 * Draws the picture's changed part into an SDL surface and reports the rectangle touched. refit
 * stores the fit and prepares the scaler, and must come before drawing, as the drawing methods
 * read both. A whole factor repeats pixels through a colour table in the surface's own format; a
 * smooth fit has the scaler write 0x00RRGGBB through write_rgb, the path put_rgb also takes.
 * write_rgb converts through a buffer only when the surface needs another format.
 */
#include "platform/host/window_painter.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/core/palette.h"

namespace platform {
namespace {

// Whether a surface takes 0x00RRGGBB pixels as they are (X's usual 24-bit visual); others,
// with an alpha channel among them, are mapped pixel by pixel.
bool takes_rgb_as_is(const SDL_Surface* surface) {
  return surface->format->format == SDL_PIXELFORMAT_RGB888;
}

// The common surface, 32 bits a pixel: one colour look-up for every picture pixel.
void put_row_32(std::uint8_t* out, const std::uint8_t* in, int width, int scale,
                const std::array<std::uint32_t, kColourCount>& colours) {
  // x walks the picture and i the surface. The inner loop also stops at width, so the last pixel
  // may be cut: width 5 at scale 3 writes in[0] three times and in[1] twice. The mask keeps the
  // index within 0..15.
  for (int x = 0, i = 0; i < width; ++x) {
    const std::uint32_t pixel = colours[in[x] & 0x0F];
    for (int k = 0; k < scale && i < width; ++k, ++i)
      std::memcpy(out + static_cast<std::ptrdiff_t>(i) * 4, &pixel, 4);
  }
}

// Writes `width` surface pixels in the surface's pixel size: each pixel of `in` `scale` times.
void put_row(int bytes_per_pixel, std::uint8_t* out, const std::uint8_t* in, int width, int scale,
             const std::array<std::uint32_t, kColourCount>& colours) {
  if (bytes_per_pixel == 4) {
    put_row_32(out, in, width, scale, colours);
    return;
  }
  for (int i = 0; i < width; ++i) {
    // At scale 2, surface pixel 5 shows in[2].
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

// Maps the palette to the surface's format once per draw, so that the rows need only a table
// look-up.
std::array<std::uint32_t, kColourCount> surface_colours(const SDL_Surface* surface) {
  std::array<std::uint32_t, kColourCount> colours{};
  for (int i = 0; i < kColourCount; ++i) {
    const Rgb c = rgb_of(static_cast<std::uint8_t>(i));
    colours[static_cast<std::size_t>(i)] = SDL_MapRGB(surface->format, c.r, c.g, c.b);
  }
  return colours;
}

// The pitch is in bytes and may exceed the width times the pixel size, as rows can be padded.
std::uint8_t* pixel_at(SDL_Surface* surface, int x, int y) {
  return static_cast<std::uint8_t*>(surface->pixels) +
         static_cast<std::ptrdiff_t>(y) * surface->pitch +
         static_cast<std::ptrdiff_t>(x) * surface->format->BytesPerPixel;
}

}  // namespace

// Each factor is widened before multiplying, so that the product is computed in 64 bits.
std::uint64_t bytes_of(const SDL_Surface* surface, int width, int height) {
  return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
         static_cast<std::uint64_t>(surface->format->BytesPerPixel);
}

SDL_Rect sdl_rect(const SurfaceRect& r) {
  return {r.left, r.top, r.width, r.height};
}

PictureFit SurfacePainter::fit_for(const SDL_Surface* surface, int band_lines) const {
  return fit_picture(surface->w, surface->h, filter_, band_lines);
}

void SurfacePainter::refit(const PictureFit& fit) {
  fit_ = fit;
  if (!fit_.smooth) {
    scaler_.reset();
  } else if (!scaler_ || scaler_->width() != fit_.picture.width ||
             scaler_->height() != fit_.picture.height) {
    scaler_.emplace(fit_.picture.width, fit_.picture.height);
  }
}

// Runs `write(out, pitch)` for `area` of the surface with 0x00RRGGBB pixels: into the surface
// itself where it takes them, else into a buffer mapped to its format after.
template <typename Write>
void SurfacePainter::write_rgb(SDL_Surface* surface, const SDL_Rect& area, Write write) {
  // Locked before pixel_at, because the pixels of a surface that must be locked are valid only in
  // between.
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  std::uint8_t* first = pixel_at(surface, area.x, area.y);
  if (takes_rgb_as_is(surface)) {
    // The callback counts the pitch in 32-bit pixels, SDL in bytes.
    write(reinterpret_cast<std::uint32_t*>(first), surface->pitch / 4);
  } else {
    // The buffer is reused and may hold pixels of an earlier call, so write must fill the whole
    // area.
    rgb_buffer_.resize(static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h));
    write(rgb_buffer_.data(), static_cast<std::ptrdiff_t>(area.w));
    map_rgb_buffer(surface, area, first);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

void SurfacePainter::map_rgb_buffer(SDL_Surface* surface, const SDL_Rect& area,
                                    std::uint8_t* first) const {
  const int bytes_per_pixel = surface->format->BytesPerPixel;
  for (int y = 0; y < area.h; ++y) {
    for (int x = 0; x < area.w; ++x) {
      // The buffer's rows are packed, area.w pixels apart, while the surface's are pitch bytes
      // apart. 0x00102030 splits into red 0x10, green 0x20 and blue 0x30.
      const std::uint32_t rgb = rgb_buffer_[static_cast<std::size_t>(y * area.w + x)];
      const std::uint32_t pixel =
          SDL_MapRGB(surface->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
      std::memcpy(first + static_cast<std::ptrdiff_t>(y) * surface->pitch + x * bytes_per_pixel,
                  &pixel, static_cast<std::size_t>(bytes_per_pixel));  // little-endian
    }
  }
}

SDL_Rect SurfacePainter::draw_picture(SDL_Surface* surface, const Framebuffer& screen,
                                      const Rect& changed) {
  return fit_.smooth ? draw_smooth(surface, screen, changed)
                     : draw_whole_factor(surface, screen, changed);
}

// Sharp-bilinear: the part of the picture that the change reaches.
SDL_Rect SurfacePainter::draw_smooth(SDL_Surface* surface, const Framebuffer& screen,
                                     const Rect& changed) {
  const SurfaceRect reach = scaler_->reach(changed);
  if (reach.empty()) return {0, 0, 0, 0};
  // The reach is relative to the picture, so the picture's corner is added to get surface
  // coordinates. Nothing is clipped here: the picture must lie within the surface.
  const SDL_Rect area{fit_.picture.left + reach.left, fit_.picture.top + reach.top, reach.width,
                      reach.height};
  write_rgb(surface, area, [&](std::uint32_t* out, std::ptrdiff_t pitch) {
    scaler_->scale(screen, reach, out, pitch);
  });
  return area;
}

SDL_Rect SurfacePainter::draw_whole_factor(SDL_Surface* surface, const Framebuffer& screen,
                                           const Rect& changed) const {
  // The whole factor, 1280 / 640 = 2 for example. It must be at least 1, since the rows below are
  // divided by it.
  const int s = fit_.picture.width / kScreenWidth;
  SDL_Rect area{fit_.picture.left + changed.left * s, fit_.picture.top + changed.top * s,
                changed.width() * s, changed.height() * s};
  // Clips at the right and bottom edges only: an area at x 800, 300 wide, on a surface 1000 wide
  // keeps 200.
  area.w = std::min(area.w, surface->w - area.x);
  area.h = std::min(area.h, surface->h - area.y);
  if (area.w <= 0 || area.h <= 0) return {0, 0, 0, 0};
  const std::array<std::uint32_t, kColourCount> colours = surface_colours(surface);
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  const int bytes_per_pixel = surface->format->BytesPerPixel;
  const auto row_bytes =
      static_cast<std::size_t>(area.w) * static_cast<std::size_t>(bytes_per_pixel);
  const std::uint8_t* scaled_row = nullptr;
  for (int row = 0; row < area.h; ++row) {
    std::uint8_t* out = pixel_at(surface, area.x, area.y + row);
    // Row 0 always takes the path below, so scaled_row is set before its first use. At factor 3,
    // rows 0 to 2 show one picture row and row 3 starts the next.
    if (row % s != 0) {
      std::memcpy(out, scaled_row, row_bytes);  // the same picture row once more
      continue;
    }
    const std::uint8_t* in = screen.row(changed.top + row / s) + changed.left;
    put_row(bytes_per_pixel, out, in, area.w, s, colours);
    scaled_row = out;
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return area;
}

void SurfacePainter::fill_around_picture(SDL_Surface* surface) const {
  const SurfaceRect& p = fit_.picture;
  const int right = p.left + p.width;
  const int bottom = p.top + p.height;
  // The strips above and below take the full width, those at the sides only the picture's height,
  // so none overlap. For a 1280 x 960 picture at (60, 20) on 1400 x 1000, they are 20 lines high
  // and 60 pixels wide.
  const std::array<SDL_Rect, 4> around = {{
      {0, 0, surface->w, p.top},
      {0, bottom, surface->w, surface->h - bottom},
      {0, p.top, p.left, p.height},
      {right, p.top, surface->w - right, p.height},
  }};
  const std::uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
  for (const SDL_Rect& part : around) {
    // A picture that reaches an edge leaves a strip with no size, or a negative one, to skip.
    if (part.w > 0 && part.h > 0) SDL_FillRect(surface, &part, black);
  }
}

void SurfacePainter::put_rgb(SDL_Surface* surface, const SDL_Rect& area, const std::uint32_t* from,
                             std::ptrdiff_t pitch) {
  write_rgb(surface, area, [&](std::uint32_t* out, std::ptrdiff_t out_pitch) {
    for (int y = 0; y < area.h; ++y) {
      // Both pitches count pixels, and the two may differ, hence the copy row by row.
      const std::uint32_t* row = from + pitch * y;
      std::copy(row, row + area.w, out + out_pitch * y);
    }
  });
}

}  // namespace platform
