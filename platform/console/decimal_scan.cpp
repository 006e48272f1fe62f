#include "platform/console/decimal_scan.h"

#include <cstdlib>
#include <string>

namespace platform {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t skip_digits(std::string_view text, std::size_t pos) {
  while (pos < text.size() && is_digit(text[pos]))
    ++pos;
  return pos;
}

// Length of the exponent part at `pos` ("e", sign, digits), or 0 when there is none.
std::size_t exponent_length(std::string_view text, std::size_t pos) {
  if (pos >= text.size() || (text[pos] != 'e' && text[pos] != 'E')) return 0;
  std::size_t end = pos + 1;
  if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
  const std::size_t digits_end = skip_digits(text, end);
  return digits_end == end ? 0 : digits_end - pos;
}

}  // namespace

DecimalScan scan_decimal(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  const std::size_t integer_end = skip_digits(text, pos);
  std::size_t end = integer_end;
  bool has_digits = integer_end > pos;
  if (end < text.size() && text[end] == '.') {
    const std::size_t fraction_end = skip_digits(text, end + 1);
    has_digits = has_digits || fraction_end > end + 1;
    end = fraction_end;
  }
  if (!has_digits) return {0, 0.0f};
  end += exponent_length(text, end);
  // The text matched is plain decimal, which strtof reads the same way in the C locale.
  const std::string number(text.substr(0, end));
  return {end, std::strtof(number.c_str(), nullptr)};
}

}  // namespace platform
