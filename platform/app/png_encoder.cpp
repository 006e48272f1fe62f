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

// The screens' indices side by side with every pixel repeated `scale` times across and down.
std::vector<png_byte> enlarged(Panels screens, int scale) {
  const auto panel_width = static_cast<std::size_t>(kScreenWidth * scale);
  const std::size_t width = panel_width * screens.size();
  std::vector<png_byte> pixels(width * static_cast<std::size_t>(kScreenHeight * scale));
  png_byte* out = pixels.data();
  for (int y = 0; y < kScreenHeight; ++y) {
    for (std::size_t panel = 0; panel < screens.size(); ++panel)
      enlarge_row(screens[panel]->row(y), kScreenWidth, scale, out + panel * panel_width);
    const png_byte* first = out;
    out += width;
    for (int copy = 1; copy < scale; ++copy, out += width)
      std::memcpy(out, first, width);
  }
  return pixels;
}

std::vector<std::uint8_t> encode(Panels screens, std::string& error, int scale) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(kScreenWidth * static_cast<int>(screens.size()) * scale);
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
  // One screen at its own size is written from the screen itself.
  const bool as_is = scale == 1 && screens.size() == 1;
  const std::vector<png_byte> big = as_is ? std::vector<png_byte>{} : enlarged(screens, scale);
  const png_byte* pixels = as_is ? screens.front()->data() : big.data();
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
  const Framebuffer* const one[] = {&screen};
  return encode_png(Panels(one), error, scale);
}

std::vector<std::uint8_t> encode_png(Panels screens, std::string& error, int scale) {
  try {
    return encode(screens, error, scale);
  } catch (const std::bad_alloc&) {
    error = error_text(ENOMEM);
    return {};
  }
}

}  // namespace platform
