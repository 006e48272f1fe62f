#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Code page 866, the program's character set: the table to Unicode, a compile-time converter for
// the program's texts, and conversions for the terminal and the keyboard.
namespace platform::cp866 {

// What each byte looks like on screen. Bytes below 0x20 and 0x7F are the PC's graphic symbols.
inline constexpr std::array<char32_t, 256> kGlyphUnicode = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  //
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 80
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  //
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 90
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  //
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // A0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // E0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  //
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,  //
};

// The character a byte stands for in text: control bytes stay themselves.
constexpr char32_t text_unicode(std::uint8_t byte) {
  return byte < 0x20 || byte == 0x7F ? char32_t{byte} : kGlyphUnicode[byte];
}

// The byte for a Unicode character, or nothing when code page 866 has none.
constexpr std::optional<std::uint8_t> from_unicode(char32_t c) {
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  for (int byte = 0x80; byte < 0x100; ++byte) {
    if (kGlyphUnicode[static_cast<std::size_t>(byte)] == c) return static_cast<std::uint8_t>(byte);
  }
  return std::nullopt;
}

// Why a UTF-8 sequence cannot be read.
enum class Utf8Fault {
  kNone,
  kBadLead,        // a byte that begins no sequence: a continuation byte, or 0xF8 and up
  kTruncated,      // the sequence ends before its continuation bytes do
  kOverlong,       // a code written in more bytes than it needs, such as 0xC0 0x9B for Esc
  kSurrogate,      // U+D800 to U+DFFF, which stand for no character
  kBeyondUnicode,  // above U+10FFFF
};

// The fault in words, for messages.
constexpr const char* describe(Utf8Fault fault) {
  switch (fault) {
    case Utf8Fault::kBadLead:
      return "a byte that begins no character";
    case Utf8Fault::kTruncated:
      return "a character cut short";
    case Utf8Fault::kOverlong:
      return "an overlong form";
    case Utf8Fault::kSurrogate:
      return "a surrogate";
    case Utf8Fault::kBeyondUnicode:
      return "a code beyond U+10FFFF";
    case Utf8Fault::kNone:
      break;
  }
  return "no fault";
}

// Decodes one UTF-8 sequence at `text[pos]`, advancing `pos` past it. A malformed sequence gives
// nothing, `fault` says why and `pos` stays: only the shortest form of a Unicode scalar value is
// read, so that no other byte sequence can stand for a character (0xC0 0x9B is not Esc).
constexpr std::optional<char32_t> decode_utf8(std::u8string_view text, std::size_t& pos,
                                              Utf8Fault& fault) {
  const auto lead = static_cast<std::uint8_t>(text[pos]);
  const int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
  fault = Utf8Fault::kBadLead;
  if (length == 0) return std::nullopt;
  fault = Utf8Fault::kTruncated;
  if (pos + static_cast<std::size_t>(length) > text.size()) return std::nullopt;
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<std::uint8_t>(text[pos + static_cast<std::size_t>(k)]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  constexpr char32_t kShortestFrom[] = {0, 0, 0x80, 0x800, 0x10000};
  fault = c < kShortestFrom[length]    ? Utf8Fault::kOverlong
          : c >= 0xD800 && c <= 0xDFFF ? Utf8Fault::kSurrogate
          : c > 0x10FFFF               ? Utf8Fault::kBeyondUnicode
                                       : Utf8Fault::kNone;
  if (fault != Utf8Fault::kNone) return std::nullopt;
  pos += static_cast<std::size_t>(length);
  return c;
}

constexpr std::optional<char32_t> decode_utf8(std::u8string_view text, std::size_t& pos) {
  Utf8Fault fault{};
  return decode_utf8(text, pos, fault);
}

// The characters of a UTF-8 text, read up to its first malformed sequence: the rest of such a
// text is unreadable. `whole` says whether that was all of it.
struct DecodedText {
  std::u32string characters;
  bool whole = true;
};
// The one reader of UTF-8 texts that come from outside (typed, a page's keys, captions); each
// use turns the characters into codes of its own choosing (from_unicode).
DecodedText decode_utf8_text(std::string_view utf8);

// A zero-terminated code page 866 string made at compile time.
template <std::size_t N>
struct Text {
  std::array<char, N> bytes{};
  constexpr const char* c_str() const { return bytes.data(); }
};

// Converts a UTF-8 literal to code page 866 at compile time; a character outside the code page
// stops the compilation.
template <std::size_t N>
consteval Text<N> encode(const char8_t (&utf8)[N]) {
  Text<N> out;
  const std::u8string_view view(utf8, N - 1);
  std::size_t in = 0;
  std::size_t written = 0;
  while (in < view.size()) {
    const auto c = decode_utf8(view, in);
    if (!c) throw "malformed UTF-8";
    const auto byte = from_unicode(*c);
    if (!byte) throw "character outside code page 866";
    out.bytes[written++] = static_cast<char>(*byte);
  }
  return out;
}

// Code page 866 bytes as UTF-8, for the terminal.
std::string to_utf8(std::string_view bytes);

}  // namespace platform::cp866
