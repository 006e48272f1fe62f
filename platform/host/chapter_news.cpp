#include "platform/host/chapter_news.h"

#include <algorithm>
#include <string_view>

namespace platform {
namespace {

constexpr const char* kChapterKinds[] = {"pass", "step", "end", "repeat"};

// `text` as a JSON string.
std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) continue;  // captions hold no control characters
    out += c;
  }
  return out + '"';
}

// Whether the first `count` chapters of both lists are the same. From the last: where a list
// was cut or rebuilt, it differs there first.
bool same_start(const std::vector<Chapter>& a, const std::vector<Chapter>& b, std::size_t count) {
  for (std::size_t i = count; i-- > 0;) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

ToldChapters::~ToldChapters() = default;

ChapterNews ToldChapters::tell(const std::vector<Chapter>& chapters) {
  // Plain loops over the vector's own push and pop: the page's program stays small.
  const std::size_t told = told_.size();
  std::size_t from = 0;
  if (told > 0 && !chapters.empty() &&
      same_start(told_, chapters, std::min(told, chapters.size()))) {
    if (chapters.size() <= told) {
      while (told_.size() > chapters.size())
        told_.pop_back();
      return {ChapterNews::Form::kNothing, {}, {}};
    }
    from = told;
  } else {
    told_.clear();
  }
  for (std::size_t i = from; i < chapters.size(); ++i)
    told_.push_back(Chapter(chapters[i]));
  const std::span<const Chapter> all(chapters);
  return {from > 0 ? ChapterNews::Form::kAppend : ChapterNews::Form::kWhole, all.subspan(from),
          all.first(from)};
}

namespace {

// Appends `chapter` to `out` as a JSON object, open for more members. One append at a time:
// the page's program stays small.
void append_chapter(std::string& out, const Chapter& chapter) {
  out += "{\"ms\":";
  out += std::to_string(chapter.at_ms);
  out += ",\"kind\":\"";
  out += kChapterKinds[static_cast<int>(chapter.kind)];
  out += "\",\"pass\":";
  out += std::to_string(chapter.pass);
  out += ",\"caption\":";
  out += json_string(chapter.caption);
}

}  // namespace

std::string chapters_json(std::span<const Chapter> chapters, std::span<const Chapter> earlier) {
  std::string out = "[";
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    const Chapter& chapter = chapters[i];
    if (i > 0) out += ',';
    append_chapter(out, chapter);
    if (chapter.kind == Chapter::Kind::kRepeat) {
      out += ",\"times\":";
      out += std::to_string(chapter.times);
      out += ",\"period\":";
      out += std::to_string(chapter.period_ms);
      out += ",\"chapters\":[";
      const std::size_t at = earlier.size() + i;
      for (std::size_t j = at - std::min(at, chapter.repeated); j < at; ++j) {
        append_chapter(out, j < earlier.size() ? earlier[j] : chapters[j - earlier.size()]);
        out += j + 1 < at ? "}," : "}";
      }
      out += ']';
    }
    out += '}';
  }
  out += ']';
  return out;
}

}  // namespace platform
