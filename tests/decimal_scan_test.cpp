// The decimal reader against the C library's strtof: the same nearest single value, bit for bit,
// for the numbers where rounding is hard and for many random ones.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string>

#include "platform/core/decimal_scan.h"

namespace {

using platform::scan_decimal;

std::uint32_t bits_of(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

void expect_as_strtof(const std::string& text) {
  const platform::DecimalScan scan = scan_decimal(text);
  ASSERT_EQ(scan.length, text.size()) << text;
  EXPECT_EQ(bits_of(scan.value), bits_of(std::strtof(text.c_str(), nullptr))) << text;
}

TEST(DecimalScan, ReadsTheNearestSingleValueWhereRoundingIsHard) {
  const char* const cases[] = {
      "0",
      "-0",
      "0.0e5",
      "1",
      "25",
      "26.5",
      "27",
      "0.1",
      "24.99999999",
      "3.4028234e38",
      "3.40282346638528859811704183484516925440e38",  // the largest single value
      "3.4028235677973366e38",                        // just below the half to infinity
      "3.4028235677973367e38",                        // the half to infinity
      "3.5e38",
      "1.17549435e-38",  // the least normal value
      "1.1754942e-38",   // the largest subnormal, about
      "1.4e-45",
      "1.401298464324817e-45",   // the least subnormal
      "7.006492321624085e-46",   // half the least subnormal: to even, 0
      "7.0064923216240862e-46",  // just above the half
      "2.1019476964872256e-45",  // one and a half: to even, two
      "16777216",
      "16777217",
      "16777218",
      "16777219",  // halves at 2^24: to even
      "33554435",
      "0.500000000000000000000000000001",
      "9999999999999999999999999999",
      "1e-50",
      "1e39",
      "-1e39",
      "123456789012345678901234567890e-20",
      ".5",
      "5.",
      "+7.25E+1",
      "00000000000000000000000000000000000000000012.5000000000000000000000000000000000000",
  };
  for (const char* text : cases)
    expect_as_strtof(text);
}

// A digit far past where a single value can tell still decides a half.
TEST(DecimalScan, ADigitFarBeyondTheHalfStillCounts) {
  // Built by appending: GCC's optimiser misreads a chain of + on strings as an overlapping copy.
  const auto joined = [](std::initializer_list<std::string> parts) {
    std::string text;
    for (const std::string& part : parts)
      text.append(part);
    return text;
  };
  const std::string half = joined({"16777217.", std::string(1000, '0')});
  expect_as_strtof(half);
  expect_as_strtof(joined({half, "1"}));
  expect_as_strtof(joined({"0.", std::string(2000, '0'), "1"}));
  expect_as_strtof(joined({std::string(900, '9'), "e-870"}));
}

TEST(DecimalScan, ReadsRandomDecimalsAsStrtofDoes) {
  std::mt19937_64 random(20261231);
  std::uniform_int_distribution<int> length(1, 25);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> exponent(-60, 45);
  for (int i = 0; i < 20000; ++i) {
    std::string text = random() % 2 ? "-" : "";
    const int digits = length(random);
    const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    text.append("e").append(std::to_string(exponent(random)));
    expect_as_strtof(text);
    if (HasFailure()) return;
  }
}

// Single values written with nine significant digits, and the halves between neighbours, read
// back as strtof reads them.
TEST(DecimalScan, ReadsSingleValuesAndTheHalvesBetweenThem) {
  std::mt19937 random(866);
  for (int i = 0; i < 5000; ++i) {
    const auto bits = static_cast<std::uint32_t>(random()) & 0x7F7FFFFF;
    const float value = std::bit_cast<float>(bits);
    const double half =
        (static_cast<double>(value) + static_cast<double>(std::bit_cast<float>(bits + 1))) / 2;
    char text[64];
    std::snprintf(text, sizeof text, "%.9e", static_cast<double>(value));
    expect_as_strtof(text);
    std::snprintf(text, sizeof text, "%.25e", half);
    expect_as_strtof(text);
    if (HasFailure()) return;
  }
}

}  // namespace
