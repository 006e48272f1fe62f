// Whole screens at chosen moments of whole runs, against golden pictures.
#include <gtest/gtest.h>

#include "src/driver/driver.h"
#include "tests/harness.h"
#include "tests/image_compare.h"

namespace {

struct Moment {
  const char* name;
  const char* keys;
  std::uint64_t until_ms;
  int status;  // 0 when the run reached until_ms, 3 when it waited for a key the script lacks
};

class Golden : public ::testing::TestWithParam<Moment> {};

TEST_P(Golden, ScreenMatchesItsPicture) {
  const Moment& moment = GetParam();
  canal_test::TestMachine m(moment.keys, moment.until_ms);
  EXPECT_EQ(m.run([] { canal::main(); }), moment.status) << m.stop_reason();
  EXPECT_TRUE(canal_test::matches_golden(m.machine.screen, moment.name));
}

// Each run stops when its time passes the limit or it waits for a key the script lacks.
INSTANTIATE_TEST_SUITE_P(
    Moments, Golden,
    ::testing::Values(Moment{"title_prompt_shown", "", 1700, 0}, Moment{"menu", "x", 0, 3},
                      Moment{"flow_prompt_typing", "\\r2\\b25", 0, 3},
                      Moment{"low_q20_regulator2_gate_rising", "\\r20\\r", 4500, 0},
                      Moment{"low_q20_first_pass_end", "\\r20\\r", 20799, 0},
                      Moment{"low_q10_5_second_pass_end", "\\r10.5\\r", 20900 + 20500 - 1, 0},
                      Moment{"low_q_minus5_first_pass_end", "\\r-5\\r", 20799, 0},
                      Moment{"normal_q26_second_pass_end", "\\r26\\r", 1199, 0},
                      Moment{"high_q28_gate1_rising", "\\r28\\r", 4000, 0},
                      Moment{"high_q28_first_pass_end", "\\r28\\r", 10499, 0},
                      Moment{"high_q35_first_pass_end", "\\r35\\r", 12099, 0}),
    [](const auto& info) { return info.param.name; });

}  // namespace
