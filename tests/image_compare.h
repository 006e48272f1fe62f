#pragma once

#include <png.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/output_file.h"
#include "platform/app/png_encoder.h"
#include "platform/core/palette.h"

namespace canal_test {

// Reads a PNG written with the standard palette back into palette indices; nothing when the
// file is missing or holds a colour outside the palette.
inline std::optional<std::vector<std::uint8_t>> read_indices(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  const bool right_size =
      image.width == platform::kScreenWidth && image.height == platform::kScreenHeight;
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0 || !right_size) {
    png_image_free(&image);
    return std::nullopt;
  }
  std::vector<std::uint8_t> indices(rgb.size() / 3);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const std::uint32_t colour =
        static_cast<std::uint32_t>(rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2]);
    std::size_t index = 0;
    while (index < platform::kPaletteRgb.size() && platform::kPaletteRgb[index] != colour)
      ++index;
    if (index == platform::kPaletteRgb.size()) return std::nullopt;
    indices[i] = static_cast<std::uint8_t>(index);
  }
  return indices;
}

// Writes the screen as a PNG to `path`, whole or not at all.
inline void write_picture(const std::string& path, const platform::Framebuffer& screen) {
  std::string error;
  std::ostringstream no_standard_output;
  const std::vector<std::uint8_t> png = platform::encode_png(screen, error);
  if (png.empty() || platform::write_output(path, png, no_standard_output) != 0)
    ADD_FAILURE() << "cannot write " << path << " " << error;
}

// Compares the screen with the golden picture `name`.png in CANAL_GOLDEN_DIR, index by index.
// A missing golden picture is written and the comparison fails; a mismatch writes the actual
// picture beside the golden one as `name`.actual.png.
inline ::testing::AssertionResult matches_golden(const platform::Framebuffer& screen,
                                                 const std::string& name) {
  const std::filesystem::path golden = std::filesystem::path(CANAL_GOLDEN_DIR) / (name + ".png");
  const auto expected = read_indices(golden.string());
  if (!expected) {
    std::filesystem::create_directories(golden.parent_path());
    write_picture(golden.string(), screen);
    return ::testing::AssertionFailure() << "no golden picture; wrote " << golden;
  }
  std::size_t differing = 0;
  std::size_t first = 0;
  for (std::size_t i = expected->size(); i-- > 0;) {
    if ((*expected)[i] != screen.data()[i]) {
      ++differing;
      first = i;
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  const std::filesystem::path actual = golden.parent_path() / (name + ".actual.png");
  write_picture(actual.string(), screen);
  return ::testing::AssertionFailure()
         << differing << " pixels differ from " << golden << ", the first at ("
         << first % platform::kScreenWidth << ", " << first / platform::kScreenWidth
         << "); the actual picture is " << actual;
}

}  // namespace canal_test
