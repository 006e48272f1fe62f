// The places a run can go back or on to, from its narrations alone: plain program times.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/run/run_marks.h"

namespace {

using platform::Chapter;
using platform::FlowClass;
using platform::Narration;
using platform::RunMarks;
using platform::StepKind;

const Narration kMenu{Narration::Kind::kMenu};
const Narration kDemonstration{
    .kind = Narration::Kind::kDemonstration, .q = 28, .flow = FlowClass::kHigh};
Narration pass(int n) {
  return {.kind = Narration::Kind::kPass, .pass = n};
}
Narration gate_step(StepKind step, int gate) {
  return {.kind = Narration::Kind::kStep, .step = step, .gate = gate};
}

// A high-flow demonstration: pass 1 at 1000, its steps at 3200 and 5000, pass 2 at 9000, a
// step at 11200 (the first `marks_taken` of them); its chapters built in `chapters_language`.
RunMarks high_flow_run(std::optional<std::string_view> chapters_language = std::nullopt,
                       std::size_t marks_taken = 5) {
  RunMarks marks;
  if (chapters_language) marks.keep_chapters(*chapters_language);
  const std::pair<std::uint64_t, Narration> passes_and_steps[] = {
      {1000, pass(1)},
      {3200, gate_step(StepKind::kRegulatorEngagement, 1)},
      {5000, gate_step(StepKind::kGateRaise, 1)},
      {9000, pass(2)},
      {11200, gate_step(StepKind::kRegulatorEngagement, 1)},
  };
  marks.take(kMenu, 0, true);
  marks.take(kDemonstration, 900, true);
  for (std::size_t i = 0; i < marks_taken; ++i)
    marks.take(passes_and_steps[i].second, passes_and_steps[i].first, true);
  return marks;
}

TEST(RunMarks, TheMarkBeforeNowIsTheLastThatBeganBeforeIt) {
  const RunMarks marks = high_flow_run();
  const std::pair<std::uint64_t, std::optional<std::uint64_t>> cases[] = {
      {0, std::nullopt}, {1000, std::nullopt}, {1001, 1000}, {3200, 1000},
      {4000, 3200},      {9000, 5000},         {9001, 9000}, {60000, 11200},
  };
  for (const auto& [now, before] : cases)
    EXPECT_EQ(marks.before(now), before) << "at " << now;
}

TEST(RunMarks, ThePassStartIsTheRunningPasssAndNoneOutsideAPass) {
  RunMarks marks = high_flow_run();
  EXPECT_EQ(marks.pass_start(), 9000u);
  EXPECT_EQ(marks.demonstration_start(), 1000u);
  marks.take(kMenu, 20000, true);
  EXPECT_EQ(marks.pass_start(), std::nullopt) << "the menu after the demonstration";
  EXPECT_EQ(marks.demonstration_start(), std::nullopt);
  marks.take(kDemonstration, 21000, true);
  EXPECT_TRUE(marks.marks().empty()) << "a new demonstration starts afresh";
  marks.take(pass(1), 21500, true);
  EXPECT_EQ(marks.pass_start(), 21500u);
  EXPECT_EQ(marks.before(30000), 21500u);
}

TEST(RunMarks, KeepsNothingWhenAskedNotToAndNothingBeforeADemonstration) {
  RunMarks headless;
  headless.take(kDemonstration, 900, false);
  EXPECT_FALSE(headless.take(pass(1), 1000, false));
  EXPECT_TRUE(headless.marks().empty());
  EXPECT_TRUE(headless.in_pass());
  RunMarks no_demonstration;
  EXPECT_FALSE(no_demonstration.take(pass(1), 1000, true));
  EXPECT_EQ(no_demonstration.before(5000), std::nullopt);
}

TEST(RunMarks, ChaptersNameTheirPassAndWhatBeginsThere) {
  const RunMarks marks = high_flow_run("en");
  const std::vector<Chapter>& chapters = marks.chapters();
  ASSERT_EQ(chapters.size(), 5u);
  const std::pair<Chapter::Kind, int> expected[] = {
      {Chapter::Kind::kPass, 1}, {Chapter::Kind::kStep, 1}, {Chapter::Kind::kStep, 1},
      {Chapter::Kind::kPass, 2}, {Chapter::Kind::kStep, 2},
  };
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    EXPECT_EQ(chapters[i].at_ms, marks.marks()[i].at_ms) << i;
    EXPECT_EQ(chapters[i].kind, expected[i].first) << i;
    EXPECT_EQ(chapters[i].pass, expected[i].second) << i;
  }
  EXPECT_EQ(chapters[1].caption, "regulator 1 engages and stays lit through the later passes");
  EXPECT_EQ(chapters[4].caption, "regulator 1 engages") << "not the first engagement";
  EXPECT_EQ(chapters[2].caption, "regulator 1 raises gate 1: the opening under the gate widens");
}

// The chapters grow with the marks; a change of language, or marks found ahead, give the
// chapters that taking every mark in that language gives.
TEST(RunMarks, ChaptersKeptAsTheyComeAreThoseOfTheWholeRun) {
  const std::vector<Chapter> english = high_flow_run("en").chapters();
  RunMarks switched = high_flow_run("uk");
  EXPECT_NE(switched.chapters(), english);
  switched.set_language("en");
  EXPECT_EQ(switched.chapters(), english) << "built again in the new language";
  const RunMarks early = high_flow_run("en", 3);
  const RunMarks whole = high_flow_run("en");
  const std::vector<RunMarks::Mark> all = whole.marks();
  const std::vector<RunMarks::Mark> ahead(all.begin() + 3, all.end());
  std::vector<Chapter> continued = early.chapters();
  for (const Chapter& chapter : early.chapters_after(ahead))
    continued.push_back(chapter);
  EXPECT_EQ(continued, english) << "marks ahead continue the chapters kept";
  EXPECT_EQ(early.chapters().size(), 3u) << "a look ahead keeps nothing";
}

// Without a host that lists chapters none is built, and the marks serve going back as before.
TEST(RunMarks, BuildsNoChapterUnlessAsked) {
  RunMarks marks = high_flow_run();
  EXPECT_TRUE(marks.chapters().empty());
  EXPECT_EQ(marks.marks().size(), 5u);
  EXPECT_EQ(marks.pass_start(), 9000u);
  marks.set_language("en");
  EXPECT_TRUE(marks.chapters().empty());
}

}  // namespace

namespace {

// Going back cuts the marks back to what they were at a checkpoint, in the run's past: the
// chapters are then those of a run that took only those marks, in the language of now (one
// chosen after the checkpoint too), and the marks taken after go on from there.
TEST(RunMarks, CutBackToAKeptMomentIsTheRunThatStoppedThere) {
  RunMarks marks = high_flow_run("uk", 3);
  const RunMarks::Kept kept = marks.kept();
  marks.take(pass(2), 9000, true);
  marks.take(gate_step(StepKind::kRegulatorEngagement, 1), 11200, true);
  marks.set_language("en");
  marks.cut_back(kept);
  EXPECT_EQ(marks.chapters(), high_flow_run("en", 3).chapters());
  EXPECT_EQ(marks.marks().size(), 3u);
  EXPECT_EQ(marks.pass_start(), 1000u);
  marks.take(pass(2), 9000, true);
  marks.take(gate_step(StepKind::kRegulatorEngagement, 1), 11200, true);
  EXPECT_EQ(marks.chapters(), high_flow_run("en").chapters()) << "and on from there";
  marks.cut_back({});
  EXPECT_TRUE(marks.chapters().empty()) << "back to the start of the run";
  EXPECT_EQ(marks.pass_start(), std::nullopt);
}

}  // namespace

namespace {

// Passes that repeat are kept as one stretch; the marks, chapters and places found in it are
// those of a run that took each of them as it came, cut back anywhere within it too.
TEST(RunMarks, ARepeatIsTheRunThatTookEachOfItsMarks) {
  constexpr std::uint64_t kPeriodMs = 8000;
  constexpr int kPasses = 7;
  const auto take_pass = [](RunMarks& marks, int n) {
    const std::uint64_t start = 1000 + kPeriodMs * static_cast<std::uint64_t>(n - 1);
    marks.take(pass(n), start, true);
    marks.take(gate_step(StepKind::kRegulatorEngagement, 1), start + 2200, true);
  };
  const auto start = [&](RunMarks& marks, int passes) {
    marks.keep_chapters("en");
    marks.take(kDemonstration, 900, true);
    for (int n = 1; n <= passes; ++n)
      take_pass(marks, n);
  };
  RunMarks taken;
  start(taken, kPasses);
  RunMarks repeated;
  start(repeated, 2);
  repeated.repeat(2, kPasses - 2, kPeriodMs);

  const auto expect_same = [](const RunMarks& got, const RunMarks& want, const char* when) {
    ASSERT_EQ(got.count(), want.count()) << when;
    EXPECT_EQ(platform::chapters_one_by_one(got.chapters()), want.chapters()) << when;
    EXPECT_EQ(got.pass_start(), want.pass_start()) << when;
    const auto got_marks = got.marks();
    const auto want_marks = want.marks();
    for (std::size_t i = 0; i < want_marks.size(); ++i) {
      EXPECT_EQ(got_marks[i].at_ms, want_marks[i].at_ms) << when << ", mark " << i;
      EXPECT_EQ(got_marks[i].narration, want_marks[i].narration) << when << ", mark " << i;
    }
    for (std::uint64_t ms = 0; ms < 70000; ms += 100) {
      EXPECT_EQ(got.before(ms), want.before(ms)) << when << ", at " << ms;
      EXPECT_EQ(got.pass_before(ms), want.pass_before(ms)) << when << ", at " << ms;
    }
  };
  expect_same(repeated, taken, "repeated");
  ASSERT_EQ(repeated.chapters().size(), 5u) << "the repeat is one chapter";
  EXPECT_EQ(repeated.chapters().back().kind, Chapter::Kind::kRepeat);
  RunMarks switched = repeated;
  switched.set_language("uk");
  switched.set_language("en");
  EXPECT_EQ(switched.chapters(), repeated.chapters()) << "built again, a repeat stays one";
  repeated.take(pass(kPasses + 1), 1000 + kPeriodMs * kPasses, true);
  taken.take(pass(kPasses + 1), 1000 + kPeriodMs * kPasses, true);
  expect_same(repeated, taken, "a pass taken after the repeat");

  // Cut back to each count of marks a run had on its way: within a time of the repeat, at its
  // edges, before it.
  for (const std::size_t kept_marks : {3u, 4u, 5u, 9u, 2u, 1u}) {
    RunMarks way;
    way.keep_chapters("en");
    way.take(kDemonstration, 900, true);
    const auto all = taken.marks();
    for (std::size_t i = 0; i < kept_marks; ++i)
      way.take(all[i].narration, all[i].at_ms, true);
    RunMarks cut;
    start(cut, 2);
    cut.repeat(2, kPasses - 2, kPeriodMs);
    cut.cut_back(way.kept());
    expect_same(cut, way, "cut back");
    for (std::size_t i = kept_marks; i < all.size(); ++i) {
      cut.take(all[i].narration, all[i].at_ms, true);
      way.take(all[i].narration, all[i].at_ms, true);
    }
    expect_same(cut, way, "taken on after the cut");
  }
}

}  // namespace
