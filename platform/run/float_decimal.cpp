#include "platform/run/float_decimal.h"

#include <cmath>
#include <cstdint>

namespace platform {
namespace {

// The exact value of a finite, non-negative float as decimal digits: a float is its 24-bit
// significand times a power of two, and times two to the -n it is the significand times five
// to the n, over ten to the n. At most 113 digits (the smallest subnormal has 105, the largest
// float 39).
class ExactDecimal {
 public:
  explicit ExactDecimal(float magnitude) {
    int exponent = 0;
    const float fraction = std::frexp(magnitude, &exponent);  // fraction × 2^exponent
    auto significand = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
    int power = exponent - 24;
    // An even significand halves: no more than 149 fives for the smallest subnormal.
    for (; significand != 0 && significand % 2 == 0 && power < 0; significand /= 2)
      ++power;
    for (; significand != 0; significand /= 10)
      low_first_[count_++] = static_cast<std::uint8_t>(significand % 10);
    for (int i = 0; i < power; ++i)
      multiply(2);
    for (int i = 0; i < -power; ++i)
      multiply(5);
    scale_ = count_ == 0 || power >= 0 ? 0 : -power;
  }

  // How many digits; 0 for zero.
  int count() const { return count_; }
  // The `i`th digit from the most significant one; 0 past the last.
  int digit(int i) const { return i < count_ ? low_first_[count_ - 1 - i] : 0; }
  // The value is the digits × 10^-scale.
  int scale() const { return scale_; }
  // Whether every digit from the `i`th on is 0.
  bool zero_from(int i) const {
    for (; i < count_; ++i) {
      if (digit(i) != 0) return false;
    }
    return true;
  }

 private:
  void multiply(int factor) {
    int carry = 0;
    for (int i = 0; i < count_; ++i) {
      const int product = low_first_[i] * factor + carry;
      low_first_[i] = static_cast<std::uint8_t>(product % 10);
      carry = product / 10;
    }
    if (carry != 0) low_first_[count_++] = static_cast<std::uint8_t>(carry);
  }

  std::uint8_t low_first_[120] = {};
  int count_ = 0;
  int scale_ = 0;
};

void append_sign(std::string& text, float value) {
  if (std::signbit(value)) text.push_back('-');
}

std::string not_finite_text(float value) {
  std::string text;
  append_sign(text, value);
  text.append(std::isnan(value) ? "nan" : "inf");
  return text;
}

}  // namespace

std::string scientific_text(float value, int precision) {
  if (!std::isfinite(value)) return not_finite_text(value);
  const ExactDecimal exact(std::fabs(value));
  // The first precision + 1 digits, rounded on the rest, ties to even.
  precision = precision < 0 ? 0 : precision > 9 ? 9 : precision;
  const int kept = precision + 1;
  char digits[16] = {};
  for (int i = 0; i < kept; ++i)
    digits[i] = static_cast<char>('0' + exact.digit(i));
  const int dropped = exact.digit(kept);
  const bool tie = dropped == 5 && exact.zero_from(kept + 1);
  int exponent = exact.count() == 0 ? 0 : exact.count() - 1 - exact.scale();
  if (dropped > 5 || (dropped == 5 && (!tie || (digits[kept - 1] - '0') % 2 == 1))) {
    int i = kept - 1;
    for (; i >= 0 && digits[i] == '9'; --i)
      digits[i] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {  // 9.99 became 10.0: one digit more before the point, one less after it
      digits[0] = '1';
      ++exponent;
    }
  }
  std::string text;
  append_sign(text, value);
  text.push_back(digits[0]);
  if (precision > 0) {
    text.push_back('.');
    text.append(digits + 1, static_cast<std::size_t>(precision));
  }
  text.push_back('e');
  text.push_back(exponent < 0 ? '-' : '+');
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude >= 100) text.push_back(static_cast<char>('0' + magnitude / 100));
  text.push_back(static_cast<char>('0' + magnitude / 10 % 10));
  text.push_back(static_cast<char>('0' + magnitude % 10));
  return text;
}

std::string whole_number_text(float value) {
  if (!std::isfinite(value)) return not_finite_text(value);
  const ExactDecimal exact(std::fabs(value));
  std::string text;
  append_sign(text, value);
  // The digits after the point are all zeros in a whole number.
  const int whole_digits = exact.count() - exact.scale();
  if (whole_digits <= 0) text.push_back('0');
  for (int i = 0; i < whole_digits; ++i)
    text.push_back(static_cast<char>('0' + exact.digit(i)));
  return text;
}

}  // namespace platform
