#include "platform/app/png_encoder.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/app/output_file.h"
#include "platform/app/pixel_scale.h"
#include "platform/core/palette.h"

namespace platform {
namespace {

// The screen's indices with every pixel repeated `scale` times across and down.
std::vector<png_byte> enlarged(const Framebuffer& screen, int scale) {
  const auto width = static_cast<std::size_t>(kScreenWidth * scale);
  std::vector<png_byte> pixels(width * static_cast<std::size_t>(kScreenHeight * scale));
  png_byte* out = pixels.data();
  for (int y = 0; y < kScreenHeight; ++y) {
    enlarge_row(screen.row(y), kScreenWidth, scale, out);
    const png_byte* first = out;
    out += width;
    for (int copy = 1; copy < scale; ++copy, out += width)
      std::memcpy(out, first, width);
  }
  return pixels;
}

std::vector<std::uint8_t> encode(const Framebuffer& screen, std::string& error, int scale) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(kScreenWidth * scale);
  image.height = static_cast<png_uint_32>(kScreenHeight * scale);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = kColourCount;

  static constexpr auto kColourMap = palette_colours();
  static_assert(sizeof kColourMap == kColourCount * 3, "the colour map is packed RGB triplets");
  const png_byte* colormap = &kColourMap[0].r;
  std::vector<std::uint8_t> png(PNG_IMAGE_PNG_SIZE_MAX(image));
  png_alloc_size_t size = png.size();
  // With 16 colormap entries libpng packs the indices into 4 bits. The picture is written to
  // memory, so that libpng never touches a file: the output's own rules apply to that.
  const std::vector<png_byte> big = scale > 1 ? enlarged(screen, scale) : std::vector<png_byte>{};
  const png_byte* pixels = scale > 1 ? big.data() : screen.data();
  if (png_image_write_to_memory(&image, png.data(), &size, 0, pixels,
                                static_cast<png_int_32>(image.width), colormap) == 0) {
    error = image.message;
    png_image_free(&image);
    return {};
  }
  png.resize(size);
  return png;
}

}  // namespace

std::vector<std::uint8_t> encode_png(const Framebuffer& screen, std::string& error, int scale) {
  try {
    return encode(screen, error, scale);
  } catch (const std::bad_alloc&) {
    error = error_text(ENOMEM);
    return {};
  }
}

}  // namespace platform
