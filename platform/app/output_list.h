#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/app/command_line.h"
#include "platform/app/output.h"

namespace platform {

class EncodedPictures;

// What an output is opened with: the command that asks for it, where "-" writes, and what the
// outputs of one run share.
struct OutputContext {
  const CommandLine& command;
  std::ostream& standard_output;
  EncodedPictures& pictures;  // snapshot_writer.h
};

// One kind of output: the option that asks for it, how its value reads and how it opens. The
// command line, the check that no two outputs name one file and the run's outputs all go by
// the list of these.
struct OutputKind {
  std::string_view option;  // "--record"
  // Reads the option's value into `request`: what is wrong with it, or nothing.
  std::optional<std::string> (*read)(std::string_view value, OutputRequest& request);
  // Opens the output; nothing, with `error` saying why, when its file cannot be written, or
  // with `error` empty when an end signal cut a blocked open short (interrupted_by_end_signal).
  std::unique_ptr<Output> (*open)(const OutputRequest& request, const OutputContext& context,
                                  std::string& error);
  struct Traits {
    bool repeatable = false;     // may be given again for another file; else the last one counts
    bool headless_only = false;  // only a headless run writes it
    bool recording = false;      // a recording: --record-from and --record-to choose its part
  };
  Traits traits;
};

// Every output a run can write, in the order they are opened, written and closed.
std::span<const OutputKind> output_kinds();

// The kind of `option`, or nothing when it names no output.
const OutputKind* output_kind(std::string_view option);

}  // namespace platform
