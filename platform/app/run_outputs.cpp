#include "platform/app/run_outputs.h"

#include <ostream>

namespace platform {

RunOutputs::RunOutputs(const CommandLine& command, const DisplayWatch& display,
                       std::ostream& standard_output, std::ostream& err)
    : command_(command),
      display_(display),
      standard_output_(standard_output),
      err_(err),
      snapshots_(command.snapshots, command.image_scale, standard_output, err) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous_sigpipe_);
  sigaction(SIGXFSZ, &ignore, &previous_sigxfsz_);
}

RunOutputs::~RunOutputs() {
  sigaction(SIGPIPE, &previous_sigpipe_, nullptr);
  sigaction(SIGXFSZ, &previous_sigxfsz_, nullptr);
}

bool RunOutputs::open() {
  return open_recording() && open_trace();
}

bool RunOutputs::open_recording() {
  if (!command_.record_path) return true;
  const std::string& name = *command_.record_path;
  int error_number = 0;
  auto file = OutputFile::open(name, standard_output_, error_number);
  if (!file) return dropped_at_open(name, error_number);
  std::string error;
  const GifOptions options{command_.speed, command_.record_from_ms, command_.record_to_ms,
                           command_.image_scale};
  recorder_ = GifRecorder::create(std::move(file), options, error);
  if (!recorder_) report(name, error);
  return recorder_ != nullptr;
}

bool RunOutputs::dropped_at_open(const std::string& name, int error_number) {
  // An open that an end signal cut short drops the output; the run then ends at once.
  if (interrupted_by_end_signal(error_number)) return true;
  report(name, error_text(error_number));
  return false;
}

bool RunOutputs::open_trace() {
  if (!command_.trace_path) return true;
  int error_number = 0;
  trace_file_ = OutputFile::open(*command_.trace_path, standard_output_, error_number);
  if (!trace_file_) return dropped_at_open(*command_.trace_path, error_number);
  trace_stream_ = std::make_unique<OutputFileStream>(*trace_file_);
  trace_ = std::make_unique<TraceWriter>(*trace_stream_);
  return true;
}

void RunOutputs::on_advance(std::uint64_t from_ms, std::uint64_t to_ms, const Framebuffer& screen) {
  snapshots_.on_advance(from_ms, to_ms, screen);
  if (recorder_) recorder_->on_advance(from_ms, to_ms, screen);
}

void RunOutputs::on_narration(std::uint64_t at_ms, const Narration& narration) {
  if (trace_) trace_->on_narration(at_ms, narration);
}

void RunOutputs::on_end(std::uint64_t end_ms, const Framebuffer& screen) {
  if (!display_.run_started()) return;  // nothing to show: every output is dropped
  ended_ = true;
  snapshots_.on_end(end_ms, screen);
  if (recorder_) recorder_->on_end(end_ms, screen);
  if (trace_) trace_->on_end(end_ms, screen);
}

bool RunOutputs::close(int status) {
  if (!ended_) {
    recorder_.reset();
    trace_.reset();
    trace_stream_.reset();
    trace_file_.reset();
    return true;
  }
  bool ok = snapshots_.ok();
  if (recorder_ && !recorder_->ok() && !recorder_->interrupted()) {
    report(*command_.record_path, recorder_->error());
    ok = false;
  }
  return close_trace(status) && ok;
}

bool RunOutputs::close_trace(int status) {
  if (!trace_) return true;
  trace_->write_end(status);
  const int error_number = trace_file_->commit();
  if (error_number == 0 || interrupted_by_end_signal(error_number)) return true;
  report(*command_.trace_path, error_text(error_number));
  return false;
}

void RunOutputs::report(const std::string& name, const std::string& reason) {
  err_ << "canal: " << cannot_write(name, reason) << '\n';
}

}  // namespace platform
