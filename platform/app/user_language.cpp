#include "platform/app/user_language.h"

#include <string_view>

#include "platform/run/captions.h"

namespace platform {
namespace {

// The language of a locale name: what comes before its territory, code set and modifier.
std::string_view language_of(std::string_view locale) {
  return locale.substr(0, locale.find_first_of("_.@"));
}

bool has_captions_in(std::string_view code) {
  for (const CaptionLanguage& language : caption_languages()) {
    if (language.code == code) return true;
  }
  return false;
}

}  // namespace

std::string user_language(const std::optional<std::string>& asked,
                          const EnvironmentLookup& environment) {
  if (asked) return *asked;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = environment(variable);
    if (value == nullptr || *value == '\0') continue;
    const std::string_view code = language_of(value);
    if (has_captions_in(code)) return std::string(code);
    break;
  }
  return std::string(caption_languages().front().code);  // the program's own, Ukrainian
}

}  // namespace platform
