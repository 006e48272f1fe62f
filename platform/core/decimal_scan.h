#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

struct DecimalScan {
  std::size_t length;  // bytes of the number; 0 when no number starts the text
  float value;
};

// Reads the longest decimal number at the start of `text`: an optional sign, digits with an
// optional point (or a point and digits), and an optional exponent with at least one digit.
// No words ("nan", "inf") and no hexadecimal. A number beyond single precision is infinity of
// its sign; one too small becomes zero or a subnormal, as the nearest single value.
DecimalScan scan_decimal(std::string_view text);

}  // namespace platform
