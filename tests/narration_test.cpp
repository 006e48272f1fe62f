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

// The names of the texts that `w` lacks: a text null or empty, no plural rule, no decimal mark.
// It names every field of CaptionWords, which the size below counts (28 texts, the plural
// rule, the decimal mark padded as a pointer, and the window's 5 texts).
std::vector<std::string> missing_texts(const CaptionWords& w) {
  static_assert(sizeof(CaptionWords) == 39 * sizeof(const char*),
                "a field added to CaptionWords is named here too");
  std::vector<std::string> missing;
  const auto check = [&](const char* text, std::string name) {
    if (text == nullptr || *text == '\0') missing.push_back(std::move(name));
  };
  const auto check_all = [&](const auto& texts, const std::string& name) {
    for (std::size_t i = 0; i < std::size(texts); ++i)
      check(texts[i], name + "[" + std::to_string(i) + "]");
  };
  check(w.title, "title");
  check(w.menu, "menu");
  check(w.prompt, "prompt");
  check_all(w.flow, "flow");
  check(w.pass, "pass");
  check(w.ends_after_pass, "ends_after_pass");
  check_all(w.reach_in, "reach_in");
  check_all(w.reach_of, "reach_of");
  check_all(w.steps, "steps");
  check(w.level_holds, "level_holds");
  check(w.stays_lit, "stays_lit");
  check_all(w.rows, "rows");
  if (w.plural == nullptr) missing.push_back("plural");
  check(w.paused_at, "paused_at");
  check(w.paused_in_pass, "paused_in_pass");
  if (w.decimal_mark == '\0') missing.push_back("decimal_mark");
  check(w.comma_read, "comma_read");
  check(w.window.paused, "window.paused");
  check(w.window.pause_hint, "window.pause_hint");
  check(w.window.paused_keys, "window.paused_keys");
  check(w.window.saved, "window.saved");
  check(w.window.not_saved, "window.not_saved");
  check(w.window.program, "window.program");
  check(w.window.leave_fullscreen, "window.leave_fullscreen");
  check(w.window.fill_screen, "window.fill_screen");
  return missing;
}

// Every language has every text of the captions and of the window: a language is one block,
// and a text left out of it would show nothing, or another language's words.
TEST(Captions, EveryLanguageHasEveryText) {
  for (const CaptionLanguage& language : caption_languages())
    EXPECT_EQ(missing_texts(language.words), std::vector<std::string>{}) << language.code;
  CaptionWords without = caption_languages().back().words;
  without.steps[4] = nullptr;
  without.window.saved = "";
  without.plural = nullptr;
  EXPECT_EQ(missing_texts(without),
            (std::vector<std::string>{"steps[4]", "plural", "window.saved"}))
      << "the check finds a text left out";
}

// A language is one block of words: one more block, and its code chooses it.
TEST(Captions, AThirdLanguageIsOneBlockOfWords) {
  std::vector<CaptionLanguage> languages(caption_languages().begin(), caption_languages().end());
  languages.push_back({.code = "xx",
                       .words = {
                           .title = "TITLE",
                           .menu = "MENU",
                           .prompt = "PROMPT",
                           .flow = {"LOW", "NORMAL", "HIGH"},
                           .pass = "PASS",
                           .ends_after_pass = "ENDS",
                           .reach_in = {"IN-UPPER", "IN-MIDDLE", "IN-LOWER"},
                           .reach_of = {"UPPER", "MIDDLE", "LOWER"},
                           .steps = {"FILLS %R", "RISES %I %N", "DROPS %I", "SIGNAL %G",
                                     "ENGAGES %G", "RAISES %G", "LOWERS %G"},
                           .level_holds = "HOLDS %I",
                           .stays_lit = "STAYS LIT",
                           .rows = {"ROW", "ROWS", "ROWZ"},
                           .plural = slavic_plural,
                           .paused_at = "PAUSED %T",
                           .paused_in_pass = "PAUSED %T OF %P",
                           .decimal_mark = '.',
                           .comma_read = "COMMA %Q %D",
                           .window = {.paused = "P",
                                      .pause_hint = "HINT",
                                      .paused_keys = "KEYS",
                                      .saved = "SAVED ",
                                      .not_saved = "NOT SAVED ",
                                      .program = "PROGRAM",
                                      .leave_fullscreen = "LEAVE",
                                      .fill_screen = "FILL"},
                       }});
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

// The steps that begin at one moment are told to the host together, once: a screen reader that
// reads each caption the host shows says the moment once, not a part of it and then the whole.
// The program narrates such steps between waits that take no program time; the host is told
// the caption only once the program waits for time to pass (or for a key).
TEST(Captions, TellTheHostTheStepsOfOneMomentTogether) {
  canal_test::FakeLiveHost host;
  NoTerminal terminal;
  Session session(host, {canal_test::keys_from("\\r20\\r{wait 25000}x{wait 100}\\e")}, terminal);
  EXPECT_EQ(session.run(canal::main), 0);
  std::vector<std::string> captions;
  for (const Indication& indication : host.indications) {
    if (captions.empty() || captions.back() != indication.caption)
      captions.push_back(indication.caption);
  }
  ASSERT_GT(captions.size(), 10u);
  bool said_together = false;
  for (std::size_t i = 1; i < captions.size(); ++i) {
    EXPECT_FALSE(captions[i].starts_with(captions[i - 1] + "; ")) << "told in part, then whole:\n"
                                                                  << captions[i - 1] << '\n'
                                                                  << captions[i];
    said_together |= captions[i].find("; ") != std::string::npos;
  }
  EXPECT_TRUE(said_together) << "a low-flow pass has steps that begin together";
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
