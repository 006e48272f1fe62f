/*
 * Opens the outputs the command asks for and passes the run's events to each of them in turn.
 * open() comes first, then the events, and close() last, once the exit status is known. on_end()
 * decides what close() does: only a run that started and reached its end has its outputs
 * completed, otherwise they are destroyed without being closed.
 */
#include "platform/app/run_outputs.h"

#include <cerrno>
#include <csignal>
#include <new>
#include <ostream>

#include "platform/app/output_file.h"
#include "platform/app/output_list.h"

namespace platform {

// The signal guard is the first member, so it is destroyed after the outputs.
RunOutputs::RunOutputs(const CommandLine& command, const DisplayWatch& display,
                       std::ostream& standard_output, std::ostream& err)
    : broken_outputs_are_errors_({SIGPIPE, SIGXFSZ}, SIG_IGN),
      command_(command),
      display_(display),
      standard_output_(standard_output),
      err_(err) {}

bool RunOutputs::open() {
  const OutputContext context{command_, standard_output_, pictures_};
  for (const OutputRequest& request : command_.outputs) {
    std::string error;
    std::unique_ptr<Output> output;
    try {
      output = output_kind(request.option)->open(request, context, error);
    } catch (const std::bad_alloc&) {
      error = error_text(ENOMEM);  // as a file that cannot be written
    }
    if (!output) {
      if (error.empty()) continue;  // an end signal cut its open short; the run ends at once
      report(request.path, error);
      // Outputs opened before this one stay in outputs_; while ended_ is false, close() drops
      // them.
      return false;
    }
    outputs_.push_back({&request, std::move(output)});
  }
  return true;
}

void RunOutputs::on_advance(std::uint64_t from_ms, std::uint64_t to_ms, const Framebuffer& screen) {
  for (const Open& open : outputs_)
    open.output->on_advance(from_ms, to_ms, screen);
}

void RunOutputs::on_narration(std::uint64_t at_ms, const Narration& narration) {
  for (const Open& open : outputs_)
    open.output->on_narration(at_ms, narration);
}

void RunOutputs::on_end(std::uint64_t end_ms, const Framebuffer& screen) {
  if (!display_.run_started()) return;  // nothing to show: every output is dropped
  ended_ = true;
  for (const Open& open : outputs_)
    open.output->on_end(end_ms, screen);
}

bool RunOutputs::close(int status) {
  if (!ended_) {
    outputs_.clear();
    return true;
  }
  bool ok = true;
  for (const Open& open : outputs_) {
    std::string error;
    // A failure does not stop the loop: when the second of three outputs fails, the third is still
    // closed and the result is false.
    if (open.output->close(status, error)) continue;
    report(open.request->path, error);
    ok = false;
  }
  outputs_.clear();
  return ok;
}

void RunOutputs::report(const std::string& name, const std::string& reason) {
  err_ << "canal: " << cannot_write(name, reason) << '\n';
}

}  // namespace platform
