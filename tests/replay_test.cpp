// Going back from plain keys and times: the log is cut at the replay's time, the typed keys come
// again in the waits they came in, and the replay lands where it was going.
#include <gtest/gtest.h>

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
  replay.begin(300);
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
