// Going back from plain keys and times: the log is cut at the replay's time, the typed keys come
// again in the waits they came in, and the replay lands where it was going.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/key_queue.h"
#include "platform/run/replay.h"
#include "tests/headless_machine.h"

namespace {

using platform::KeyQueue;
using platform::Replay;

std::vector<std::uint8_t> taken(KeyQueue& keys) {
  std::vector<std::uint8_t> codes;
  while (!keys.empty())
    codes.push_back(keys.pop());
  return codes;
}

TEST(Replay, GoingBackForgetsTheKeysTypedAfterItsTimeAndPressesTheRestInTheirWaits) {
  Replay replay(canal_test::keys_from("{at 50}s"), {}, std::nullopt);
  EXPECT_FALSE(replay.replaying());
  replay.typed(100, 2, 'a');
  replay.typed(300, 2, 'b');
  replay.typed(300, 5, 'c');
  replay.typed(900, 7, 'd');
  replay.begin(300, 300);
  EXPECT_TRUE(replay.replaying());
  EXPECT_EQ(replay.target_ms(), 300u);
  ASSERT_EQ(replay.log().entries().size(), 3u) << "the key at 900 is forgotten";
  KeyQueue keys;
  struct Turn {
    std::uint64_t wait, now_ms;
    std::vector<std::uint8_t> typed;
  };
  const Turn turns[] = {
      {0, 0, {}},       // nothing typed yet
      {2, 99, {}},      // the wait of 'a', before its time
      {2, 100, {'a'}},  // at its time
      {2, 250, {}},     // 'b' comes at 300
      {3, 250, {'b'}},  // a later wait takes what its wait left, at once
      {5, 300, {'c'}},
  };
  for (const Turn& turn : turns) {
    replay.press_typed_due(turn.wait, turn.now_ms, keys);
    EXPECT_EQ(taken(keys), turn.typed) << "wait " << turn.wait << " at " << turn.now_ms;
  }
  replay.press_scripted_due(50, keys);
  EXPECT_EQ(taken(keys), std::vector<std::uint8_t>{'s'}) << "the script from its start again";
  EXPECT_EQ(replay.land(), 300u);
  EXPECT_FALSE(replay.replaying());
}

TEST(Replay, TheNextKeyIsTheEarlierOfTheScriptsAndTheTypedOnes) {
  Replay replay(canal_test::keys_from("{at 400}s"), {{150, 1, 't'}}, std::nullopt);
  EXPECT_EQ(replay.next_key_ms(0), 400u) << "the typed key belongs to a later wait";
  EXPECT_EQ(replay.next_key_ms(1), 150u);
  KeyQueue keys;
  replay.press_typed_due(1, 150, keys);
  EXPECT_EQ(replay.next_key_ms(1), 400u);
  EXPECT_EQ(replay.last_script_ms(), 400u);
  EXPECT_EQ(Replay({}, {}, std::nullopt).next_key_ms(0), std::nullopt);
}

TEST(Replay, ARunThatStartsAtATimeReplaysThereFirst) {
  Replay replay({}, {}, 2200);
  EXPECT_TRUE(replay.replaying());
  EXPECT_EQ(replay.land(), 2200u);
  EXPECT_FALSE(replay.replaying());
}

}  // namespace

namespace {

using platform::Checkpoint;
using platform::Checkpoints;

std::vector<std::uint64_t> times_of(const Checkpoints& kept, std::uint64_t until_ms) {
  std::vector<std::uint64_t> times;
  for (const Checkpoint* c = kept.last_at_or_before(until_ms); c != nullptr;
       c = c->at_ms == 0 ? nullptr : kept.last_at_or_before(c->at_ms - 1))
    times.insert(times.begin(), c->at_ms);
  return times;
}

// A day of checkpoints a second apart: at most kMost are kept, the first and the last few all,
// the older ones evenly spread, so that none is further than one spacing from a kept one.
TEST(Checkpoints, StayFewOverADayTheLastAllAndTheOlderEvenlySpread) {
  Checkpoints kept;
  constexpr std::uint64_t kDayMs = 24 * 60 * 60 * 1000;
  std::size_t added = 0;
  for (std::uint64_t at = 0; at <= kDayMs; at += 1000)
    added += kept.add({.at_ms = at});
  EXPECT_EQ(added, kDayMs / Checkpoints::kSpacingMs + 1) << "one each spacing";
  ASSERT_LE(kept.size(), Checkpoints::kMost);
  const std::vector<std::uint64_t> times = times_of(kept, kDayMs);
  ASSERT_EQ(times.size(), kept.size());
  EXPECT_EQ(times.front(), 0u);
  for (std::size_t i = times.size() - Checkpoints::kRecent; i < times.size(); ++i)
    EXPECT_EQ(times[i], kDayMs - (times.size() - 1 - i) * Checkpoints::kSpacingMs) << i;
  std::uint64_t widest = 0;
  for (std::size_t i = 1; i < times.size(); ++i)
    widest = std::max(widest, times[i] - times[i - 1]);
  EXPECT_LE(widest, 2 * kDayMs / Checkpoints::kMost) << "no gap wider than twice the even one";
}

TEST(Checkpoints, TheLastAtOrBeforeATimeAndForgettingTheFuture) {
  Checkpoints kept;
  for (const std::uint64_t at : {1000, 4000, 9000, 20000})
    kept.add({.at_ms = at});
  EXPECT_EQ(kept.last_at_or_before(999), nullptr);
  EXPECT_EQ(kept.last_at_or_before(1000)->at_ms, 1000u);
  EXPECT_EQ(kept.last_at_or_before(19999)->at_ms, 9000u) << "4000 came too soon after 1000";
  kept.forget_after(9000);
  EXPECT_EQ(kept.last_at_or_before(30000)->at_ms, 9000u);
  EXPECT_TRUE(kept.add({.at_ms = 14000})) << "the run goes on from there";
}

}  // namespace
