#pragma once

// Reads a recorded GIF back with giflib: its screen, palette, frames and their delays.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace canal_test {

// One image of the GIF: its rectangle and how long it stands, in hundredths of a second.
struct Frame {
  int left, top, width, height;
  int delay_cs;
};

// The whole GIF: its screen size, frames with their pixels (palette indices), whether it loops,
// and its global palette as 0xRRGGBB.
struct ReadBack {
  int width = 0, height = 0;
  std::vector<Frame> frames;
  std::vector<std::vector<std::uint8_t>> rasters;
  bool loops = false;
  std::vector<std::uint32_t> palette;
};

// Reads the GIF at `path`; fails the test, returning nothing read, when it cannot.
inline ReadBack read_gif(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  ReadBack result;
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "cannot read " << path;
    return result;
  }
  for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
    const GifColorType c = gif->SColorMap->Colors[i];
    result.palette.push_back(static_cast<std::uint32_t>(c.Red << 16 | c.Green << 8 | c.Blue));
  }
  result.width = gif->SWidth;
  result.height = gif->SHeight;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    result.rasters.emplace_back(
        image.RasterBits, image.RasterBits + static_cast<std::ptrdiff_t>(image.ImageDesc.Width) *
                                                 image.ImageDesc.Height);
    GraphicsControlBlock control;
    DGifSavedExtensionToGCB(gif, i, &control);
    result.frames.push_back({image.ImageDesc.Left, image.ImageDesc.Top, image.ImageDesc.Width,
                             image.ImageDesc.Height, control.DelayTime});
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<char*>(block.Bytes), 11) == "NETSCAPE2.0") {
        result.loops = true;
      }
    }
  }
  DGifCloseFile(gif, &error);
  return result;
}

// The delay of every frame of the GIF at `path`, in hundredths of a second, read from its
// blocks without decoding a picture: for recordings of tens of thousands of frames, which
// giflib's reader takes in time that grows with the square of their number (it grows its list
// of frames one at a time). Fails the test, returning what it read, at a block it cannot walk.
inline std::vector<int> gif_delays(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<int> delays;
  const auto colour_table = [](std::uint8_t flags) {
    return (flags & 0x80) != 0 ? 3 * (2 << (flags & 7)) : 0;
  };
  std::size_t at = 13;  // the header and the logical screen descriptor
  if (bytes.size() < at) {
    ADD_FAILURE() << path << " is too short for a GIF";
    return delays;
  }
  at += static_cast<std::size_t>(colour_table(bytes[10]));
  const auto skip_sub_blocks = [&] {
    while (at < bytes.size() && bytes[at] != 0)
      at += bytes[at] + 1u;
    ++at;
  };
  while (at < bytes.size() && bytes[at] != 0x3B) {
    if (bytes[at] == 0x21 && at + 6 < bytes.size() && bytes[at + 1] == 0xF9) {
      delays.push_back(bytes[at + 4] | bytes[at + 5] << 8);
      at += 2;
      skip_sub_blocks();
    } else if (bytes[at] == 0x21) {
      at += 2;
      skip_sub_blocks();
    } else if (bytes[at] == 0x2C && at + 10 < bytes.size()) {
      at += 10 + static_cast<std::size_t>(colour_table(bytes[at + 9])) + 1;  // and the LZW size
      skip_sub_blocks();
    } else {
      ADD_FAILURE() << path << ": no GIF block at byte " << at;
      return delays;
    }
  }
  return delays;
}

}  // namespace canal_test
