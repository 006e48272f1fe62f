#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

// Reads an environment variable: its value, or nullptr when it is not set (std::getenv).
using EnvironmentLookup = std::function<const char*(const char*)>;

// The language of the window's band and title, as a code of caption_languages(): the one that
// --lang asked for; else that of the user's messages, which the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty names, as the C library reads them ("en_GB.UTF-8" is "en"),
// when the program has captions in it; else Ukrainian, the program's own language (for "C" and
// "POSIX" too).
std::string user_language(const std::optional<std::string>& asked,
                          const EnvironmentLookup& environment);

}  // namespace platform
