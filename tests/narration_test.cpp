// What the program narrates, and when: the trace of whole runs, and the captions made of it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/app/trace_writer.h"
#include "platform/host/headless_host.h"
#include "platform/run/captions.h"
#include "platform/run/session.h"
#include "src/driver/driver.h"
#include "tests/fake_live_host.h"
#include "tests/harness.h"

namespace {

using namespace platform;

// Runs the whole program on `host` with the script and limit, and returns its trace.
std::string trace_on(Host& host, std::string_view keys, std::uint64_t until_ms) {
  std::ostringstream trace;
  NoTerminal terminal;
  TraceWriter writer(trace);
  Session session(host, {canal_test::keys_from(keys), until_ms}, terminal);
  session.add_observer(writer);
  writer.write_end(session.run(canal::main));
  return trace.str();
}

// The lines of `trace` from the first pass's start up to and including the second pass's.
std::vector<std::string> first_pass(const std::string& trace) {
  std::vector<std::string> lines;
  std::istringstream stream(trace);
  bool in_pass = false;
  for (std::string line; std::getline(stream, line);) {
    if (line.find("\"event\":\"pass\"") != std::string::npos) {
      if (in_pass) {
        lines.push_back(line);
        break;
      }
      in_pass = true;
    }
    if (in_pass) lines.push_back(line);
  }
  return lines;
}

std::string step(int ms, const char* kind, const char* where) {
  return "{\"ms\":" + std::to_string(ms) + ",\"event\":\"step\",\"step\":\"" + kind + "\"," +
         where + "}";
}
std::string gate(int ms, const char* kind, int n) {
  return step(ms, kind, ("\"gate\":" + std::to_string(n)).c_str());
}
std::string reach(int ms, const char* kind, const char* name) {
  return step(ms, kind, (std::string("\"reach\":\"") + name + "\"").c_str());
}
std::string pass(int ms, int n) {
  return "{\"ms\":" + std::to_string(ms) + ",\"event\":\"pass\",\"n\":" + std::to_string(n) + "}";
}

struct FirstPassCase {
  const char* name;
  const char* q;
  std::vector<std::string> events;
};

class FirstPassTrace : public ::testing::TestWithParam<FirstPassCase> {};

TEST_P(FirstPassTrace, StepsComeInTheirOrderAtTheirTimes) {
  HeadlessHost host;
  const std::string keys = std::string("\\r") + GetParam().q + "\\r{at 25000}x";
  EXPECT_EQ(first_pass(trace_on(host, keys, 60000)), GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    Flows, FirstPassTrace,
    ::testing::Values(
        FirstPassCase{"low_20",
                      "20",
                      {pass(0, 1),
                       reach(0, "wedge fill", "upper"),
                       reach(0, "wedge fill", "lower"),
                       reach(0, "wedge fill", "middle"),
                       gate(2000, "signal blink", 2),
                       gate(3200, "regulator engagement", 2),
                       gate(3200, "gate raise", 2),
                       reach(5500, "level drop", "lower"),
                       reach(6500, "wedge fill", "middle"),
                       gate(7000, "gate lower", 2),
                       reach(8900, "level rise", "middle"),
                       gate(10300, "signal blink", 1),
                       gate(11500, "regulator engagement", 1),
                       gate(11500, "gate raise", 1),
                       reach(14000, "level drop", "middle"),
                       reach(15200, "wedge fill", "upper"),
                       gate(16300, "gate lower", 1),
                       reach(18800, "level rise", "upper"),
                       reach(19800, "level rise", "lower"),
                       reach(20800, "level drop", "upper"),
                       pass(20800, 2)}},
        FirstPassCase{
            "normal_26",
            "26",
            {pass(0, 1), reach(0, "wedge fill", "upper"), reach(0, "wedge fill", "lower"),
             reach(0, "wedge fill", "middle"), reach(0, "level rise", "middle"), pass(600, 2)}},
        FirstPassCase{"high_28",
                      "28",
                      {pass(0, 1), reach(0, "wedge fill", "upper"), reach(0, "wedge fill", "lower"),
                       reach(0, "wedge fill", "middle"), reach(0, "level rise", "middle"),
                       gate(1000, "signal blink", 1), gate(2200, "regulator engagement", 1),
                       gate(2200, "gate raise", 1), reach(4700, "level drop", "middle"),
                       reach(5900, "wedge fill", "upper"), gate(7000, "gate lower", 1),
                       reach(9500, "level rise", "upper"), reach(10500, "level drop", "upper"),
                       pass(10500, 2)}},
        // Below the prompt's range: no row below Q, and the second part of the middle wedge
        // starts at row -5, thirty rows of 100 ms.
        FirstPassCase{"out_of_range_minus_5",
                      "-5",
                      {pass(0, 1),
                       reach(0, "wedge fill", "upper"),
                       reach(0, "wedge fill", "lower"),
                       reach(0, "wedge fill", "middle"),
                       gate(0, "signal blink", 2),
                       gate(1200, "regulator engagement", 2),
                       gate(1200, "gate raise", 2),
                       reach(3500, "level drop", "lower"),
                       reach(4500, "wedge fill", "middle"),
                       gate(7500, "gate lower", 2),
                       reach(9400, "level rise", "middle"),
                       gate(10800, "signal blink", 1),
                       gate(12000, "regulator engagement", 1),
                       gate(12000, "gate raise", 1),
                       reach(14500, "level drop", "middle"),
                       reach(15700, "wedge fill", "upper"),
                       gate(16800, "gate lower", 1),
                       reach(19300, "level rise", "upper"),
                       reach(20300, "level rise", "lower"),
                       reach(21300, "level drop", "upper"),
                       pass(21300, 2)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Trace, ARunSaysWhereItIsFromTitleToEnd) {
  HeadlessHost host;
  const std::string trace = trace_on(host, "\\r24.99\\r\\x00", 60000);
  // Q is written as stored, in the shortest form that reads back. The key typed ahead ends the
  // demonstration before any pass; the menu waits for a key that never comes, and the end of
  // the script stops the run.
  EXPECT_EQ(trace,
            "{\"ms\":0,\"event\":\"title\"}\n"
            "{\"ms\":0,\"event\":\"menu\"}\n"
            "{\"ms\":0,\"event\":\"prompt\"}\n"
            "{\"ms\":0,\"event\":\"demonstration\",\"q\":24.99,\"class\":\"low\"}\n"
            "{\"ms\":0,\"event\":\"menu\"}\n"
            "{\"ms\":0,\"event\":\"end\",\"status\":3}\n");
}

TEST(Trace, ALiveRunTellsTheSameStoryAsAHeadlessOne) {
  HeadlessHost headless;
  canal_test::FakeLiveHost live;
  const char* keys = "\\r28\\r{wait 100}x{at 12000}\\e";
  EXPECT_EQ(trace_on(live, keys, 30000), trace_on(headless, keys, 30000));
}

TEST(Captions, SayTheClassThePassAndTheStepInBothLanguages) {
  Captions captions;
  captions.take({Narration::Kind::kMenu});
  EXPECT_EQ(captions.text(false), "Меню: Enter — демонстрація, Esc — вихід")
      << "Ukrainian until another language is asked for";
  captions.set_language("en");
  EXPECT_EQ(captions.text(false), "Menu: Enter for the demonstration, Esc to leave");
  captions.take({.kind = Narration::Kind::kDemonstration, .q = 20, .flow = FlowClass::kLow});
  captions.take({.kind = Narration::Kind::kPass, .pass = 1});
  captions.take({.kind = Narration::Kind::kStep, .step = StepKind::kGateRaise, .gate = 2});
  EXPECT_EQ(captions.text(true),
            "Low flow, Q = 20 · pass 1 · regulator 2 raises gate 2: the opening under the gate "
            "widens · the demonstration ends after this pass");
  captions.set_language("uk");
  EXPECT_EQ(captions.text(false),
            "Мала витрата, Q = 20 · прохід 1 · регулятор 2 піднімає затвор 2: отвір під затвором "
            "ширшає");
  captions.set_language("en");
  captions.take({.kind = Narration::Kind::kStep,
                 .step = StepKind::kLevelDrop,
                 .reach = ReachName::kLower,
                 .rows = 5});
  EXPECT_EQ(captions.text(false),
            "Low flow, Q = 20 · pass 1 · the water level in the lower reach falls by 5 rows");
  captions.set_language("xx");
  EXPECT_EQ(captions.text(false),
            "Мала витрата, Q = 20 · прохід 1 · рівень води у нижньому б'єфі опускається на 5 "
            "рядків")
      << "a language without captions falls back to the first";
}

// A language is one block of words: one more block, and its code chooses it.
TEST(Captions, AThirdLanguageIsOneBlockOfWords) {
  std::vector<CaptionLanguage> languages(caption_languages().begin(), caption_languages().end());
  languages.push_back({"xx",
                       {"TITLE",
                        "MENU",
                        "PROMPT",
                        {"LOW", "NORMAL", "HIGH"},
                        "PASS",
                        "ENDS",
                        {"IN-UPPER", "IN-MIDDLE", "IN-LOWER"},
                        {"UPPER", "MIDDLE", "LOWER"},
                        {"FILLS %R", "RISES %I %N", "DROPS %I", "SIGNAL %G", "ENGAGES %G",
                         "RAISES %G", "LOWERS %G"},
                        "HOLDS %I",
                        "STAYS LIT",
                        {"ROW", "ROWS", "ROWZ"},
                        slavic_plural,
                        "PAUSED %T",
                        "PAUSED %T OF %P",
                        '.',
                        "COMMA %Q %D"}});
  Captions captions(languages);
  captions.set_language("xx");
  EXPECT_EQ(captions.text(false), "TITLE");
  captions.take({.kind = Narration::Kind::kDemonstration, .q = 28, .flow = FlowClass::kHigh});
  captions.take({.kind = Narration::Kind::kPass, .pass = 2});
  captions.take({.kind = Narration::Kind::kStep,
                 .step = StepKind::kWedgeFill,
                 .reach = ReachName::kMiddle,
                 .rows = 25});
  EXPECT_EQ(captions.text(true), "HIGH, Q = 28 · PASS 2 · FILLS MIDDLE · ENDS");
  captions.take(
      {.kind = Narration::Kind::kStep, .step = StepKind::kWedgeFill, .reach = ReachName::kMiddle});
  EXPECT_EQ(captions.text(false), "HIGH, Q = 28 · PASS 2 · HOLDS IN-MIDDLE");
  captions.take({.kind = Narration::Kind::kStep,
                 .step = StepKind::kLevelRise,
                 .reach = ReachName::kUpper,
                 .rows = 3});
  EXPECT_EQ(captions.text(false), "HIGH, Q = 28 · PASS 2 · RISES IN-UPPER 3 ROWS");
  captions.take({.kind = Narration::Kind::kStep, .step = StepKind::kGateLower, .gate = 1});
  EXPECT_EQ(captions.text(false), "HIGH, Q = 28 · PASS 2 · LOWERS 1");
  captions.set_language("en");
  EXPECT_EQ(captions.text(false),
            "High flow, Q = 28 · pass 2 · regulator 1 lowers gate 1: the opening under the gate "
            "narrows")
      << "the other languages stay as they were";
}

// The host names its language through a request, as the page does; the captions it is shown
// are in that language from then on.
TEST(Captions, ComeInTheLanguageTheHostAsksFor) {
  canal_test::FakeLiveHost host;
  host.control_at(0, {HostControl::Kind::kLanguage, 1.0, "en"});
  host.key_at(100, 'x');  // the title screen ends when its prompt's cycle is over
  host.control_at(2000, {HostControl::Kind::kLanguage, 1.0, "uk"});
  host.key_at(3000, 27);
  NoTerminal terminal;
  Session session(host, {}, terminal);
  EXPECT_EQ(session.run(canal::main), 0);
  std::vector<std::string> captions;
  for (const Indication& indication : host.indications) {
    if (captions.empty() || captions.back() != indication.caption)
      captions.push_back(indication.caption);
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"Title screen: press any key",
                                                "Menu: Enter for the demonstration, Esc to leave",
                                                "Меню: Enter — демонстрація, Esc — вихід"}));
}

// The page lays the legend over the scheme only while the picture shows it.
TEST(Captions, KnowWhenThePictureShowsTheScheme) {
  Captions captions;
  EXPECT_FALSE(captions.shows_scheme()) << "the title screen";
  captions.take({.kind = Narration::Kind::kDemonstration, .q = 20, .flow = FlowClass::kLow});
  EXPECT_FALSE(captions.shows_scheme()) << "a demonstration before its first pass";
  captions.take({.kind = Narration::Kind::kPass, .pass = 1});
  captions.take({.kind = Narration::Kind::kStep, .step = StepKind::kGateRaise, .gate = 2});
  EXPECT_TRUE(captions.shows_scheme());
  captions.take({Narration::Kind::kMenu});
  EXPECT_FALSE(captions.shows_scheme()) << "the menu after the demonstration";
}

TEST(Captions, WriteQAsStored) {
  EXPECT_EQ(q_text(27.5f), "27.5");
  EXPECT_EQ(q_text(-5.0f), "-5");
  EXPECT_EQ(q_text(1e30f), "1e+30");
  EXPECT_EQ(q_text(std::numeric_limits<float>::infinity()), "1e999");
}

// The row word's form after a number: Ukrainian has one, few and many, English one and many.
TEST(Captions, PickThePluralFormOfTheNumber) {
  struct Case {
    int n;
    int uk;
    int en;
  };
  for (const Case& c : {Case{1, 0, 0}, Case{2, 1, 2}, Case{4, 1, 2}, Case{5, 2, 2}, Case{11, 2, 2},
                        Case{12, 2, 2}, Case{14, 2, 2}, Case{21, 0, 2}, Case{22, 1, 2},
                        Case{25, 2, 2}, Case{111, 2, 2}, Case{0, 2, 2}}) {
    EXPECT_EQ(slavic_plural(c.n), c.uk) << c.n;
    EXPECT_EQ(english_plural(c.n), c.en) << c.n;
  }
}

// Steps that start at one program time show in one picture: the caption says them together,
// in order; a step at a later time is said alone.
TEST(Captions, SayTheStepsOfOneMomentTogether) {
  Captions captions;
  captions.set_language("en");
  captions.take({.kind = Narration::Kind::kDemonstration, .q = 20, .flow = FlowClass::kLow}, 0);
  captions.take({.kind = Narration::Kind::kPass, .pass = 1}, 0);
  const Narration engage{
      .kind = Narration::Kind::kStep, .step = StepKind::kRegulatorEngagement, .gate = 2};
  const Narration raise{.kind = Narration::Kind::kStep, .step = StepKind::kGateRaise, .gate = 2};
  captions.take(engage, 1200);
  captions.take(raise, 1200);
  EXPECT_EQ(captions.text(false),
            "Low flow, Q = 20 · pass 1 · regulator 2 engages and stays lit through the later "
            "passes; regulator 2 raises gate 2: the opening under the gate widens");
  captions.take({.kind = Narration::Kind::kStep,
                 .step = StepKind::kLevelDrop,
                 .reach = ReachName::kLower,
                 .rows = 5},
                1500);
  EXPECT_EQ(captions.text(false),
            "Low flow, Q = 20 · pass 1 · the water level in the lower reach falls by 5 rows");
  captions.take(engage, 1800);
  EXPECT_EQ(captions.text(false), "Low flow, Q = 20 · pass 1 · regulator 2 engages")
      << "said to stay lit once a demonstration";
  captions.take({.kind = Narration::Kind::kPass, .pass = 2}, 1800);
  captions.take(raise, 1800);
  EXPECT_EQ(captions.text(false),
            "Low flow, Q = 20 · pass 1 · regulator 2 engages · pass 2 · regulator 2 raises gate "
            "2: the opening under the gate widens")
      << "the end of a pass, shown with the start of the next";
  captions.take(engage, 2000);
  EXPECT_EQ(captions.text(false), "Low flow, Q = 20 · pass 2 · regulator 2 engages");
}

}  // namespace
