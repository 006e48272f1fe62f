#include "platform/core/decimal_scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

// A whole number of any size, least significant 32 bits first, with what the conversion needs.
class WholeNumber {
 public:
  explicit WholeNumber(std::uint32_t value) { limbs_.push_back(value); }

  void multiply_add(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  void shift_left(int bits) {
    const auto limbs = static_cast<std::size_t>(bits / 32);
    const int rest = bits % 32;
    if (rest != 0) {
      std::uint32_t carry = 0;
      for (std::uint32_t& limb : limbs_) {
        const std::uint32_t next = limb >> (32 - rest);
        limb = (limb << rest) | carry;
        carry = next;
      }
      if (carry != 0) limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), limbs, 0);
  }

  int bit_length() const {
    return static_cast<int>(32 * (limbs_.size() - 1)) + std::bit_width(limbs_.back());
  }

  bool is_zero() const { return limbs_.size() == 1 && limbs_[0] == 0; }

  // -1, 0 or 1 as this is below, equal to or above `other`.
  int compare(const WholeNumber& other) const {
    if (limbs_.size() != other.limbs_.size()) return limbs_.size() < other.limbs_.size() ? -1 : 1;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      if (limbs_[i] != other.limbs_[i]) return limbs_[i] < other.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

  // Takes `other`, which is not above this, away.
  void subtract(const WholeNumber& other) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      std::int64_t difference = std::int64_t{limbs_[i]} - borrow;
      if (i < other.limbs_.size()) difference -= other.limbs_[i];
      borrow = difference < 0 ? 1 : 0;
      limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
    }
    while (limbs_.size() > 1 && limbs_.back() == 0)
      limbs_.pop_back();
  }

 private:
  std::vector<std::uint32_t> limbs_;
};

// More significant digits than this never change the nearest single value: the digits after
// them count only as being there or not (a last 1 in their place).
constexpr std::size_t kMostDigits = 800;

// floor(numerator / denominator * 2^shift), which is below 2^28; `numerator` keeps the rest.
std::uint32_t scaled_quotient(WholeNumber& numerator, WholeNumber denominator, int shift) {
  if (shift > 0) numerator.shift_left(shift);
  if (shift < 0) denominator.shift_left(-shift);
  std::uint32_t quotient = 0;
  for (int bit = 27; bit >= 0; --bit) {
    WholeNumber part = denominator;
    part.shift_left(bit);
    if (numerator.compare(part) >= 0) {
      numerator.subtract(part);
      quotient |= 1u << bit;
    }
  }
  return quotient;
}

// `bits` (a significand and, below it, the bit that rounds) rounded to the nearest, halves to
// even; `rest` says whether anything is left below them.
std::uint32_t rounded(std::uint32_t bits, bool rest) {
  const std::uint32_t significand = bits >> 1;
  const bool round_up = (bits & 1u) != 0 && (rest || (significand & 1u) != 0);
  return significand + (round_up ? 1 : 0);
}

constexpr std::uint32_t kInfinityBits = 0x7F800000;

// The bits of the nearest single value to digits times ten to `exponent` (digits without
// leading zeros, not all zero), rounding halves to even.
std::uint32_t nearest_single_bits(std::string_view digits, int exponent) {
  const int magnitude = static_cast<int>(digits.size()) + exponent;  // value < 10^magnitude
  if (magnitude > 39) return kInfinityBits;                          // at least 10^39
  if (magnitude < -46) return 0;  // below 10^-47: nearer zero than the least subnormal
  WholeNumber numerator(0);
  for (const char digit : digits)
    numerator.multiply_add(10, static_cast<std::uint32_t>(digit - '0'));
  WholeNumber denominator(1);
  for (int i = exponent; i > 0; --i)
    numerator.multiply_add(10, 0);
  for (int i = exponent; i < 0; ++i)
    denominator.multiply_add(10, 0);
  // value = numerator / denominator, within a factor of two of 2^length.
  const int length = numerator.bit_length() - denominator.bit_length();
  WholeNumber rest = numerator;
  // 2^25 <= quotient < 2^27: the significand's 24 bits, the rounding bit and one or two more.
  const int shift = 26 - length;
  std::uint32_t quotient = scaled_quotient(rest, denominator, shift);
  int binary_exponent = std::bit_width(quotient) - 1 - shift;  // 2^it <= value < 2^(it + 1)
  if (binary_exponent < -126) {
    // Subnormal, in units of 2^-149, with the rounding bit below them.
    rest = numerator;
    quotient = scaled_quotient(rest, denominator, 150);
    return rounded(quotient, !rest.is_zero());  // 2^23: the least normal value, as it should
  }
  bool below = !rest.is_zero();
  while (std::bit_width(quotient) > 25) {
    below = below || (quotient & 1u) != 0;
    quotient >>= 1;
  }
  std::uint32_t significand = rounded(quotient, below);
  if (significand == (1u << 24)) {
    significand >>= 1;
    ++binary_exponent;
  }
  if (binary_exponent > 127) return kInfinityBits;
  return (static_cast<std::uint32_t>(binary_exponent + 127) << 23) | (significand & 0x7FFFFF);
}

// The nearest single value to the decimal number `text` (sign, digits, point, exponent), read
// exactly: every host reads a typed Q to the same value.
float read_decimal(std::string_view text) {
  std::size_t pos = 0;
  const bool negative = text[pos] == '-';
  if (text[pos] == '+' || text[pos] == '-') ++pos;
  std::string digits;
  int exponent = 0;
  bool after_point = false;
  bool more = false;  // a digit that is not zero past kMostDigits
  for (; pos < text.size() && (is_digit(text[pos]) || text[pos] == '.'); ++pos) {
    const char c = text[pos];
    if (c == '.') {
      after_point = true;
      continue;
    }
    if (after_point) --exponent;
    if (digits.empty() && c == '0') continue;
    if (digits.size() < kMostDigits) {
      digits += c;
    } else {
      ++exponent;
      more = more || c != '0';
    }
  }
  if (more) {
    digits += '1';
    --exponent;
  }
  if (pos < text.size()) {  // the exponent: its digits as far as they can matter
    ++pos;
    const bool exponent_negative = text[pos] == '-';
    if (text[pos] == '+' || text[pos] == '-') ++pos;
    int written = 0;
    for (; pos < text.size(); ++pos)
      written = std::min(written * 10 + (text[pos] - '0'), 100000);
    exponent += exponent_negative ? -written : written;
  }
  const std::uint32_t bits =
      (digits.empty() ? 0 : nearest_single_bits(digits, exponent)) | (negative ? 0x80000000u : 0u);
  float value;
  std::memcpy(&value, &bits, sizeof value);  // bit_cast, which Emscripten's library lacks
  return value;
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
  return {end, read_decimal(text.substr(0, end))};
}

}  // namespace platform
