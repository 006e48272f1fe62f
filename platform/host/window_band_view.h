#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/console_font.h"
#include "platform/core/picture_fit.h"
#include "platform/host/caption_band.h"

// The caption band as the window draws it: built into the window module.
namespace platform {

// The band's text, the lines it keeps room for, and its pixels as last drawn, so that a new
// text sends only the pixels it changes. At one size of the window the band keeps room for the
// most lines any text has needed, so that the picture does not move back and forth with the
// captions.
class BandView {
 public:
  BandView(const fonts::BitmapFont<16>* font, bool shown)
      : font_(font), shown_(shown && font != nullptr) {}

  bool shown() const { return shown_; }
  // F9: hides or shows the band (not without a font).
  void toggle() { shown_ = !shown_ && font_ != nullptr; }
  // False when `text` is what the band says already.
  bool set_text(const BandText& text);

  // The lines to keep room for with letters `text_scale` times the font's in a surface of
  // `surface`'s size (the band as wide): the text's, or more when an earlier text at this size
  // needed more; from now on at least that many while the size stays. 0 while hidden.
  int lines_for(const SurfaceRect& surface, double text_scale, bool fullscreen);
  int reserved_lines() const { return shown_ ? reserved_ : 0; }

  // Draws the text into the band's pixels for `band` of the surface; returns the part of the
  // band (relative to its top-left) whose pixels changed, all of it when its size did.
  SurfaceRect render(const SurfaceRect& band, double text_scale, bool fullscreen);
  // The band's pixel at (x, y) of the band, rows pitch() pixels apart.
  const std::uint32_t* pixels_at(int x, int y) const;
  std::ptrdiff_t pitch() const { return width_; }

 private:
  SurfaceRect changed_from(const std::vector<std::uint32_t>& before) const;

  const fonts::BitmapFont<16>* font_;
  bool shown_;
  int reserved_ = kBandLinesAtLeast;
  SurfaceRect reserved_for_;  // the surface's size and full screen when reserved_ was counted
  bool reserved_fullscreen_ = false;
  BandText text_;
  std::vector<std::uint32_t> pixels_;  // the band as last drawn
  int width_ = 0;
  int height_ = 0;
};

}  // namespace platform
