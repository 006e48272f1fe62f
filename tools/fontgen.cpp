// Build-time generator of the font tables compiled into the program.
//
//   fontgen TEXT8.psf.gz CONSOLE16.psf.gz GOTHIC.jhf OUT.cpp
//
// The PSF fonts are read through their Unicode tables, so that every code page 866 byte gets the
// glyph of the character it shows. The Hershey file gives the stroked Gothic font for ASCII
// 32..127. The output defines the objects declared in platform/graphics/fonts.h and depends only
// on the contents of the input files.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/cp866.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct FontError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string base_name(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- PSF version 1 -----------------------------------------------------------------------------

constexpr std::uint8_t kPsf1Magic0 = 0x36;
constexpr std::uint8_t kPsf1Magic1 = 0x04;
constexpr std::uint8_t kPsf1Mode512 = 0x01;
constexpr std::uint8_t kPsf1ModeHasTable = 0x02;
constexpr std::uint16_t kPsf1StartSequence = 0xFFFE;
constexpr std::uint16_t kPsf1EndOfGlyph = 0xFFFF;

Bytes read_gzip(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) throw FontError("cannot open " + path);
  Bytes data;
  std::uint8_t buffer[4096];
  int got = 0;
  while ((got = gzread(file, buffer, sizeof buffer)) > 0)
    data.insert(data.end(), buffer, buffer + got);
  const bool failed = got < 0;
  gzclose(file);
  if (failed) throw FontError("cannot read " + path + " (corrupt gzip data)");
  return data;
}

struct PsfFont {
  int height = 0;
  std::vector<Bytes> glyphs;                 // one byte a row
  std::map<char32_t, std::size_t> glyph_of;  // the first glyph that lists a code point
};

// Reads the Unicode table: for each glyph, code points until 0xFFFF; a 0xFFFE starts
// combining sequences, which name no single character and are skipped.
void read_unicode_table(const Bytes& data, std::size_t offset, PsfFont& font,
                        const std::string& path) {
  for (std::size_t glyph = 0; glyph < font.glyphs.size(); ++glyph) {
    bool in_sequence = false;
    for (;;) {
      if (offset + 2 > data.size()) throw FontError(path + ": Unicode table is cut short");
      const std::uint16_t code = static_cast<std::uint16_t>(data[offset] | data[offset + 1] << 8);
      offset += 2;
      if (code == kPsf1EndOfGlyph) break;
      if (code == kPsf1StartSequence) in_sequence = true;
      if (!in_sequence) font.glyph_of.emplace(code, glyph);
    }
  }
}

PsfFont read_psf1(const std::string& path) {
  const Bytes data = read_gzip(path);
  if (data.size() < 4 || data[0] != kPsf1Magic0 || data[1] != kPsf1Magic1) {
    throw FontError(path + ": not a PSF version 1 font (bad magic)");
  }
  const std::uint8_t mode = data[2];
  if ((mode & kPsf1ModeHasTable) == 0) throw FontError(path + ": the font has no Unicode table");
  PsfFont font;
  font.height = data[3];
  const std::size_t count = (mode & kPsf1Mode512) ? 512 : 256;
  const std::size_t glyph_bytes = static_cast<std::size_t>(font.height);
  const std::size_t table = 4 + count * glyph_bytes;
  if (data.size() < table) throw FontError(path + ": glyph data is cut short");
  for (std::size_t g = 0; g < count; ++g) {
    const auto first = data.begin() + static_cast<std::ptrdiff_t>(4 + g * glyph_bytes);
    font.glyphs.emplace_back(first, first + static_cast<std::ptrdiff_t>(glyph_bytes));
  }
  read_unicode_table(data, table, font, path);
  return font;
}

// Characters that the fonts list under another code point of the same shape: the PC's
// pointers of bytes 0x10 and 0x11 appear as the triangles U+25B6 and U+25C0.
const std::map<char32_t, char32_t> kSameShape = {{0x25BA, 0x25B6}, {0x25C4, 0x25C0}};

std::optional<std::size_t> find_glyph(const PsfFont& font, char32_t code) {
  auto found = font.glyph_of.find(code);
  if (found == font.glyph_of.end()) {
    const auto alias = kSameShape.find(code);
    if (alias != kSameShape.end()) found = font.glyph_of.find(alias->second);
  }
  if (found == font.glyph_of.end()) return std::nullopt;
  return found->second;
}

// The glyph of each code page 866 byte, found through the Unicode character it shows.
// Byte 0 is blank; every other character must be in the font.
std::vector<Bytes> cp866_glyphs(const PsfFont& font, int height, const std::string& path) {
  if (font.height != height) {
    throw FontError(path + ": glyphs are " + std::to_string(font.height) + " rows, expected " +
                    std::to_string(height));
  }
  std::vector<Bytes> glyphs(256, Bytes(static_cast<std::size_t>(height), 0));
  for (std::size_t byte = 1; byte < 256; ++byte) {
    const char32_t code = platform::cp866::kGlyphUnicode[byte];
    const auto glyph = find_glyph(font, code);
    if (!glyph) {
      char hex[32];
      std::snprintf(hex, sizeof hex, "U+%04X (byte 0x%02zX)", static_cast<unsigned>(code), byte);
      throw FontError(path + ": no glyph for " + hex);
    }
    glyphs[byte] = font.glyphs[*glyph];
  }
  return glyphs;
}

// ---- Hershey .jhf ------------------------------------------------------------------------------

constexpr int kHersheyFirstCode = 32;
constexpr int kHersheyGlyphCount = 96;  // ASCII 32..127, in order

struct Point {
  int x;
  int y;
  bool draw;
};

struct HersheyGlyph {
  int left = 0;
  int right = 0;
  std::vector<Point> moves;
};

// One glyph record: a 5-character number, a 3-character vertex count (the bounds pair included)
// and the vertex pairs, each character less 'R'. " R" lifts the pen.
HersheyGlyph parse_hershey_record(const std::string& record, const std::string& where) {
  if (record.size() < 10) throw FontError(where + ": glyph record too short");
  const int vertices = std::stoi(record.substr(5, 3));
  const std::string pairs = record.substr(8);
  if (vertices < 1 || pairs.size() < static_cast<std::size_t>(vertices) * 2) {
    throw FontError(where + ": glyph record has fewer vertices than it announces");
  }
  HersheyGlyph glyph;
  glyph.left = pairs[0] - 'R';
  glyph.right = pairs[1] - 'R';
  bool pen_down = false;
  for (int v = 1; v < vertices; ++v) {
    const char cx = pairs[static_cast<std::size_t>(v) * 2];
    const char cy = pairs[static_cast<std::size_t>(v) * 2 + 1];
    if (cx == ' ' && cy == 'R') {
      pen_down = false;
      continue;
    }
    glyph.moves.push_back({cx - 'R', cy - 'R', pen_down});
    pen_down = true;
  }
  return glyph;
}

// Joins continuation lines: a record runs on while it is shorter than its vertex count says.
std::vector<std::string> read_hershey_records(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw FontError("cannot open " + path);
  std::vector<std::string> records;
  std::string line;
  std::size_t expected = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!records.empty() && records.back().size() < expected) {
      records.back() += line;
      continue;
    }
    if (line.empty()) continue;
    if (line.size() < 8) throw FontError(path + ": malformed glyph header: " + line);
    expected = 8 + 2 * static_cast<std::size_t>(std::stoi(line.substr(5, 3)));
    records.push_back(line);
  }
  return records;
}

std::vector<HersheyGlyph> read_hershey(const std::string& path) {
  const auto records = read_hershey_records(path);
  if (records.size() != kHersheyGlyphCount) {
    throw FontError(path + ": expected " + std::to_string(kHersheyGlyphCount) + " glyphs, found " +
                    std::to_string(records.size()));
  }
  std::vector<HersheyGlyph> glyphs;
  for (std::size_t i = 0; i < records.size(); ++i) {
    glyphs.push_back(parse_hershey_record(records[i], path + " glyph " + std::to_string(i)));
  }
  return glyphs;
}

struct StrokeMetrics {
  int top;
  int baseline;
  int bottom;
};

const HersheyGlyph& glyph_for(const std::vector<HersheyGlyph>& glyphs, char c) {
  return glyphs[static_cast<std::size_t>(c - kHersheyFirstCode)];
}

// top: the highest point of the capitals; baseline: the foot of 'H', a capital without a
// descender; bottom: the lowest point of any glyph. y grows downwards.
StrokeMetrics measure(const std::vector<HersheyGlyph>& glyphs) {
  StrokeMetrics m{std::numeric_limits<int>::max(), std::numeric_limits<int>::min(),
                  std::numeric_limits<int>::min()};
  for (char c = 'A'; c <= 'Z'; ++c) {
    for (const Point& p : glyph_for(glyphs, c).moves)
      m.top = std::min(m.top, p.y);
  }
  for (const Point& p : glyph_for(glyphs, 'H').moves)
    m.baseline = std::max(m.baseline, p.y);
  for (const HersheyGlyph& g : glyphs) {
    for (const Point& p : g.moves)
      m.bottom = std::max(m.bottom, p.y);
  }
  return m;
}

// ---- Output ------------------------------------------------------------------------------------

std::string hex_byte(std::size_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
}

void emit_bitmap_font(std::ostream& out, const char* name, int height,
                      const std::vector<Bytes>& glyphs) {
  out << "const BitmapFont<" << height << "> " << name << "{{{\n";
  for (std::size_t byte = 0; byte < glyphs.size(); ++byte) {
    out << "    {{";
    for (std::size_t row = 0; row < glyphs[byte].size(); ++row) {
      out << (row ? ", 0x" : "0x") << hex_byte(glyphs[byte][row]);
    }
    out << "}},  // " << hex_byte(byte) << "\n";
  }
  out << "}}};\n\n";
}

void emit_stroke_font(std::ostream& out, const std::vector<HersheyGlyph>& glyphs) {
  out << "namespace {\n\nconst StrokeMove kGothicMoves[] = {\n";
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    out << "    // " << i + kHersheyFirstCode << "\n";
    for (const Point& p : glyphs[i].moves) {
      out << "    {" << p.x << ", " << p.y << ", " << (p.draw ? "true" : "false") << "},\n";
    }
  }
  out << "};\n\nconst StrokeGlyph kGothicGlyphs[] = {\n";
  std::size_t first = 0;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    out << "    {" << glyphs[i].left << ", " << glyphs[i].right << ", " << first << ", "
        << glyphs[i].moves.size() << "},  // " << i + kHersheyFirstCode << "\n";
    first += glyphs[i].moves.size();
  }
  const StrokeMetrics m = measure(glyphs);
  out << "};\n\n}  // namespace\n\n"
      << "const StrokeFont kGothic{" << kHersheyFirstCode << ", "
      << kHersheyFirstCode + kHersheyGlyphCount - 1 << ", kGothicGlyphs, kGothicMoves, " << m.top
      << ", " << m.baseline << ", " << m.bottom << "};\n\n";
}

void check_stroke_ranges(const std::vector<HersheyGlyph>& glyphs) {
  std::size_t total = 0;
  for (const HersheyGlyph& g : glyphs)
    total += g.moves.size();
  if (total > std::numeric_limits<std::uint16_t>::max()) throw FontError("too many stroke moves");
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) throw FontError("cannot write " + path);
}

void generate(const std::string& text8, const std::string& console16, const std::string& gothic,
              const std::string& out_path) {
  const auto text_glyphs = cp866_glyphs(read_psf1(text8), 8, text8);
  const auto console_glyphs = cp866_glyphs(read_psf1(console16), 16, console16);
  const auto gothic_glyphs = read_hershey(gothic);
  check_stroke_ranges(gothic_glyphs);

  std::ostringstream out;
  out << "// Generated by tools/fontgen.cpp from " << base_name(text8) << ",\n// "
      << base_name(console16) << " and " << base_name(gothic) << ". Do not edit.\n\n"
      << "#include \"platform/graphics/fonts.h\"\n\nnamespace platform::fonts {\n\n";
  emit_bitmap_font(out, "kText8x8", 8, text_glyphs);
  emit_bitmap_font(out, "kConsole8x16", 16, console_glyphs);
  emit_stroke_font(out, gothic_glyphs);
  out << "}  // namespace platform::fonts\n";
  write_file(out_path, out.str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: fontgen TEXT8.psf.gz CONSOLE16.psf.gz GOTHIC.jhf OUT.cpp\n");
    return 1;
  }
  try {
    generate(argv[1], argv[2], argv[3], argv[4]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fontgen: %s\n", error.what());
    return 1;
  }
  return 0;
}
