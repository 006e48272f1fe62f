#pragma once

#include <cstdint>

namespace platform {

// Writes `width` pixels from `in` to `out`, each `scale` times: a row of an enlarged picture,
// `width` x `scale` pixels long.
inline void enlarge_row(const std::uint8_t* in, int width, int scale, std::uint8_t* out) {
  for (int x = 0; x < width * scale; ++x)
    out[x] = in[x / scale];
}

}  // namespace platform
