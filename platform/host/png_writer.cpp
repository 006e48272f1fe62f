/*
 * Writes a screen as a palette PNG through libpng's simplified API: the framebuffer's colour
 * indices go over as they are, with a colour table built from the palette.
 */
#include "platform/host/png_writer.h"

#include <png.h>

#include <cstring>

namespace platform {

bool write_png(const std::string& path, const Framebuffer& screen, std::string& error) {
  png_image image;
  // libpng requires the structure zeroed, its opaque pointer null, before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = kColourCount;

  png_byte colormap[kColourCount * 3];
  for (int i = 0; i < kColourCount; ++i) {
    // Red is the high byte: 0x55AAFF gives 0x55, 0xAA, 0xFF, each cast keeping the low eight bits.
    const std::uint32_t rgb = kPaletteRgb[static_cast<std::size_t>(i)];
    colormap[i * 3] = static_cast<png_byte>(rgb >> 16);
    colormap[i * 3 + 1] = static_cast<png_byte>(rgb >> 8);
    colormap[i * 3 + 2] = static_cast<png_byte>(rgb);
  }
  // With 16 colormap entries libpng packs the indices into 4 bits.
  if (png_image_write_to_file(&image, path.c_str(), 0, screen.data(), kScreenWidth, colormap) ==
      0) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace platform
