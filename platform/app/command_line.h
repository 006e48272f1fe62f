#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/picture_fit.h"
#include "platform/run/key_script.h"

namespace platform {

// An output the command line asks for: the option of the outputs list (output_list.h) that
// names it, its file ("-": standard output) and, for a picture of a moment, the program time.
struct OutputRequest {
  std::string_view option;  // "--snapshot", "--record", "--trace"
  std::string path;
  // --snapshot MS:FILE: the picture at the first move of program time past MS; nothing for
  // end:FILE (the last screen) and the outputs of the whole run.
  std::optional<std::uint64_t> at_ms = std::nullopt;
  bool operator==(const OutputRequest&) const = default;
};

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  bool headless = false;
  std::vector<ScriptedKeys> keys;
  // --compare: the Q of each demonstration compared, as given (two or three); empty for one run.
  std::vector<std::string> compare;
  std::optional<std::uint64_t> until_ms;
  std::optional<std::uint64_t> start_at_ms;  // the window opens paused at this program time
  // In the order of the outputs list, those of one option in the order they were given.
  std::vector<OutputRequest> outputs;
  std::optional<std::uint64_t> record_from_ms;  // the recording starts at this program time
  std::optional<std::uint64_t> record_to_ms;    // and ends at this one
  int image_scale = 1;      // pictures and recordings enlarged by this whole factor (1 to 8)
  std::string capture_dir;  // where PrintScreen saves; empty: the current one
  double speed = 1.0;       // pauses run this many times faster (0.25 to 16)
  int scale = 0;            // 0: the largest whole factor that fits the desktop
  bool fullscreen = false;
  PictureFilter filter = PictureFilter::kAuto;  // how the window enlarges the picture
  bool caption = true;  // the window shows the caption band below the picture
  // Of the window's captions, as --lang asked (a code of caption_languages()); nothing: the
  // user's (user_language.h).
  std::optional<std::string> language;
};

struct CommandLineError {
  std::string message;
};

// The keys that start a demonstration of `q` at program time 0, as --keys '\rQ\r' does.
std::vector<ScriptedKeys> demonstration_keys(std::string_view q);

// A whole number as an option's value takes it: decimal digits only, nothing else around them.
std::optional<std::uint64_t> parse_whole_number(std::string_view text);

// Reads the arguments after the program name.
std::variant<CommandLine, CommandLineError> parse_command_line(
    const std::vector<std::string_view>& arguments);

// What --help writes: the usage, the options and where to report bugs.
std::string usage_text();

// What --version writes, as GNU programs write it: the program and its version, the commit and
// build, the licence and that there is no warranty.
std::string version_text();

}  // namespace platform
