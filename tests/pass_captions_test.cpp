// Every caption of the first three passes held against the pictures that stand while it is
// shown, in both languages: a reach is said to fill only while its water grows, a level is said
// to move by the rows the pictures show it move by, and a step the pictures never show (it
// stands 0 ms) is not said. The pictures are the ones a viewer sees: those that stand for some
// program time.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/run/captions.h"
#include "platform/run/screen_observer.h"
#include "tests/headless_machine.h"

namespace {

using platform::Captions;
using platform::Framebuffer;
using platform::Narration;
using platform::ReachName;

constexpr int kBlue = 1;
constexpr std::array kReaches = {ReachName::kUpper, ReachName::kMiddle, ReachName::kLower};

// Where a reach's water lies on the screen: its columns and the rows its wedge and levels use.
struct ReachBox {
  int left;
  int right;
  int top;
  int bottom;
};
ReachBox box_of(ReachName reach) {
  switch (reach) {
    case ReachName::kUpper:
      return {11, 149, 150, 238};
    case ReachName::kMiddle:
      return {201, 449, 200, 283};
    case ReachName::kLower:
      break;
  }
  return {501, 619, 250, 309};
}

// What a picture shows of one reach: how many of its pixels are water, and the highest row of
// water in its middle column (its level), or -1 for none.
struct ReachWater {
  int pixels = 0;
  int level = -1;
  bool operator==(const ReachWater&) const = default;
};

ReachWater water_of(const Framebuffer& screen, ReachName reach) {
  const ReachBox b = box_of(reach);
  ReachWater water;
  for (int y = b.top; y <= b.bottom; ++y) {
    for (int x = b.left; x <= b.right; ++x)
      water.pixels += screen.at(x, y) == kBlue ? 1 : 0;
  }
  const int middle = (b.left + b.right) / 2;
  for (int y = b.top; y <= b.bottom && water.level < 0; ++y) {
    if (screen.at(middle, y) == kBlue) water.level = y;
  }
  return water;
}

using Waters = std::array<ReachWater, 3>;

Waters waters_of(const Framebuffer& screen) {
  Waters waters;
  for (std::size_t i = 0; i < kReaches.size(); ++i)
    waters[i] = water_of(screen, kReaches[i]);
  return waters;
}

// A caption as it stood: from when to when, its words in both languages, and the water of the
// pictures that stood meanwhile, the one before it first.
struct ShownCaption {
  std::uint64_t from_ms = 0;
  std::uint64_t to_ms = 0;
  int pass = 0;
  std::string en;
  std::string uk;
  std::vector<Waters> pictures;
  bool after_a_picture = false;  // pictures[0] stood before the caption
};

// Follows the captions as the timeline forms them (steps that start at one time said together,
// the last steps of a pass with the first of the next) and the pictures that stand under them.
class CaptionWatcher : public platform::ScreenObserver {
 public:
  CaptionWatcher() { en_.set_language("en"); }

  void on_narration(std::uint64_t at_ms, const Narration& narration) override {
    en_.take(narration, at_ms);
    uk_.take(narration, at_ms);
    const std::string en = en_.text(false);
    if (!shown.empty() && shown.back().en == en) return;
    if (!shown.empty() && shown.back().from_ms == at_ms) {
      shown.back().en = en;  // replaced before any picture stood under it
      shown.back().uk = uk_.text(false);
      shown.back().pass = en_.pass();
      return;
    }
    if (!shown.empty()) shown.back().to_ms = at_ms;
    ShownCaption next{at_ms, at_ms, en_.pass(), en, uk_.text(false), {}, last_.has_value()};
    if (last_) next.pictures.push_back(*last_);
    shown.push_back(std::move(next));
  }
  void on_advance(std::uint64_t from_ms, std::uint64_t to_ms, const Framebuffer& screen) override {
    if (to_ms == from_ms) return;
    const Waters now = waters_of(screen);
    last_ = now;
    if (!shown.empty()) shown.back().pictures.push_back(now);
  }
  void on_end(std::uint64_t end_ms, const Framebuffer&) override {
    if (!shown.empty()) shown.back().to_ms = end_ms;
  }

  std::vector<ShownCaption> shown;

 private:
  Captions en_;
  Captions uk_;
  std::optional<Waters> last_;
};

// A few pixels of the scheme's lines: each pass draws the scheme again over the water, and the
// next fill covers its lines again. That is no water rising.
constexpr int kLinePixels = 8;

// What the pictures under a caption show a reach do. The first picture is the one that stood
// before the caption.
struct ReachChange {
  // The water grows from one picture under the caption to the next, to more than it was before
  // the caption: water the scheme's lines covered for a moment does not count.
  bool grows = false;
  // How far its level moved, from the picture before to the last; none where the picture before
  // shows no water there (the scheme appears under the caption).
  std::optional<int> level_rows;
  bool changes = false;  // the last picture differs from the one before the caption
};

ReachChange change_of(const std::vector<Waters>& pictures, std::size_t reach) {
  ReachChange change;
  if (pictures.empty()) return change;
  const ReachWater& before = pictures.front()[reach];
  for (std::size_t i = 1; i < pictures.size(); ++i) {
    const ReachWater& now = pictures[i][reach];
    if (i >= 2 && now.pixels > pictures[i - 1][reach].pixels &&
        now.pixels > before.pixels + kLinePixels)
      change.grows = true;
  }
  const ReachWater& last = pictures.back()[reach];
  change.changes =
      last.level != before.level || std::abs(last.pixels - before.pixels) > kLinePixels;
  if (before.level >= 0 && last.level >= 0) change.level_rows = std::abs(last.level - before.level);
  return change;
}

// The part of a caption that says the steps: from the first pass it names.
std::string steps_part(const std::string& caption) {
  const std::size_t pass = caption.find("pass ");
  return pass == std::string::npos ? "" : caption.substr(pass);
}

struct Demonstration {
  const char* name;
  const char* keys;  // the keys of a run of three passes and a little more
};

class PassCaptions : public ::testing::TestWithParam<Demonstration> {};

constexpr const char* kReachWords[] = {"upper reach", "middle reach", "lower reach"};

// The rows a caption's steps say the reach's level moves by: "rises by N" or "falls by N",
// 0 for "does not change", nothing where they say neither.
std::optional<int> said_level_rows(const std::string& steps, std::size_t reach) {
  const std::string level = std::string("the water level in the ") + kReachWords[reach];
  const std::size_t at = steps.find(level);
  if (at == std::string::npos) return std::nullopt;
  const std::string rest = steps.substr(at + level.size());
  for (const char* verb : {" rises by ", " falls by "}) {
    if (rest.rfind(verb, 0) == 0) return std::atoi(rest.c_str() + std::string(verb).size());
  }
  if (rest.rfind(" does not change", 0) == 0) return 0;
  return std::nullopt;
}

constexpr const char* kFills[] = {"water fills the upper reach", "water fills the middle reach",
                                  "water fills the lower reach"};
constexpr const char* kFillsUk[] = {"вода наповнює верхній б'єф", "вода наповнює середній б'єф",
                                    "вода наповнює нижній б'єф"};

TEST_P(PassCaptions, SayWhatThePicturesShowInEveryPass) {
  canal_test::HeadlessMachine run(GetParam().keys);
  CaptionWatcher watcher;
  run.session.add_observer(watcher);
  run.run_program();
  std::set<int> passes;
  for (const ShownCaption& c : watcher.shown) {
    if (c.pass < 1 || c.pass > 3 || c.to_ms == c.from_ms) continue;
    passes.insert(c.pass);
    SCOPED_TRACE(std::to_string(c.from_ms) + "-" + std::to_string(c.to_ms) + " ms: " + c.en);
    const std::string steps = steps_part(c.en);
    for (std::size_t r = 0; r < kReaches.size(); ++r) {
      const ReachChange change = change_of(c.pictures, r);
      const bool says_fill = steps.find(kFills[r]) != std::string::npos;
      const std::optional<int> level_rows = said_level_rows(steps, r);
      const bool says_rise = steps.find(std::string("the water level in the ") + kReachWords[r] +
                                        " rises by ") != std::string::npos;
      if (says_fill) {
        EXPECT_TRUE(change.grows) << "said, not seen: " << kFills[r];
      }
      if (change.grows) {
        EXPECT_TRUE(says_fill || says_rise) << "seen, not said: " << kReachWords[r] << " grows";
      }
      EXPECT_EQ(says_fill, c.uk.find(kFillsUk[r]) != std::string::npos) << c.uk;
      if (level_rows && change.level_rows && c.after_a_picture) {
        EXPECT_EQ(*level_rows, *change.level_rows)
            << "the rows its level moves by: " << kReachWords[r];
      }
      if (level_rows == 0) {
        EXPECT_FALSE(change.changes) << kReachWords[r] << " changes";
      }
    }
  }
  EXPECT_EQ(passes, (std::set<int>{1, 2, 3})) << "the captions of every pass looked at";
}

INSTANTIATE_TEST_SUITE_P(Flows, PassCaptions,
                         ::testing::Values(Demonstration{"low_20", "\\r20\\r{at 140000}x"},
                                           Demonstration{"low_24_5", "\\r24.5\\r{at 140000}x"},
                                           Demonstration{"normal_26", "\\r26\\r{at 5000}x"},
                                           Demonstration{"high_28", "\\r28\\r{at 40000}x"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
