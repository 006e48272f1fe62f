// The %f number reader on arbitrary bytes: it never reads past the text, matches only text
// that starts like a number, and reads its own match back the same.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/core/decimal_scan.h"

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// True when the text starts with an optional sign, then a digit or a point and a digit.
bool starts_with_number(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  if (pos < text.size() && text[pos] == '.') ++pos;
  return pos < text.size() && is_digit(text[pos]);
}

bool same_bits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void check_match(std::string_view text, const platform::DecimalScan& scan) {
  const char first = text[0];
  FUZZ_CHECK(first == '+' || first == '-' || first == '.' || is_digit(first));
  FUZZ_CHECK(!std::isnan(scan.value));
  FUZZ_CHECK(std::signbit(scan.value) == (first == '-'));
  FUZZ_CHECK(scan.length == text.size() || !is_digit(text[scan.length]));
  const platform::DecimalScan again = platform::scan_decimal(text.substr(0, scan.length));
  FUZZ_CHECK(again.length == scan.length);
  FUZZ_CHECK(same_bits(again.value, scan.value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const platform::DecimalScan scan = platform::scan_decimal(text);
  FUZZ_CHECK(scan.length <= size);
  FUZZ_CHECK((scan.length > 0) == starts_with_number(text));
  if (scan.length > 0) check_match(text, scan);
  return 0;
}
