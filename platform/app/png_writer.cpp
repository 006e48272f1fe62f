#include "platform/app/png_writer.h"

#include <png.h>

#include <cstring>
#include <iostream>

#include "platform/app/output_file.h"
#include "platform/core/palette.h"

namespace platform {

std::vector<std::uint8_t> encode_png(const Framebuffer& screen, std::string& error) {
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
  std::vector<std::uint8_t> png(PNG_IMAGE_PNG_SIZE_MAX(image));
  png_alloc_size_t size = png.size();
  // With 16 colormap entries libpng packs the indices into 4 bits. The picture is written to
  // memory, so that libpng never touches a file: the output's own rules apply to that.
  if (png_image_write_to_memory(&image, png.data(), &size, 0, screen.data(), kScreenWidth,
                                colormap) == 0) {
    error = image.message;
    png_image_free(&image);
    return {};
  }
  png.resize(size);
  return png;
}

bool write_png(const std::string& path, const Framebuffer& screen, std::string& error) {
  const std::vector<std::uint8_t> png = encode_png(screen, error);
  if (png.empty()) return false;
  int error_number = 0;
  const auto file = OutputFile::open(path, std::cout, error_number);
  if (file) {
    file->write(png.data(), png.size());
    error_number = file->commit();
  }
  if (error_number != 0) error = error_text(error_number);
  return error_number == 0;
}

}  // namespace platform
