// The decimal forms of a float without the C library's formatting, held to printf itself.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/run/float_decimal.h"

namespace {

using platform::scientific_text;
using platform::whole_number_text;

// The float widens to double without loss, so printf rounds the float's exact value and its text
// can serve as the reference. At precision 9 the longest result, such as "-1.401298464e-45", has
// 16 characters, well inside the buffer.
std::string printf_scientific(float value, int precision) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", precision, static_cast<double>(value));
  return text;
}

// The largest float has 39 digits before the point; with a sign and the terminator that makes 41
// characters, so 64 are enough.
std::string printf_whole(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
  return text;
}

// Values where rounding, carrying and the exponent's form are tested hardest: ties of even
// and odd digits, a carry into a new digit, the extremes, subnormals, zeros and non-numbers.
const std::vector<float> kEdgeValues = {0.0F,
                                        -0.0F,
                                        1.0F,
                                        -1.0F,
                                        0.5F,
                                        2.5F,
                                        3.5F,
                                        0.125F,
                                        9.5F,
                                        99.5F,
                                        999.5F,
                                        9.999999F,
                                        20.0F,
                                        26.5F,
                                        0.1F,
                                        0.3F,
                                        30.0F,
                                        1e-5F,
                                        123456792.0F,
                                        16777216.0F,
                                        8388609.0F,
                                        std::numeric_limits<float>::max(),
                                        std::numeric_limits<float>::min(),
                                        std::numeric_limits<float>::denorm_min(),
                                        -std::numeric_limits<float>::denorm_min(),
                                        std::numeric_limits<float>::infinity(),
                                        -std::numeric_limits<float>::infinity(),
                                        std::numeric_limits<float>::quiet_NaN(),
                                        -std::numeric_limits<float>::quiet_NaN(),
                                        1e10F,
                                        1e-10F,
                                        7.0e-45F};

TEST(FloatDecimal, ScientificFormIsPrintfsForEdgeValues) {
  // Text is compared, not numbers: a NaN never equals itself and -0 equals 0, so comparing values
  // would fail on the first and miss a lost sign on the second.
  for (const float value : kEdgeValues) {
    // Precision 0 leaves out the decimal point and meets the ties: 2.5 gives "2e+00", 3.5 gives
    // "4e+00", and 9.5 carries into a new digit as "1e+01".
    for (int precision = 0; precision <= 9; ++precision) {
      EXPECT_EQ(scientific_text(value, precision), printf_scientific(value, precision))
          << "value " << value << ", precision " << precision;
    }
  }
}

// A sweep through every exponent of the float's range, with significands of every kind.
TEST(FloatDecimal, ScientificFormIsPrintfsAcrossTheWholeRange) {
  int compared = 0;
  // The patterns run from the least subnormal up to, but not including, infinity at 0x7F800000.
  // One exponent spans 8388608 patterns, so this stride lands in every exponent at least eight
  // times, and being odd it keeps changing the low bits.
  for (std::uint32_t bits = 1; bits < 0x7F800000U; bits += 999983U) {
    const auto value = std::bit_cast<float>(bits);
    for (const int precision : {0, 1, 2, 5, 8}) {
      // ASSERT ends the sweep at the first mismatch, where EXPECT could print thousands; the bit
      // pattern in the message identifies the value exactly.
      ASSERT_EQ(scientific_text(value, precision), printf_scientific(value, precision))
          << "bits 0x" << std::hex << bits << ", precision " << std::dec << precision;
      ASSERT_EQ(scientific_text(-value, precision), printf_scientific(-value, precision));
      ++compared;
    }
  }
  // Guards against a sweep that passes because it hardly ran: 2140 patterns at five precisions
  // make 10700 comparisons.
  EXPECT_GT(compared, 2000);
}

TEST(FloatDecimal, WholeNumbersArePrintfsExactDigits) {
  std::vector<float> wholes = {
      0.0F,        -0.0F,       1.0F,         20.0F, -30.0F,
      16777216.0F, 16777218.0F, 123456792.0F, 1e20F, std::numeric_limits<float>::max()};
  // The stride is under a quarter of an exponent's 8388608 patterns, so every exponent from 2^23
  // up is visited at least four times. Most of these numbers have more digits than a float can
  // tell apart, and all of them must still match.
  for (std::uint32_t bits = 0x4B000000U; bits < 0x7F800000U; bits += 1999993U)
    wholes.push_back(std::bit_cast<float>(bits));  // 2^23 and up: whole numbers all
  for (const float value : wholes)
    EXPECT_EQ(whole_number_text(value), printf_whole(value)) << value;
}

}  // namespace
