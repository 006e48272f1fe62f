#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/command_line.h"
#include "platform/app/display_watch.h"
#include "platform/app/output.h"
#include "platform/app/snapshot_writer.h"
#include "platform/run/screen_observer.h"
#include "platform/run/signal_guard.h"

namespace platform {

// The outputs that a run writes as it goes (output_list.h: pictures, the recording, the trace),
// as one observer of its timeline. Each is an output file (output_file.h), complete when the
// run ends or not written at all: the end of a run that never started (its display refused)
// drops them all and leaves every file as it was. While they are open a closed pipe or a file
// past the size limit is a write error, not the end of the process that would leave them
// half-done. An output whose blocked open or write an end signal cut short is dropped without a
// word (output.h).
class RunOutputs : public ScreenObserver {
 public:
  RunOutputs(const CommandLine& command, const DisplayWatch& display, std::ostream& standard_output,
             std::ostream& err);
  RunOutputs(const RunOutputs&) = delete;
  RunOutputs& operator=(const RunOutputs&) = delete;

  // Opens every output; false, having said why, when one cannot be opened.
  bool open();

  void on_advance(std::uint64_t from_ms, std::uint64_t to_ms, const Framebuffer& screen) override;
  void on_narration(std::uint64_t at_ms, const Narration& narration) override;
  void on_end(std::uint64_t end_ms, const Framebuffer& screen) override;

  // Completes every output, the trace ending with the run's `status`. False, having said why,
  // when an output could not be written whole.
  bool close(int status);

 private:
  struct Open {
    const OutputRequest* request;
    std::unique_ptr<Output> output;
  };

  void report(const std::string& name, const std::string& reason);

  const SignalGuard broken_outputs_are_errors_;
  const CommandLine& command_;
  const DisplayWatch& display_;
  std::ostream& standard_output_;
  std::ostream& err_;
  EncodedPictures pictures_;
  std::vector<Open> outputs_;
  bool ended_ = false;
};

}  // namespace platform
