// The one PC key table: the codes every host and the key script give a key by its name.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "platform/core/pc_keys.h"

namespace {

// The codes stand in the order the key gives them: one byte for a key such as Enter, 0 and then a
// second byte for one such as F1, and none for an unknown name.
struct NamedKeyCase {
  std::string_view name;
  std::vector<std::uint8_t> codes;
};

class PcKeyCodes : public ::testing::TestWithParam<NamedKeyCase> {};

TEST_P(PcKeyCodes, AreThoseOfThePcKeyboard) {
  EXPECT_EQ(platform::pc_keys::codes_of_key(GetParam().name), GetParam().codes);
}

// Ctrl with a letter gives the letter's place in the alphabet, so Z is 26. Alt with a letter gives
// 0 and the key's scan code, which follows the keyboard's rows: Q is 0x10, A is 0x1E, Z is 0x2C.
// Case counts, so Alt+A has codes and Alt+a has none.
INSTANTIATE_TEST_SUITE_P(
    Names, PcKeyCodes,
    ::testing::Values(NamedKeyCase{"Enter", {13}}, NamedKeyCase{"Esc", {27}},
                      NamedKeyCase{"Backspace", {8}}, NamedKeyCase{"Tab", {9}},
                      NamedKeyCase{"F1", {0, 0x3B}}, NamedKeyCase{"F10", {0, 0x44}},
                      NamedKeyCase{"F11", {0, 0x85}}, NamedKeyCase{"F12", {0, 0x86}},
                      NamedKeyCase{"Up", {0, 0x48}}, NamedKeyCase{"Right", {0, 0x4D}},
                      NamedKeyCase{"PgDn", {0, 0x51}}, NamedKeyCase{"Del", {0, 0x53}},
                      NamedKeyCase{"Alt+A", {0, 0x1E}}, NamedKeyCase{"Alt+Q", {0, 0x10}},
                      NamedKeyCase{"Alt+Z", {0, 0x2C}}, NamedKeyCase{"Ctrl+A", {1}},
                      NamedKeyCase{"Ctrl+Z", {26}},
                      // Names the table does not hold give nothing.
                      NamedKeyCase{"F13", {}}, NamedKeyCase{"Alt+", {}}, NamedKeyCase{"Alt+a", {}},
                      NamedKeyCase{"Alt+AB", {}}, NamedKeyCase{"Ctrl+1", {}},
                      NamedKeyCase{"enter", {}}, NamedKeyCase{"", {}}));

// The values stand at the edges of the accepted ranges: 0x1F lies just below the space, and 0x7F
// is a gap between '~' (0x7E) and 0x80.
TEST(PcKeys, LineInputTakesPrintableCodesButNotDel) {
  EXPECT_FALSE(platform::pc_keys::is_typable(0x1F));
  EXPECT_TRUE(platform::pc_keys::is_typable(' '));
  EXPECT_TRUE(platform::pc_keys::is_typable('~'));
  EXPECT_FALSE(platform::pc_keys::is_typable(0x7F));
  EXPECT_TRUE(platform::pc_keys::is_typable(0x80));  // code page 866's А
  EXPECT_TRUE(platform::pc_keys::is_typable(0xFF));
}

}  // namespace
