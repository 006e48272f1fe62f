// Every step's caption against the picture that follows it: what the step changes in the
// picture, measured on the screen, and the words its caption must and must not have, in both
// languages. A caption may say only what the picture then shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/run/captions.h"
#include "platform/run/screen_observer.h"
#include "tests/headless_machine.h"

namespace {

using platform::Captions;
using platform::Framebuffer;
using platform::Narration;
using platform::StepKind;

constexpr int kBlue = 1;
constexpr int kGreen = 2;
constexpr int kLightRed = 12;
constexpr int kWhite = 15;

// A step as it played: the screen before and after it, the most white pixels it showed on the
// signal lines, and its caption in both languages.
struct PlayedStep {
  Narration step;
  int pass = 0;
  std::unique_ptr<Framebuffer> before;
  std::unique_ptr<Framebuffer> after;
  int most_white = 0;
  std::string uk;
  std::string en;
};

int count(const Framebuffer& screen, int x0, int y0, int x1, int y1, int colour) {
  int n = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x)
      n += screen.at(x, y) == colour ? 1 : 0;
  }
  return n;
}

// The signal lines and the regulators, where a blink shows white.
int signal_white(const Framebuffer& screen) {
  return count(screen, 150, 120, 495, 290, kWhite);
}

// Watches the program's own screen and cuts the run into its steps.
class StepPlayer : public platform::ScreenObserver {
 public:
  explicit StepPlayer(const Framebuffer& screen) : screen_(screen) { en_.set_language("en"); }

  void on_narration(std::uint64_t, const Narration& narration) override {
    close_step();
    uk_.take(narration);
    en_.take(narration);
    if (narration.kind == Narration::Kind::kPass) pass_ = narration.pass;
    if (narration.kind != Narration::Kind::kStep) return;
    PlayedStep played;
    played.step = narration;
    played.pass = pass_;
    played.before = std::make_unique<Framebuffer>(screen_);
    played.uk = uk_.text(false);
    played.en = en_.text(false);
    steps.push_back(std::move(played));
    open_ = true;
  }
  void on_advance(std::uint64_t, std::uint64_t, const Framebuffer& screen) override {
    if (open_) steps.back().most_white = std::max(steps.back().most_white, signal_white(screen));
  }
  void on_end(std::uint64_t, const Framebuffer&) override { close_step(); }

  std::vector<PlayedStep> steps;

 private:
  void close_step() {
    if (!open_) return;
    steps.back().after = std::make_unique<Framebuffer>(screen_);
    open_ = false;
  }

  const Framebuffer& screen_;
  Captions uk_;
  Captions en_;
  int pass_ = 0;
  bool open_ = false;
};

// A reach's level rows: their x range, and the x where a row's water is looked at.
struct ReachSpan {
  int left;
  int right;
};
ReachSpan span_of(platform::ReachName reach) {
  switch (reach) {
    case platform::ReachName::kUpper:
      return {11, 149};
    case platform::ReachName::kMiddle:
      return {201, 449};
    case platform::ReachName::kLower:
      break;
  }
  return {501, 619};
}

// What the step changed in the picture, in words of the table below, and by how many level
// rows, as the reach's middle column shows them.
struct Change {
  std::string what;
  int rows = 0;
};

Change reach_change(const PlayedStep& s) {
  const Framebuffer& before = *s.before;
  const Framebuffer& after = *s.after;
  const ReachSpan r = span_of(s.step.reach);
  const int middle = (r.left + r.right) / 2;
  int up = 0;
  int down = 0;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    const bool was = before.at(middle, y) == kBlue;
    const bool is = after.at(middle, y) == kBlue;
    up += !was && is ? 1 : 0;
    if (getenv("DBG") && was != is)
      printf("x %d y %d was %d is %d\n", middle, y, before.at(middle, y), after.at(middle, y));
    down += was && !is ? 1 : 0;
  }
  // Water where the picture before showed neither water nor the scheme's green lines, which a
  // pass draws over the water of the pass before and its fills cover again.
  int added = 0;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = r.left; x <= r.right; ++x)
      added += after.at(x, y) == kBlue && before.at(x, y) != kBlue && before.at(x, y) != kGreen;
  }
  if (s.step.step == StepKind::kWedgeFill) return {added > 0 ? "more water" : "no change"};
  if (up > 0 && down == 0) return {"level up", up};
  if (down > 0 && up == 0) return {"level down", down};
  if (up == 0 && down == 0) return {"no change"};
  return {"mixed"};
}

Change change_of(const PlayedStep& s) {
  const Framebuffer& before = *s.before;
  const Framebuffer& after = *s.after;
  switch (s.step.step) {
    case StepKind::kWedgeFill:
    case StepKind::kLevelRise:
    case StepKind::kLevelDrop:
      return reach_change(s);
    case StepKind::kSignalBlink:
      return {s.most_white > signal_white(before) && signal_white(after) == signal_white(before)
                  ? "flashes"
                  : "no flash"};
    case StepKind::kRegulatorEngagement: {
      const int x = s.step.gate == 2 ? 455 : 155;
      const int y = s.step.gate == 2 ? 196 : 155;
      const bool was = before.at(x, y) == kLightRed;
      const bool is = after.at(x, y) == kLightRed;
      if (!was && is) return {"lights up"};
      return {was && is ? "already lit" : "not lit"};
    }
    case StepKind::kGateRaise:
    case StepKind::kGateLower: {
      // The water under the gate, in its middle column.
      const int x = s.step.gate == 2 ? 455 : 155;
      const int opening =
          count(after, x, 150, x, 400, kBlue) - count(before, x, 150, x, 400, kBlue);
      if (opening > 0) return {"opening wider"};
      return {opening < 0 ? "opening narrower" : "no change"};
    }
  }
  return {"?"};
}

struct Expected {
  StepKind step;
  const char* change;
  std::vector<const char*> en_must;
  std::vector<const char*> uk_must;
};

// Words no caption may have: a cause that the pictures do not show (more water through a gate
// whose downstream reach then falls).
const std::vector<const char*> kNeverEn = {"more water", "less water", "flows through"};
const std::vector<const char*> kNeverUk = {"витрата через", "зростає", "зменшується"};
// What every caption says of a change of the reach's water, in both languages; a level's
// words are followed by the rows the picture shows it move by.
struct Said {
  const char* change;
  std::string en;
  std::string uk;
};
const Said kSaidOfChange[] = {
    {"more water", "water fills", "вода наповнює"},
    {"no change", "does not change", "не змінюється"},
    {"level up", "rises by", "піднімається на"},
    {"level down", "falls by", "опускається на"},
};

struct Pass {
  const char* name;
  const char* keys;
  int pass;
  std::vector<Expected> steps;  // every step of the pass, in order
};

class StepCaptions : public ::testing::TestWithParam<Pass> {};

TEST_P(StepCaptions, SayWhatThePictureThenShows) {
  const Pass& p = GetParam();
  canal_test::HeadlessMachine run(p.keys, 80000);
  StepPlayer player(run.machine.screen);
  run.session.add_observer(player);
  run.run_program();
  std::vector<const PlayedStep*> steps;
  for (const PlayedStep& s : player.steps) {
    if (s.pass == p.pass) steps.push_back(&s);
  }
  ASSERT_EQ(steps.size(), p.steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const PlayedStep& s = *steps[i];
    const Expected& e = p.steps[i];
    SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + s.en);
    EXPECT_EQ(s.step.step, e.step);
    const Change change = change_of(s);
    EXPECT_EQ(change.what, e.change) << "the picture";
    for (const char* word : e.en_must)
      EXPECT_NE(s.en.find(word), std::string::npos) << "lacks: " << word;
    for (const char* word : e.uk_must)
      EXPECT_NE(s.uk.find(word), std::string::npos) << s.uk << " lacks: " << word;
    for (const char* word : kNeverEn)
      EXPECT_EQ(s.en.find(word), std::string::npos) << "has: " << word;
    for (const char* word : kNeverUk)
      EXPECT_EQ(s.uk.find(word), std::string::npos) << s.uk << " has: " << word;
    for (const Said& said : kSaidOfChange) {
      if (change.what != said.change) continue;
      std::string rows;
      if (change.rows > 0) rows.append(" ").append(std::to_string(change.rows)).append(" ");
      EXPECT_NE(s.en.find(said.en + rows), std::string::npos) << "lacks: " << said.en << rows;
      EXPECT_NE(s.uk.find(said.uk + rows), std::string::npos)
          << s.uk << " lacks: " << said.uk << rows;
    }
    if (change.what != "level up") {
      EXPECT_EQ(s.en.find("rises"), std::string::npos);
    }
    if (change.what != "level down") {
      EXPECT_EQ(s.en.find("falls"), std::string::npos);
    }
    const bool says_lit = s.en.find("stays lit") != std::string::npos;
    EXPECT_EQ(says_lit, change.what == "lights up") << "said once, when the regulator lights up";
  }
}

using K = StepKind;

INSTANTIATE_TEST_SUITE_P(
    Flows, StepCaptions,
    ::testing::Values(
        Pass{"low_first_pass",
             "\\r20\\r{at 45000}x",
             1,
             {
                 {K::kWedgeFill,
                  "more water",
                  {"water fills the upper reach"},
                  {"вода наповнює верхній б'єф"}},
                 // The lower reach was flooded as the pass began.
                 {K::kWedgeFill,
                  "no change",
                  {"in the lower reach does not change"},
                  {"у нижньому б'єфі не змінюється"}},
                 {K::kWedgeFill,
                  "more water",
                  {"water fills the middle reach"},
                  {"вода наповнює середній б'єф"}},
                 {K::kSignalBlink,
                  "flashes",
                  {"level sensor 2 signals regulator 2", "signal line 2 flashes"},
                  {"датчик рівня 2 подає сигнал регулятору 2", "лінія сигналу 2 блимає"}},
                 {K::kRegulatorEngagement,
                  "lights up",
                  {"regulator 2 engages", "stays lit"},
                  {"регулятор 2 вмикається", "у наступних проходах"}},
                 {K::kGateRaise,
                  "opening wider",
                  {"regulator 2 raises gate 2", "the opening under the gate widens"},
                  {"піднімає затвор 2", "отвір під затвором ширшає"}},
                 {K::kLevelDrop,
                  "level down",
                  {"in the lower reach falls by 5 rows"},
                  {"у нижньому б'єфі опускається на 5 рядків"}},
                 {K::kWedgeFill,
                  "more water",
                  {"water fills the middle reach"},
                  {"вода наповнює середній б'єф"}},
                 {K::kGateLower,
                  "opening narrower",
                  {"regulator 2 lowers gate 2", "the opening under the gate narrows"},
                  {"опускає затвор 2", "отвір під затвором вужчає"}},
                 {K::kLevelRise,
                  "level up",
                  {"in the middle reach rises by 7 rows"},
                  {"у середньому б'єфі піднімається на 7 рядків"}},
                 {K::kSignalBlink,
                  "flashes",
                  {"level sensor 1 signals regulator 1"},
                  {"датчик рівня 1 подає сигнал регулятору 1"}},
                 {K::kRegulatorEngagement,
                  "lights up",
                  {"regulator 1 engages", "stays lit"},
                  {"регулятор 1 вмикається", "у наступних проходах"}},
                 {K::kGateRaise,
                  "opening wider",
                  {"raises gate 1", "widens"},
                  {"піднімає затвор 1", "ширшає"}},
                 {K::kLevelDrop,
                  "level down",
                  {"in the middle reach falls by 6 rows"},
                  {"у середньому б'єфі опускається на 6 рядків"}},
                 {K::kWedgeFill,
                  "more water",
                  {"water fills the upper reach"},
                  {"вода наповнює верхній б'єф"}},
                 {K::kGateLower,
                  "opening narrower",
                  {"lowers gate 1", "narrows"},
                  {"опускає затвор 1", "вужчає"}},
                 {K::kLevelRise,
                  "level up",
                  {"in the upper reach rises by 4 rows"},
                  {"у верхньому б'єфі піднімається на 4 рядки"}},
                 {K::kLevelRise,
                  "level up",
                  {"in the lower reach rises by 4 rows"},
                  {"у нижньому б'єфі піднімається на 4 рядки"}},
                 {K::kLevelDrop,
                  "level down",
                  {"in the upper reach falls by 4 rows"},
                  {"у верхньому б'єфі опускається на 4 рядки"}},
             }},
        // The regulators are lit from the first pass on; the caption no longer says so.
        Pass{"low_second_pass",
             "\\r20\\r{at 45000}x",
             2,
             {
                 {K::kWedgeFill, "no change", {"in the upper reach does not change"}, {}},
                 {K::kWedgeFill, "no change", {"in the lower reach does not change"}, {}},
                 {K::kWedgeFill, "no change", {"in the middle reach does not change"}, {}},
                 {K::kSignalBlink, "flashes", {"signal line 2 flashes"}, {}},
                 {K::kRegulatorEngagement, "already lit", {"regulator 2 engages"}, {}},
                 {K::kGateRaise, "opening wider", {"widens"}, {}},
                 {K::kLevelDrop, "level down", {"falls by 5 rows"}, {}},
                 {K::kWedgeFill, "no change", {"in the middle reach does not change"}, {}},
                 {K::kGateLower, "opening narrower", {"narrows"}, {}},
                 {K::kLevelRise, "level up", {"rises by 6 rows"}, {}},
                 {K::kSignalBlink, "flashes", {"signal line 1 flashes"}, {}},
                 {K::kRegulatorEngagement, "already lit", {"regulator 1 engages"}, {}},
                 {K::kGateRaise, "opening wider", {"widens"}, {}},
                 {K::kLevelDrop, "level down", {"falls by 6 rows"}, {}},
                 {K::kWedgeFill, "no change", {"in the upper reach does not change"}, {}},
                 {K::kGateLower, "opening narrower", {"narrows"}, {}},
                 {K::kLevelRise, "level up", {"rises by 4 rows"}, {}},
                 {K::kLevelRise, "level up", {"rises by 4 rows"}, {}},
                 {K::kLevelDrop, "level down", {"falls by 4 rows"}, {}},
             }},
        Pass{"normal_first_pass",
             "\\r26\\r{at 1500}x",
             1,
             {
                 {K::kWedgeFill, "more water", {"water fills the upper reach"}, {}},
                 {K::kWedgeFill, "more water", {"water fills the lower reach"}, {}},
                 {K::kWedgeFill, "more water", {"water fills the middle reach"}, {}},
                 {K::kLevelRise,
                  "level up",
                  {"in the middle reach rises by 3 rows"},
                  {"піднімається на 3 рядки"}},
             }},
        // Every normal pass after the first draws the wedges and the middle level rows where they
        // already are: the water does not move.
        Pass{"normal_second_pass",
             "\\r26\\r{at 1500}x",
             2,
             {
                 {K::kWedgeFill, "no change", {"in the upper reach does not change"}, {}},
                 {K::kWedgeFill, "no change", {"in the lower reach does not change"}, {}},
                 {K::kWedgeFill, "no change", {"in the middle reach does not change"}, {}},
                 {K::kLevelRise,
                  "no change",
                  {"in the middle reach does not change"},
                  {"у середньому б'єфі не змінюється"}},
             }},
        Pass{"high_first_pass",
             "\\r28\\r{at 12000}x",
             1,
             {
                 {K::kWedgeFill, "more water", {"fills the upper reach"}, {}},
                 {K::kWedgeFill, "more water", {"fills the lower reach"}, {}},
                 {K::kWedgeFill, "more water", {"fills the middle reach"}, {}},
                 {K::kLevelRise, "level up", {"rises by 5 rows"}, {"піднімається на 5 рядків"}},
                 {K::kSignalBlink, "flashes", {"level sensor 1 signals regulator 1"}, {}},
                 {K::kRegulatorEngagement, "lights up", {"stays lit"}, {}},
                 {K::kGateRaise, "opening wider", {"raises gate 1"}, {}},
                 {K::kLevelDrop, "level down", {"in the middle reach falls by 4 rows"}, {}},
                 {K::kWedgeFill, "no change", {"in the upper reach does not change"}, {}},
                 {K::kGateLower, "opening narrower", {"lowers gate 1"}, {}},
                 {K::kLevelRise, "level up", {"in the upper reach rises by 4 rows"}, {}},
                 {K::kLevelDrop, "level down", {"in the upper reach falls by 4 rows"}, {}},
             }}),
    [](const auto& info) { return std::string(info.param.name); });

// The typed Q is named from the prompt on, before the scheme shows it.
TEST(StepCaptions, NameQAsItIsTyped) {
  const std::string prompt =
      "Type the flow rate Q (0 to 30) and press Enter: below 25 low, 25 to 27 normal, above 27 "
      "high";
  Captions captions;
  captions.set_language("en");
  captions.take({Narration::Kind::kPrompt});
  EXPECT_EQ(captions.text(false), prompt);
  captions.take_typed("28");
  EXPECT_EQ(captions.text(false), "Q = 28 · " + prompt);
  captions.take({Narration::Kind::kMenu});
  captions.take({Narration::Kind::kPrompt});
  EXPECT_EQ(captions.text(false), prompt) << "a new prompt starts with nothing typed";
}

// A comma in the typed line: the program reads Q up to it, and the caption says so and how a
// decimal is written; Q is then named as the program reads it, and a Q too large for a short
// decimal as it was typed.
TEST(StepCaptions, SayWhatQIsReadFromTheTypedLine) {
  struct Case {
    const char* typed;
    float q;                   // as the program reads it
    const char* at_prompt_en;  // what the prompt's caption adds, "" for nothing
    const char* at_prompt_uk;
    const char* named;  // Q in the demonstration's caption
  };
  const Case cases[] = {
      {"27,5", 27.0f, "the program reads Q up to the comma: Q = 27; a decimal takes a point: 27.5",
       "програма читає Q до коми: Q = 27; дробове число — з крапкою: 27.5", "Q = 27 ·"},
      {" 26,25", 26.0f, "Q = 26; a decimal takes a point: 26.25", "Q = 26;", "Q = 26 ·"},
      {",5", 0.0f, "Q = ?; a decimal takes a point: .5", "Q = ?;", "Q = 0 ·"},
      {"27.5", 27.5f, "", "", "Q = 27.5 ·"},
      {"999999999999", 999999999999.0f, "", "", "Q = 999999999999 ·"},
      {"1e12", 1e12f, "", "", "Q = 1e12 ·"},
      {"20", 20.0f, "", "", "Q = 20 ·"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Captions en;
    en.set_language("en");
    Captions uk;
    for (Captions* captions : {&en, &uk}) {
      captions->take({Narration::Kind::kPrompt});
      captions->take_typed(c.typed);
    }
    const std::string prompt_en = en.text(false);
    const std::string prompt_uk = uk.text(false);
    if (*c.at_prompt_en == '\0') {
      EXPECT_EQ(prompt_en.find("comma"), std::string::npos) << prompt_en;
      EXPECT_EQ(prompt_uk.find("коми"), std::string::npos) << prompt_uk;
    } else {
      EXPECT_NE(prompt_en.find(c.at_prompt_en), std::string::npos) << prompt_en;
      EXPECT_NE(prompt_uk.find(c.at_prompt_uk), std::string::npos) << prompt_uk;
    }
    en.take({.kind = Narration::Kind::kDemonstration, .q = c.q});
    en.take({.kind = Narration::Kind::kPass, .pass = 1});
    EXPECT_NE(en.text(false).find(c.named), std::string::npos) << en.text(false);
  }
}

}  // namespace
