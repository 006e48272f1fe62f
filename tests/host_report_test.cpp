// What the host is told of the run, from plain values: only what changed, a notice for three
// seconds of the host's clock, the caption once the moment is whole, where a paused run stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/run/captions.h"
#include "platform/run/host_report.h"
#include "tests/fake_live_host.h"

namespace {

using platform::Captions;
using platform::HostReport;
using platform::Narration;
using platform::Position;
using platform::StepKind;

using RunState = HostReport::RunState;

// Captions in English at the first pass of a low-flow demonstration.
Captions low_flow_pass() {
  Captions captions;
  // Captions start in Ukrainian, so without this the English strings expected below would not
  // match.
  captions.set_language("en");
  // No flow class is given, yet the tests expect "Low flow": the field's default stands for the
  // low class.
  captions.take({.kind = Narration::Kind::kDemonstration, .q = 20});
  captions.take({.kind = Narration::Kind::kPass, .pass = 1});
  return captions;
}

// Three calls with equal content must leave one indication, even with changed() between them. A
// waiting key adds closing words to the caption, so the fourth call is told without changed()
// before it.
TEST(HostReport, TellsOnlyWhatChanged) {
  canal_test::FakeLiveHost host;
  HostReport report(host);
  const Captions captions = low_flow_pass();
  report.indicate({}, captions);
  report.indicate({}, captions);
  report.changed();  // nothing the indication shows is different
  report.indicate({}, captions);
  ASSERT_EQ(host.indications.size(), 1u);
  EXPECT_EQ(host.indications[0].caption, "Low flow, Q = 20 · pass 1");
  report.indicate({.keys_waiting = true}, captions);
  ASSERT_EQ(host.indications.size(), 2u);
  EXPECT_EQ(host.indications[1].caption,
            "Low flow, Q = 20 · pass 1 · the demonstration ends after this pass");
}

TEST(HostReport, ANoticeStandsForThreeSecondsOfTheHostsClock) {
  canal_test::FakeLiveHost host;
  HostReport report(host);
  const Captions captions = low_flow_pass();
  EXPECT_EQ(report.notice_ends(), std::nullopt);
  report.show_notice("canal-1.png", false, 1000);
  // Shown at 1000, the notice ends at 1000 + 3000 = 4000, measured by the host's clock_ms and not
  // by now_ms.
  EXPECT_EQ(report.notice_ends(), 1000 + HostReport::kNoticeMs);
  // The end is exclusive: at 3999 the notice still stands, at 4000 it is gone.
  const std::pair<std::uint64_t, std::string> cases[] = {
      {1000, "canal-1.png"}, {3999, "canal-1.png"}, {4000, ""}, {9000, ""}};
  for (const auto& [clock, notice] : cases) {
    report.indicate({.clock_ms = clock}, captions);
    // A call that changes nothing adds no indication, so at 3999 and 9000 back() is still the one
    // told at 1000 and at 4000.
    EXPECT_EQ(host.indications.back().notice, notice) << "at " << clock;
  }
  // indicate() itself drops the notice once its end is reached; the test makes no separate call to
  // clear it.
  EXPECT_EQ(report.notice_ends(), std::nullopt);
  EXPECT_EQ(host.indications.size(), 2u) << "told when it came and when it went";
}

TEST(HostReport, TellsTheCaptionOnceTheMomentIsWhole) {
  canal_test::FakeLiveHost host;
  HostReport report(host);
  Captions captions = low_flow_pass();
  report.indicate({}, captions);
  // The reach is left at its default, the upper one. The next step carries the same time, 1000,
  // which makes both part of one moment.
  captions.take({.kind = Narration::Kind::kStep, .step = StepKind::kWedgeFill, .rows = 5}, 1000);
  report.changed();
  report.indicate({.moment_whole = false}, captions);
  captions.take({.kind = Narration::Kind::kStep,
                 .step = StepKind::kWedgeFill,
                 .reach = platform::ReachName::kLower,
                 .rows = 5},
                1000);
  // The caption has changed again, but nothing goes out while moment_whole is false. The change is
  // held, not lost: the next call, with the same captions and no further changed(), tells it.
  report.indicate({.moment_whole = false}, captions);
  EXPECT_EQ(host.indications.size(), 1u) << "nothing told in the middle of the moment";
  report.indicate({.moment_whole = true}, captions);
  ASSERT_EQ(host.indications.size(), 2u);
  // The upper fill, followed at its own moment, took no time: the moment says the lower one.
  EXPECT_EQ(host.indications[1].caption, "Low flow, Q = 20 · pass 1 · water fills the lower reach");
}

TEST(HostReport, APausedRunIsToldWhereItStands) {
  canal_test::FakeLiveHost host;
  HostReport report(host);
  const Captions captions = low_flow_pass();
  report.indicate({.now_ms = 4200, .paused = true, .pass_start_ms = 1000}, captions);
  ASSERT_EQ(host.indications.size(), 1u);
  EXPECT_TRUE(host.indications[0].paused);
  // 4200 - 1000 = 3200 ms since the pass began, said as 3.2 s.
  EXPECT_EQ(host.indications[0].where, "Paused at 3.2 s of pass 1");
  report.changed();  // resumed
  report.indicate({.now_ms = 4200}, captions);
  EXPECT_EQ(host.indications.back().where, "") << "running";
}

// A host that remembers every position it is told.
class LocatedHost : public canal_test::FakeLiveHost {
 public:
  // Keeps the time alone, so the checks see which positions arrived, not whether they were paused.
  void locate(const Position& position) override { located.push_back(position.at_ms); }
  std::vector<std::uint64_t> located;
};

TEST(HostReport, APositionIsToldOnceAndAPausedOneRenewsTheIndication) {
  LocatedHost host;
  HostReport report(host);
  const Captions captions = low_flow_pass();
  report.locate({.at_ms = 100});
  // Same position as the call before, so it must not reach the host: three calls leave {100, 200}.
  report.locate({.at_ms = 100});
  report.locate({.at_ms = 200});
  EXPECT_EQ(host.located, (std::vector<std::uint64_t>{100, 200}));
  report.indicate({}, captions);
  // Counted after the first indication, so the last check measures only what the pause adds.
  const std::size_t told = host.indications.size();
  report.locate({.at_ms = 300, .paused = true});
  report.indicate({.now_ms = 300, .paused = true}, captions);
  EXPECT_EQ(host.indications.size(), told + 1) << "the paused place is said";
}

}  // namespace
