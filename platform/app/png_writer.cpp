#include "platform/app/png_writer.h"

#include <png.h>

#include <cstring>

#include "platform/core/palette.h"

namespace platform {

bool write_png(const std::string& path, const Framebuffer& screen, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = kColourCount;

  static constexpr auto kColourMap = palette_colours();
  static_assert(sizeof kColourMap == kColourCount * 3, "the colour map is packed RGB triplets");
  const png_byte* colormap = &kColourMap[0].r;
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
