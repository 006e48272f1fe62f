/*
 * Turns the argument vector into a CommandLine or into the first error met, and holds the texts of
 * --help and --version. A Reader walks the arguments once: argument() splits off an attached
 * value, option() picks the setting, and a helper checks the value and stores it in result_.
 * Faults go through fail(), which makes the loop in read() stop. Rules between options are checked
 * after the last argument, so they do not depend on the order the options were given in. The
 * outputs are sorted at the very end.
 */
#include "platform/app/command_line.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/app/build_info.h"
#include "platform/app/output_list.h"
#include "platform/core/decimal_scan.h"
#include "platform/run/captions.h"

namespace platform {

// Takes decimal digits only, and the whole text has to be the number: "250" gives 250, while "",
// "+5", "-5", "5ms" and a number above UINT64_MAX give nothing.
std::optional<std::uint64_t> parse_whole_number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reports success even when it stops early, so end is compared with the end of the
  // text; without that "5ms" would read as 5.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// For q = 20 the script is \r20\r. q goes in unescaped, so a backslash or a brace in it would be
// read as script syntax. A script that does not parse gives an empty list, not an error, so
// callers should check q first, as compare() does.
std::vector<ScriptedKeys> demonstration_keys(std::string_view q) {
  auto parsed = parse_key_script("\\r" + std::string(q) + "\\r");
  auto* keys = std::get_if<std::vector<ScriptedKeys>>(&parsed);
  return keys != nullptr ? std::move(*keys) : std::vector<ScriptedKeys>{};
}

namespace {

// The error text in compare() and the usage text spell these limits out as 2 and 3 and have to
// change with them.
constexpr std::size_t kFewestCompared = 2;
constexpr std::size_t kMostCompared = 3;

// Good for one read(): next_, result_ and error_ carry over from argument to argument and are not
// reset. It keeps a reference to the vector, which has to outlive it.
class Reader {
 public:
  explicit Reader(const std::vector<std::string_view>& arguments) : arguments_(arguments) {}

  // As GNU programs read their options: --help or --version ends the reading (the first of
  // them wins, and what follows is not looked at), "--" ends the options, and an argument that
  // is no option is an unexpected one, as canal takes no operands.
  std::variant<CommandLine, CommandLineError> read() {
    // next_ moves on before argument() runs, so that value_of() finds an option's separate value
    // at next_.
    while (next_ < arguments_.size() && !error_ && result_.action == CommandLine::Action::kRun)
      argument(arguments_[next_++]);
    // Skipped after --help and --version: "--until 5 --help" is accepted, although --until 5 by
    // itself would need --headless.
    if (!error_ && result_.action == CommandLine::Action::kRun) check_combination();
    if (error_) return CommandLineError{*error_};
    in_list_order(result_.outputs);
    return result_;
  }

 private:
  // Only records the message. The caller has to return by itself, and a second call would replace
  // the first message.
  void fail(std::string message) { error_ = std::move(message); }

  // Reads one argument: an option (with its value after "=" when it has one), "--", or an
  // operand, which canal takes none of.
  void argument(std::string_view text) {
    // A lone "-" is an operand here. As the value of an option, as in "--trace -", value_of()
    // takes it and it does not come this way.
    if (options_ended_ || text == "-" || !text.starts_with("-")) {
      return fail("unexpected argument " + std::string(text));
    }
    if (text == "--") {
      // What follows fails as an operand even when it looks like an option, as --headless does in
      // "-- --headless".
      options_ended_ = true;
      return;
    }
    // --name=value gives the value in the same argument; only a long option has one.
    const std::size_t equals = text.starts_with("--") ? text.find('=') : text.npos;
    attached_value_.reset();
    // The split is at the first "=", so the value may hold more of them: --trace=a=b gives the
    // value a=b. With nothing after the "=" the value is empty, which is not the same as a missing
    // one.
    if (equals != text.npos) attached_value_ = text.substr(equals + 1);
    // Without an "=" equals is npos, and substr() gives the whole argument.
    option(text.substr(0, equals));
    // value_of() empties attached_value_, so a value still here belongs to an option that did not
    // ask for one: --headless=1 fails, and so does --help=1. The test of error_ keeps an earlier
    // message, such as that of an unknown option.
    if (attached_value_ && !error_) fail(std::string(text.substr(0, equals)) + " takes no value");
  }

  // The value of `option`: after its "=", or the next argument.
  std::optional<std::string_view> value_of(std::string_view option) {
    if (attached_value_) return std::exchange(attached_value_, std::nullopt);
    if (next_ == arguments_.size()) {
      fail(std::string(option) + " needs a value");
      return std::nullopt;
    }
    // The next argument is taken whatever it looks like: "--capture-dir --headless" names a
    // directory --headless and does not turn headless on.
    return arguments_[next_++];
  }

  // Names have to match in full; a shortened one is unknown. An option given twice keeps its last
  // value, except for repeatable outputs, which add up.
  void option(std::string_view name) {
    if (name == "--help" || name == "-h") {
      result_.action = CommandLine::Action::kHelp;
    } else if (name == "--version") {
      result_.action = CommandLine::Action::kVersion;
    } else if (name == "--headless") {
      result_.headless = true;
    } else if (name == "--keys") {
      if (auto value = value_of(name)) keys(*value);
      keys_given_ = true;
    } else if (name == "--compare") {
      if (auto value = value_of(name)) compare(*value);
    } else if (name == "--until") {
      if (auto value = value_of(name)) until(*value);
    } else if (const OutputKind* kind = output_kind(name)) {
      // Output options are found through the list, so a new kind of output there needs no branch
      // here.
      if (auto value = value_of(name)) output(*kind, *value);
    } else if (name == "--start-at") {
      if (auto value = value_of(name)) start_at(*value);
    } else if (name == "--record-from") {
      if (auto value = value_of(name)) result_.record_from_ms = ms_of(name, *value);
    } else if (name == "--record-to") {
      if (auto value = value_of(name)) result_.record_to_ms = ms_of(name, *value);
    } else if (name == "--image-scale") {
      if (auto value = value_of(name)) image_scale(*value);
    } else if (name == "--capture-dir") {
      if (auto value = value_of(name)) result_.capture_dir = std::string(*value);
    } else if (name == "--speed") {
      if (auto value = value_of(name)) speed(*value);
    } else if (name == "--scale") {
      if (auto value = value_of(name)) scale(*value);
    } else if (name == "--fullscreen") {
      result_.fullscreen = true;
    } else if (name == "--filter") {
      if (auto value = value_of(name)) filter(*value);
    } else if (name == "--no-caption") {
      result_.caption = false;
    } else if (name == "--lang") {
      if (auto value = value_of(name)) language(*value);
    } else {
      fail("unknown option " + std::string(name));
    }
  }

  void keys(std::string_view script) {
    auto parsed = parse_key_script(script);
    if (auto* error = std::get_if<KeyScriptError>(&parsed)) {
      // The parser counts bytes from 0 and the message from 1: position 0 is shown as byte 1.
      return fail("--keys: at byte " + std::to_string(error->position + 1) + ": " + error->message);
    }
    result_.keys = std::get<std::vector<ScriptedKeys>>(std::move(parsed));
  }

  // Two or three values of Q, separated by commas; each one whole number as the program's own
  // input reads it (digits, a point, a sign, an exponent), so that typing it starts exactly the
  // demonstration of that Q.
  void compare(std::string_view list) {
    std::vector<std::string> values;
    // Empty parts are kept so that the checks below can refuse them: "20,,28" gives "20", "" and
    // "28", and "20," gives "20" and "". In the second case start equals the length of the list,
    // where substr() still gives an empty part.
    for (std::size_t start = 0;;) {
      const std::size_t comma = list.find(',', start);
      values.emplace_back(list.substr(start, comma == list.npos ? list.npos : comma - start));
      if (comma == list.npos) break;
      start = comma + 1;
    }
    if (values.size() < kFewestCompared || values.size() > kMostCompared) {
      return fail("--compare needs 2 or 3 values of Q separated by commas, such as 20,26,28");
    }
    for (const std::string& q : values) {
      // scan_decimal() matches a number at the start of the text, so a shorter match means that
      // something else follows: in "20x" it covers 2 of 3 characters. Empty text is tested
      // separately, because its match of length 0 would equal its size.
      if (q.empty() || scan_decimal(q).length != q.size()) {
        return fail("--compare: '" + q + "' is not a number the program takes as Q");
      }
    }
    result_.compare = std::move(values);
  }

  void until(std::string_view text) {
    result_.until_ms = parse_whole_number(text);
    if (result_.until_ms) return;
    // Text of digits alone that did not parse can only be too large, and gets a message of its
    // own: 18446744073709551616 is one more than UINT64_MAX.
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == text.npos;
    fail(digits ? "--until " + std::string(text) + " is more than " + std::to_string(UINT64_MAX) +
                      " ms"
                : "--until needs a whole number of milliseconds");
  }

  // An output of the list; one that is not repeatable replaces an earlier one of its option.
  void output(const OutputKind& kind, std::string_view value) {
    OutputRequest request{kind.option, {}};
    // read() checks the value and fills in the request. A text it returns is the fault, and
    // leaving here, before the erase below, keeps the outputs given earlier.
    if (auto fault = kind.read(value, request)) return fail(std::move(*fault));
    if (!kind.traits.repeatable) {
      std::erase_if(result_.outputs,
                    [&](const OutputRequest& given) { return given.option == kind.option; });
    }
    result_.outputs.push_back(std::move(request));
  }

  // Sorts the outputs into the order of the list, keeping the order they were given in.
  static void in_list_order(std::vector<OutputRequest>& outputs) {
    // The pointers themselves are compared, which gives the order of the list as long as its kinds
    // stand in one array.
    const auto place = [](const OutputRequest& request) { return output_kind(request.option); };
    // The sort has to be stable: two requests of the same option compare as equal, and std::sort
    // could swap them.
    std::stable_sort(
        outputs.begin(), outputs.end(),
        [&](const OutputRequest& a, const OutputRequest& b) { return place(a) < place(b); });
  }

  // trait points to a bool member of Traits, so one method answers for headless_only and for
  // recording. The lookup is used without a null test, which relies on output() storing only
  // options of kinds found in the list.
  bool asks_for(bool OutputKind::Traits::*trait) const {
    return std::any_of(
        result_.outputs.begin(), result_.outputs.end(),
        [&](const OutputRequest& request) { return output_kind(request.option)->traits.*trait; });
  }

  // On a bad number the error is already set and the result is empty, so a caller that goes on to
  // use the value has to test it first, as start_at() does. option serves only for the message.
  std::optional<std::uint64_t> ms_of(std::string_view option, std::string_view text) {
    const auto value = parse_whole_number(text);
    if (!value) fail(std::string(option) + " needs a whole number of milliseconds");
    return value;
  }

  // At most a day of program time, as a page's address names: a run gets there before it
  // opens, and a later moment would keep it from opening for as long as it takes.
  void start_at(std::string_view text) {
    // The product, 86400000, is computed as int before it is converted. It fits, but a limit of 25
    // days (2160000000) would overflow and need a 64-bit factor. The limit itself is still
    // accepted, and the usage text repeats it.
    constexpr std::uint64_t kLatestStartMs = 24 * 60 * 60 * 1000;
    result_.start_at_ms = ms_of("--start-at", text);
    if (result_.start_at_ms && *result_.start_at_ms > kLatestStartMs) {
      fail("--start-at " + std::string(text) + " is more than a day (" +
           std::to_string(kLatestStartMs) + " ms) of program time");
    }
  }

  void image_scale(std::string_view text) {
    const auto value = parse_whole_number(text);
    // The range is checked on the 64-bit value, before the cast to int, so a huge number cannot
    // wrap into it: 4294967297 would otherwise become 1.
    if (!value || *value < 1 || *value > 8)
      return fail("--image-scale needs a whole number 1 to 8");
    result_.image_scale = static_cast<int>(*value);
  }

  void scale(std::string_view text) {
    const auto value = parse_whole_number(text);
    // As in image_scale(), the check comes before the cast; here the range goes up to 16.
    if (!value || *value < 1 || *value > 16) return fail("--scale needs a whole number 1 to 16");
    result_.scale = static_cast<int>(*value);
  }

  void speed(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The comparisons are negated so that NaN, which from_chars reads from "nan", is refused too;
    // a test for value < 0.25 would let it through. The bounds 0.25 and 16 are accepted, and "1e1"
    // counts as 10.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !(value >= 0.25) ||
        !(value <= 16)) {
      return fail("--speed needs a number from 0.25 to 16");
    }
    result_.speed = value;
  }

  void filter(std::string_view text) {
    if (text == "nearest") {
      result_.filter = PictureFilter::kNearest;
    } else if (text == "sharp") {
      result_.filter = PictureFilter::kSharp;
    } else {
      fail("--filter needs nearest or sharp");
    }
  }

  void language(std::string_view code) {
    std::string codes;
    // One loop looks for the code and gathers the known codes for the message, which is used only
    // when none matched. For the codes uk and en it reads "--lang needs uk or en".
    for (const CaptionLanguage& language : caption_languages()) {
      if (language.code == code) {
        result_.language = std::string(code);
        return;
      }
      codes += (codes.empty() ? "" : " or ") + std::string(language.code);
    }
    fail("--lang needs " + codes);
  }

  // The options a comparison takes. Headless: --until, the outputs, --record-from, --record-to,
  // --image-scale and --speed (of the recording), and no moment to open at. In the window: the
  // window's options, --speed and --start-at, and no outputs yet. Its keys are its own.
  std::optional<std::string> compare_fault() const {
    // Asks the flag and not result_.keys, so that --keys is refused here even with an empty
    // script.
    if (keys_given_) return "--compare types its own keys (Enter, Q, Enter); it takes no --keys";
    if (result_.headless && result_.start_at_ms)
      return "--start-at opens the window; a headless comparison takes --snapshot MS:FILE";
    if (!result_.headless && !result_.outputs.empty())
      return "--compare in the window writes no outputs; add --headless for them";
    return std::nullopt;
  }

  // Reports the first broken rule only. The rules of a comparison come first, so that --headless
  // --compare with --start-at gets the message about comparisons and not the general one further
  // down.
  void check_combination() {
    if (!result_.compare.empty()) {
      if (auto fault = compare_fault()) return fail(std::move(*fault));
    }
    // until_ms is tested for being given, not for its value, so --until 0 needs --headless as
    // well. It is tested by itself because it is a setting of its own and not an entry in outputs.
    const bool headless_only = result_.until_ms || asks_for(&OutputKind::Traits::headless_only);
    if (headless_only && !result_.headless) {
      return fail("--until and " + options_that(&OutputKind::Traits::headless_only) +
                  " need --headless");
    }
    if (result_.start_at_ms && result_.headless) {
      return fail("--start-at opens the window; a headless run takes --snapshot MS:FILE");
    }
    // Either bound alone is enough to need a recording; 0 counts as given here too.
    const bool part = result_.record_from_ms || result_.record_to_ms;
    if (part && !asks_for(&OutputKind::Traits::recording)) {
      return fail("--record-from and --record-to need " +
                  options_that(&OutputKind::Traits::recording));
    }
    // Compared only when both are given. Equal moments are refused: from 1000 to 1000 fails, from
    // 1000 to 1001 passes.
    if (result_.record_from_ms && result_.record_to_ms &&
        *result_.record_to_ms <= *result_.record_from_ms) {
      fail("--record-to must come after --record-from");
    }
  }

  // The options of the outputs with `trait`, joined by " or ".
  static std::string options_that(bool OutputKind::Traits::*trait) {
    // Built from the list, so the error messages name a newly added kind without a change here.
    std::string options;
    for (const OutputKind& kind : output_kinds()) {
      if (!(kind.traits.*trait)) continue;
      if (!options.empty()) options += " or ";
      options += kind.option;
    }
    return options;
  }

  const std::vector<std::string_view>& arguments_;
  // Index of the first argument not yet taken. read() and value_of() both move it on, each after a
  // check against the size, so it can reach the size but not pass it.
  std::size_t next_ = 0;
  bool options_ended_ = false;                      // after "--"
  bool keys_given_ = false;                         // --keys was given, even an empty script
  std::optional<std::string_view> attached_value_;  // of the option being read, after its "="
  // Holds half-read settings until the end; read() hands it out only when error_ is empty.
  CommandLine result_;
  std::optional<std::string> error_;
};

}  // namespace

// Each call makes its own Reader, so no state passes from one command line to the next.
std::variant<CommandLine, CommandLineError> parse_command_line(
    const std::vector<std::string_view>& arguments) {
  return Reader(arguments).read();
}

// The names, ranges and defaults in this text are not derived from the code above. A change to a
// limit, such as 0.25 to 16 for --speed, has to be made in the check, in its error message and
// here.
std::string usage_text() {
  return R"(usage:
  canal [--scale N] [--fullscreen] [--filter nearest|sharp] [--no-caption]
        [--lang uk|en] [--speed F] [--keys SCRIPT] [--start-at MS]
        [--record FILE.gif] [--record-from MS] [--record-to MS]
        [--image-scale N] [--trace FILE] [--capture-dir DIR]
                                the demonstration in a window, in real time
  canal --headless --keys SCRIPT [--until MS] [--snapshot MS:FILE.png ...]
        [--record FILE.gif] [--record-from MS] [--record-to MS]
        [--image-scale N] [--trace FILE] [--speed F]
  canal --compare Q1,Q2[,Q3] [--scale N] [--fullscreen] [--filter nearest|sharp]
        [--no-caption] [--lang uk|en] [--speed F] [--start-at MS]
        [--capture-dir DIR]
  canal --headless --compare Q1,Q2[,Q3] [--until MS]
        [--snapshot MS:FILE.png ...] [--record FILE.gif] [--record-from MS]
        [--record-to MS] [--image-scale N] [--trace FILE] [--speed F]
                                two or three demonstrations side by side
  canal --help | --version

Keys in the program: any key leaves the title screen; in the menu Enter starts
a demonstration and Esc leaves; type Q and Enter; any key ends the
demonstration after the running pass.
Keys the window keeps for itself (every other key reaches the program): Pause,
PrintScreen, Ctrl+S, F9, F11, Alt+Enter, and during a demonstration Page Up,
Page Down (a presentation clicker's keys, which would otherwise end it) and, in
full screen, Esc. Pause or a click on the picture during a demonstration pauses
and resumes; Page Up and Page Down pause and go to the previous and next
regulation step, playing or paused; while paused Space, Right or the wheel down
steps to the next frame, Left or the wheel up back, Home to the start of the
pass; PrintScreen or Ctrl+S saves the screen as a PNG; F11 or Alt+Enter toggles
full screen (Esc leaves it during a demonstration); F9 hides and shows the
caption band.

  --scale N             window scale, 1 to 16 (default: the largest that fits)
  --fullscreen          start full screen
  --filter F            how the window enlarges the picture: nearest (whole
                        factors only) or sharp (as large as fits, smoothed);
                        default: nearest, sharp where a whole factor leaves
                        more than a quarter of the height unused
  --no-caption          no caption band below the picture (F9 shows it)
  --lang L              the window's captions in uk (Ukrainian) or en (English);
                        default: the language of LC_ALL, LC_MESSAGES or LANG
                        when it is one of these, else Ukrainian
  --speed F             every pause runs F times faster, 0.25 to 16
  --headless            no window; program time is virtual and runs at once
  --keys SCRIPT         keys to press: characters, \r \n (Enter) \e (Esc) \b
                        \t \\ \{ \xHH, {F1}..{F12} {Up} {Down} {Left} {Right}
                        {Home} {End} {PgUp} {PgDn} {Ins} {Del}; {wait MS} and
                        {at MS} time the keys after them; in the window they
                        are pressed at their times while the keyboard still
                        works
  --start-at MS         open the window paused at program time MS (at most a
                        day, 86400000), as the keys of --keys have brought
                        the run there
  --compare Q1,Q2[,Q3]  run a demonstration of each Q (each started as
                        --keys '\rQ\r' starts one) on one program clock; no
                        --keys. In the window: side by side where they fit at
                        scale 1, else two above one or stacked, each with its
                        caption band; Pause, Space, Left, Right, Page Up,
                        Page Down, Home, Ctrl+S (one picture of them all),
                        F9 and F11 act on all, Esc ends; no outputs yet.
                        Headless: pictures and the recording show them left
                        to right, 640 x 480 each, and the trace gives each
                        event the number of its run ("run":1 for the first)
  --until MS            stop when program time passes MS (status 0)
  --snapshot MS:FILE    write the screen as it stands at program time MS as PNG;
                        end:FILE writes the last screen; repeatable
  --record FILE.gif     write the whole run as an animated GIF
  --record-from MS      the recording starts with the screen at program time MS
  --record-to MS        the recording ends at program time MS (the last screen
                        then stands one second); with --start-at too, both are
                        program times; after going back the recording goes on
                        with what is shown, its times counting on
  --image-scale N       pictures and recordings N times larger, 1 to 8
  --trace FILE          write what the program does, and when, as JSON Lines
                        (one event a line; - is standard output)
  --capture-dir DIR     where PrintScreen saves its pictures (default: here;
                        from the home folder: the desktop's pictures folder)

Outputs (--snapshot, --record, --trace) are written whole or not at all: a file
is replaced only by complete new contents, through a temporary file beside it;
a device, a FIFO or - (standard output) is written directly. No two outputs may
name one file. A run that cannot start graphics writes none of them.

Exit status: 0 after Esc or a closed window; 1 when graphics cannot start, the
display was lost, an output could not be created or written, or memory ran
out; 2 for a bad command line; 3 for a headless run stopped by its script (no
key left while the program waits for one) or, without --until, one hour after
its last key; 128+N for a headless run ended by signal N (its outputs
finished). A headless run that reaches its --until ends with 0.

The value of an option is the next argument or follows an "=" (--scale=2);
-- ends the options.

Report bugs to: )" +
         std::string(bug_reports()) + "\n";
}

std::string version_text() {
  return std::string(version_lines()) + R"(
Copyright (C) 2026 the canal developers
License GPL-2.0-or-later: GNU GPL version 2 or later
<https://www.gnu.org/licenses/old-licenses/gpl-2.0.html>
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)";
}

}  // namespace platform
