#pragma once

// A GIF recording of a run into a file, opened as --record opens it (output_list.h), for tests
// and benchmarks. Free of any test framework.
#include <memory>
#include <sstream>
#include <string>

#include "platform/app/command_line.h"
#include "platform/app/frame_recorder.h"
#include "platform/app/output_list.h"
#include "platform/app/snapshot_writer.h"

namespace canal_test {

// The recording of `path` with `options`; nothing, with `error` saying why, when it cannot be
// opened. Add it to a timeline's observers; its close completes the file.
inline std::unique_ptr<platform::Output> gif_recording(const std::string& path,
                                                       const platform::RecordingOptions& options,
                                                       std::string& error) {
  platform::CommandLine command;
  command.speed = options.speed;
  command.record_from_ms = options.from_ms;
  command.record_to_ms = options.to_ms;
  command.image_scale = options.scale;
  static std::ostringstream no_standard_output;  // the paths of tests and benchmarks are files
  static platform::EncodedPictures no_pictures;  // a recording takes none
  return platform::output_kind("--record")
      ->open({"--record", path}, {command, no_standard_output, no_pictures}, error);
}

}  // namespace canal_test
