/*
 * Decodes UTF-8 text to Unicode characters, and encodes code page 866 bytes as UTF-8.
 */
#include "platform/core/cp866.h"

namespace platform::cp866 {

DecodedText decode_utf8_text(std::string_view utf8) {
  const std::u8string_view text(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size());
  DecodedText decoded;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto c = decode_utf8(text, pos);
    if (!c) {
      // decode_utf8 leaves pos where it was on a malformed sequence, so without the break the loop
      // would never end.
      decoded.whole = false;
      break;
    }
    decoded.characters += *c;
  }
  return decoded;
}

std::string to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char byte : bytes) {
    const char32_t c = text_unicode(static_cast<std::uint8_t>(byte));
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // Byte 0x80 is U+0410, which becomes 0xD0 0x90.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three bytes are enough, as no entry of the table is above 0xFFFF.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace platform::cp866
