// The places a run can go back or on to, from its narrations alone: plain program times.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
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
// step at 11200.
RunMarks high_flow_run() {
  RunMarks marks;
  marks.take(kMenu, 0, true);
  marks.take(kDemonstration, 900, true);
  marks.take(pass(1), 1000, true);
  marks.take(gate_step(StepKind::kRegulatorEngagement, 1), 3200, true);
  marks.take(gate_step(StepKind::kGateRaise, 1), 5000, true);
  marks.take(pass(2), 9000, true);
  marks.take(gate_step(StepKind::kRegulatorEngagement, 1), 11200, true);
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
  const RunMarks marks = high_flow_run();
  const std::vector<Chapter> chapters = marks.chapters_of(marks.marks(), "en");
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
  EXPECT_TRUE(RunMarks().chapters_of(marks.marks(), "en").empty()) << "no demonstration";
}

}  // namespace
