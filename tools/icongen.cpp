// Build-time generator of the program's icons from a picture that the program itself wrote.
//
//   icongen SCREEN.png LEFT TOP SIDE SIZE OUT.png
//
// Cuts the square of SIDE pixels whose top-left corner is (LEFT, TOP) out of SCREEN.png and
// writes it as a SIZE x SIZE indexed PNG, scaled as tools/icon_image.h says. Exit status 0 when
// OUT.png was written, 1 when it could not be, 2 for bad arguments.

#include <png.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "tools/icon_image.h"

namespace {

std::optional<int> whole_number(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The picture in `path` as RGB; nullopt (having said why) when it cannot be read.
std::optional<icon::Picture> read_picture(const char* path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path) == 0) {
    std::fprintf(stderr, "icongen: cannot read %s: %s\n", path, image.message);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "icongen: cannot read %s: %s\n", path, image.message);
    png_image_free(&image);
    return std::nullopt;
  }
  icon::Picture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  for (std::size_t i = 0; i < rgb.size(); i += 3)
    picture.pixels.push_back(std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 |
                             rgb[i + 2]);
  return picture;
}

// The picture as an indexed PNG of the colours it holds, in the order they first appear (the
// program's screens have 16 at most), and a small file for it; as RGB past 256 colours.
bool write_picture(const icon::Picture& picture, const char* path) {
  constexpr std::size_t kMostIndexed = 256;
  std::vector<std::uint32_t> colours;
  std::vector<png_byte> indices;
  for (const std::uint32_t pixel : picture.pixels) {
    auto found = std::find(colours.begin(), colours.end(), pixel);
    if (found == colours.end()) {
      if (colours.size() == kMostIndexed) break;
      found = colours.insert(found, pixel);
    }
    indices.push_back(static_cast<png_byte>(found - colours.begin()));
  }
  const bool indexed = indices.size() == picture.pixels.size();
  std::vector<png_byte> samples;
  for (const std::uint32_t pixel : indexed ? colours : picture.pixels) {
    samples.push_back(static_cast<png_byte>(pixel >> 16));
    samples.push_back(static_cast<png_byte>(pixel >> 8));
    samples.push_back(static_cast<png_byte>(pixel));
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = indexed ? PNG_FORMAT_RGB_COLORMAP : PNG_FORMAT_RGB;
  image.colormap_entries = indexed ? static_cast<png_uint_32>(colours.size()) : 0;
  const bool written =
      indexed ? png_image_write_to_file(&image, path, 0, indices.data(), 0, samples.data()) != 0
              : png_image_write_to_file(&image, path, 0, samples.data(), 0, nullptr) != 0;
  if (!written) {
    std::fprintf(stderr, "icongen: cannot write %s: %s\n", path, image.message);
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr int kMaxSize = 1024;
  const auto left = argc == 7 ? whole_number(argv[2]) : std::nullopt;
  const auto top = argc == 7 ? whole_number(argv[3]) : std::nullopt;
  const auto side = argc == 7 ? whole_number(argv[4]) : std::nullopt;
  const auto size = argc == 7 ? whole_number(argv[5]) : std::nullopt;
  if (!left || !top || !side || !size || *size < 1 || *size > kMaxSize) {
    std::fprintf(stderr, "usage: icongen SCREEN.png LEFT TOP SIDE SIZE OUT.png (SIZE 1..%d)\n",
                 kMaxSize);
    return 2;
  }
  const auto screen = read_picture(argv[1]);
  if (!screen) return 1;
  const icon::Square square{*left, *top, *side};
  if (!icon::contains(*screen, square)) {
    std::fprintf(stderr, "icongen: the square %d,%d side %d is not inside %s (%d x %d)\n", *left,
                 *top, *side, argv[1], screen->width, screen->height);
    return 2;
  }
  return write_picture(icon::scale_square(*screen, square, *size), argv[6]) ? 0 : 1;
}
