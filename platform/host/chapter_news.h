#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/run/host.h"

namespace platform {

// What a host that keeps its own list of the chapters (the page's seek bar) has to be told of
// the list the timeline gives it, as the list grows by a chapter at a time and now and then is
// cut (going back) or rebuilt (another language, another demonstration).
struct ChapterNews {
  enum class Form {
    kNothing,  // the host knows all of them already
    kAppend,   // the chapters follow those told before
    kWhole,    // the chapters are the whole list
  };
  Form form = Form::kNothing;
  std::span<const Chapter> chapters;
  std::span<const Chapter> earlier;  // the list's chapters before them
};

// The chapters told to a host so far.
class ToldChapters {
 public:
  ToldChapters() = default;
  // Out of line: the web host's run, which waits, only calls it.
  ~ToldChapters();
  ToldChapters(const ToldChapters&) = delete;
  ToldChapters& operator=(const ToldChapters&) = delete;

  // What to tell the host of `chapters` (which must outlive the news), noted as told: a list
  // that starts with the one told before gives only its new chapters; one that is the start of
  // it (the run went back, and the host keeps what it knew of its demonstration) gives nothing;
  // any other, and an empty one, is told whole.
  ChapterNews tell(const std::vector<Chapter>& chapters);

 private:
  std::vector<Chapter> told_;
};

// The chapters as the page takes them: a JSON array of { ms, kind, pass, caption }, kind one of
// "pass", "step", "end", or "repeat" with its times, period and the chapters it repeats (those
// before it, in `earlier` followed by `chapters`): { ..., times, period, chapters: [...] }.
std::string chapters_json(std::span<const Chapter> chapters, std::span<const Chapter> earlier = {});

}  // namespace platform
