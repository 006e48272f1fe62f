// The key script parser on arbitrary text: it never crashes, and what it accepts is well
// formed and reads back the same when written out again as timed hexadecimal codes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_check.h"
#include "platform/run/key_script.h"

namespace {

using Groups = std::vector<platform::ScriptedKeys>;

void check_groups(const Groups& groups) {
  for (std::size_t i = 0; i < groups.size(); ++i) {
    FUZZ_CHECK(!groups[i].codes.empty());
    if (i > 0) FUZZ_CHECK(groups[i - 1].time_ms < groups[i].time_ms);
  }
}

// The same keys as a script of {at MS} and \xHH only.
std::string write_script(const Groups& groups) {
  std::string script;
  char hex[5];
  for (const platform::ScriptedKeys& group : groups) {
    script += "{at " + std::to_string(group.time_ms) + "}";
    for (const std::uint8_t code : group.codes) {
      std::snprintf(hex, sizeof hex, "\\x%02X", code);
      script += hex;
    }
  }
  return script;
}

bool same_groups(const Groups& a, const Groups& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].time_ms != b[i].time_ms || a[i].codes != b[i].codes) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const auto parsed = platform::parse_key_script(script);
  if (const auto* error = std::get_if<platform::KeyScriptError>(&parsed)) {
    FUZZ_CHECK(error->position < size);
    FUZZ_CHECK(!error->message.empty());
    return 0;
  }
  const Groups& groups = std::get<Groups>(parsed);
  check_groups(groups);
  const auto reread = platform::parse_key_script(write_script(groups));
  FUZZ_CHECK(std::holds_alternative<Groups>(reread));
  FUZZ_CHECK(same_groups(groups, std::get<Groups>(reread)));
  return 0;
}
