#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/app/command_line.h"
#include "platform/app/panels.h"
#include "platform/run/screen_observer.h"
#include "platform/run/signal_guard.h"

namespace platform {

// The outputs of a comparison (--compare): each picture is the runs' screens side by side, left
// to right in the order of the list (panels.h); the recording is one GIF of them, a frame at
// every change of any screen; the trace holds the events of every run, each with its run's
// number, in the order the runs tell them. They are output files as a single run's are
// (output_file.h): complete when the comparison ends, or not written at all.
class ComparisonOutputs {
 public:
  // `runs`: how many runs are compared.
  ComparisonOutputs(const CommandLine& command, std::size_t runs, std::ostream& standard_output,
                    std::ostream& err);
  ~ComparisonOutputs();
  ComparisonOutputs(const ComparisonOutputs&) = delete;
  ComparisonOutputs& operator=(const ComparisonOutputs&) = delete;

  // Opens every output; false, having said why, when one cannot be opened.
  bool open();
  // The observer of run `run` (0 first) that writes its events into the trace; nothing when no
  // trace is asked for.
  ScreenObserver* trace_of(std::size_t run);

  // Program time has moved from `from_ms` to `to_ms` while the runs' screens stood as `screens`.
  void advance(std::uint64_t from_ms, std::uint64_t to_ms, Panels screens);
  // Every run has ended, the last of them at `end_ms`, on `screens`.
  void end(std::uint64_t end_ms, Panels screens);
  // Completes every output, the trace ending with each run's line of its status. False, having
  // said why, when an output could not be written whole.
  bool close(std::span<const int> statuses);

  class Output;

 private:
  void report(const std::string& name, const std::string& reason);

  const SignalGuard broken_outputs_are_errors_;
  const CommandLine& command_;
  std::size_t runs_;
  std::ostream& standard_output_;
  std::ostream& err_;
  std::vector<std::unique_ptr<Output>> outputs_;
  class ComparisonTrace* trace_ = nullptr;  // among outputs_, when asked for
  bool ended_ = false;
};

}  // namespace platform
