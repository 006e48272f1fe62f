// What the page is told of the chapters as a run grows, goes back and changes its language.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/chapter_news.h"

namespace {

using platform::Chapter;
using platform::ChapterNews;
using platform::chapters_json;
using platform::ToldChapters;
using Form = ChapterNews::Form;

Chapter pass(std::uint64_t ms, int n) {
  return {ms, Chapter::Kind::kPass, n, "pass " + std::to_string(n)};
}
Chapter step(std::uint64_t ms, int n, std::string caption = "step") {
  return {ms, Chapter::Kind::kStep, n, std::move(caption)};
}

// What the page holds after each news: the whole list, or what it held and the news after it
// (it keeps what it knew when told nothing).
struct Page {
  std::vector<Chapter> known;
  void take(const ChapterNews& news) {
    if (news.form == Form::kWhole) known.clear();
    known.insert(known.end(), news.chapters.begin(), news.chapters.end());
  }
};

std::vector<Chapter> first(const std::vector<Chapter>& list, std::size_t count) {
  return {list.begin(), list.begin() + static_cast<std::ptrdiff_t>(count)};
}

const std::vector<Chapter> kRun = {pass(1000, 1), step(3200, 1),  step(5000, 1),
                                   pass(9000, 2), step(11200, 2), step(13000, 2)};

TEST(ChapterNews, AGrowingListIsToldOnlyWhatIsNewAndAddsUpToTheWholeList) {
  ToldChapters told;
  Page page;
  for (std::size_t count = 1; count <= kRun.size(); ++count) {
    const std::vector<Chapter> list = first(kRun, count);
    const ChapterNews news = told.tell(list);
    EXPECT_EQ(news.form, count == 1 ? Form::kWhole : Form::kAppend) << count;
    EXPECT_EQ(news.chapters.size(), 1u) << count;
    page.take(news);
    EXPECT_EQ(page.known, list) << count;
  }
  EXPECT_EQ(told.tell(kRun).form, Form::kNothing);
}

// Each case: the list told before, the list given now, what is told and the chapters told.
struct NewsCase {
  const char* what;
  std::vector<Chapter> before;
  std::vector<Chapter> now;
  Form form;
  std::vector<Chapter> told;
};

TEST(ChapterNews, ACutOrRebuiltListIsToldWholeOrNotAtAll) {
  std::vector<Chapter> english = kRun;
  english[2].caption = "regulator 1 opens";
  std::vector<Chapter> other_demonstration = {pass(40000, 1), step(42000, 1)};
  const NewsCase cases[] = {
      {"the first list", {}, first(kRun, 2), Form::kWhole, first(kRun, 2)},
      {"a going back within what was told", kRun, first(kRun, 3), Form::kNothing, {}},
      {"the same list again", kRun, kRun, Form::kNothing, {}},
      {"another language", first(kRun, 3), english, Form::kWhole, english},
      {"another demonstration", kRun, other_demonstration, Form::kWhole, other_demonstration},
      {"a going back before the demonstration", kRun, {}, Form::kWhole, {}},
      {"after nothing at all", {}, {}, Form::kWhole, {}},
  };
  for (const NewsCase& c : cases) {
    ToldChapters told;
    if (!c.before.empty()) told.tell(c.before);
    const ChapterNews news = told.tell(c.now);
    EXPECT_EQ(news.form, c.form) << c.what;
    EXPECT_EQ(std::vector<Chapter>(news.chapters.begin(), news.chapters.end()), c.told) << c.what;
  }
}

// After a going back, what was told is forgotten past the moment gone back to: the chapters
// played again are told again, one at a time, and a run that goes another way from there is
// told what it does.
TEST(ChapterNews, AfterGoingBackTheChaptersPlayedAgainAreToldAsTheyCome) {
  ToldChapters told;
  told.tell(kRun);
  EXPECT_EQ(told.tell(first(kRun, 2)).form, Form::kNothing);
  const std::vector<Chapter> played_again = first(kRun, 3);
  const ChapterNews again = told.tell(played_again);
  EXPECT_EQ(again.form, Form::kAppend);
  EXPECT_EQ(std::vector<Chapter>(again.chapters.begin(), again.chapters.end()),
            std::vector<Chapter>{kRun[2]});
  std::vector<Chapter> other_way = first(kRun, 3);
  other_way.push_back(step(6000, 1, "a key ended the pass"));
  EXPECT_EQ(told.tell(other_way).form, Form::kAppend);
  std::vector<Chapter> changed_caption = other_way;
  changed_caption[1].caption = "changed";
  EXPECT_EQ(told.tell(changed_caption).form, Form::kWhole);
}

TEST(ChapterNews, TheJsonNamesEachChapterAndEscapesItsCaption) {
  const std::vector<Chapter> chapters = {
      pass(1000, 1), step(3200, 1, "say \"open\" \\ now"), {9000, Chapter::Kind::kEnd, 1, ""}};
  EXPECT_EQ(chapters_json(chapters),
            R"([{"ms":1000,"kind":"pass","pass":1,"caption":"pass 1"},)"
            R"({"ms":3200,"kind":"step","pass":1,"caption":"say \"open\" \\ now"},)"
            R"({"ms":9000,"kind":"end","pass":1,"caption":""}])");
  EXPECT_EQ(chapters_json({}), "[]");
}

// A repeat carries the chapters it repeats, though they were told before it.
TEST(ChapterNews, ARepeatCarriesWhatItRepeats) {
  const std::vector<Chapter> chapters = {pass(1000, 1),
                                         pass(1600, 2),
                                         step(1800, 2, "fill"),
                                         {.at_ms = 2200,
                                          .kind = Chapter::Kind::kRepeat,
                                          .pass = 3,
                                          .caption = "",
                                          .repeated = 2,
                                          .times = 100,
                                          .period_ms = 600}};
  ToldChapters told;
  told.tell(std::vector(chapters.begin(), chapters.begin() + 3));
  const ChapterNews news = told.tell(chapters);
  ASSERT_EQ(news.form, Form::kAppend);
  EXPECT_EQ(chapters_json(news.chapters, news.earlier),
            R"([{"ms":2200,"kind":"repeat","pass":3,"caption":"","times":100,"period":600,)"
            R"("chapters":[{"ms":1600,"kind":"pass","pass":2,"caption":"pass 2"},)"
            R"({"ms":1800,"kind":"step","pass":2,"caption":"fill"}]}])");
}

}  // namespace
