#include "platform/app/comparison_outputs.h"

#include <cerrno>
#include <csignal>
#include <new>
#include <ostream>

#include "platform/app/frame_recorder.h"
#include "platform/app/gif_encoder.h"
#include "platform/app/output_file.h"
#include "platform/app/png_encoder.h"
#include "platform/app/trace_writer.h"

namespace platform {

// One output of a comparison, as Output (output.h) is one of a single run.
class ComparisonOutputs::Output {
 public:
  explicit Output(std::string path) : path_(std::move(path)) {}
  virtual ~Output() = default;
  virtual void advance(std::uint64_t from_ms, std::uint64_t to_ms, Panels screens) = 0;
  virtual void end(std::uint64_t end_ms, Panels screens) = 0;
  // As Output::close, with the status of every run.
  virtual bool close(std::span<const int> statuses, std::string& error) = 0;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

namespace {

// The comparison's picture at a moment (SnapshotWriter's rules), or its last one.
class PanelSnapshot : public ComparisonOutputs::Output {
 public:
  PanelSnapshot(const OutputRequest& request, int scale, std::ostream& standard_output)
      : Output(request.path),
        at_ms_(request.at_ms),
        scale_(scale),
        standard_output_(standard_output) {}

  void advance(std::uint64_t from_ms, std::uint64_t to_ms, Panels screens) override {
    if (!written_ && at_ms_ && *at_ms_ >= from_ms && *at_ms_ < to_ms) write(screens);
  }
  void end(std::uint64_t /*end_ms*/, Panels screens) override {
    if (!written_) write(screens);
  }
  bool close(std::span<const int> /*statuses*/, std::string& error) override {
    error = error_;
    return !failed_;
  }

 private:
  void write(Panels screens) {
    written_ = true;
    const std::vector<std::uint8_t> png = encode_png(screens, error_, scale_);
    const int error_number = png.empty() ? 0 : write_output(path(), png, standard_output_);
    // A write that an end signal cut short drops the picture without failing the run.
    const bool failed_write = error_number != 0 && !interrupted_by_end_signal(error_number);
    if (failed_write) error_ = error_text(error_number);
    failed_ = png.empty() || failed_write;
  }

  std::optional<std::uint64_t> at_ms_;
  int scale_;
  std::ostream& standard_output_;
  bool written_ = false;
  bool failed_ = false;
  std::string error_;
};

// The comparison as one GIF: FrameRecorder's rules, every change of any screen a frame.
class PanelRecording : public ComparisonOutputs::Output {
 public:
  PanelRecording(const std::string& path, std::unique_ptr<FrameRecorder> recorder)
      : Output(path), recorder_(std::move(recorder)) {}

  void advance(std::uint64_t from_ms, std::uint64_t to_ms, Panels screens) override {
    recorder_->advance(from_ms, to_ms, screens);
  }
  void end(std::uint64_t end_ms, Panels screens) override { recorder_->end(end_ms, screens); }
  bool close(std::span<const int> statuses, std::string& error) override {
    return recorder_->close(statuses.empty() ? 0 : statuses.front(), error);
  }

 private:
  std::unique_ptr<FrameRecorder> recorder_;
};

std::unique_ptr<OutputFile> open_file(const OutputRequest& request, std::ostream& standard_output,
                                      std::string& error) {
  int error_number = 0;
  auto file = OutputFile::open(request.path, standard_output, error_number);
  if (!file) error = interrupted_by_end_signal(error_number) ? "" : error_text(error_number);
  return file;
}

}  // namespace

// The trace of every run in one file: each run's writer is an observer of that run, and the
// runs tell their events in the order of the shared clock (shared_clock.h), so the lines come in
// time order, the runs' lines at one time in the order of the runs; last, each run's end.
class ComparisonTrace : public ComparisonOutputs::Output {
 public:
  ComparisonTrace(const std::string& path, std::unique_ptr<OutputFile> file, std::size_t runs)
      : Output(path), file_(std::move(file)), stream_(*file_) {
    for (std::size_t run = 0; run < runs; ++run)
      writers_.push_back(std::make_unique<TraceWriter>(stream_, static_cast<int>(run + 1)));
  }

  ScreenObserver& writer_of(std::size_t run) { return *writers_.at(run); }
  void advance(std::uint64_t, std::uint64_t, Panels) override {}
  void end(std::uint64_t, Panels) override {}
  bool close(std::span<const int> statuses, std::string& error) override {
    for (std::size_t run = 0; run < writers_.size(); ++run)
      writers_[run]->write_end(run < statuses.size() ? statuses[run] : 0);
    const int error_number = file_->commit();
    if (error_number == 0 || interrupted_by_end_signal(error_number)) return true;
    error = error_text(error_number);
    return false;
  }

 private:
  std::unique_ptr<OutputFile> file_;
  OutputFileStream stream_;
  std::vector<std::unique_ptr<TraceWriter>> writers_;
};

ComparisonOutputs::ComparisonOutputs(const CommandLine& command, std::size_t runs,
                                     std::ostream& standard_output, std::ostream& err)
    : broken_outputs_are_errors_({SIGPIPE, SIGXFSZ}, SIG_IGN),
      command_(command),
      runs_(runs),
      standard_output_(standard_output),
      err_(err) {}

ComparisonOutputs::~ComparisonOutputs() = default;

bool ComparisonOutputs::open() {
  for (const OutputRequest& request : command_.outputs) {
    std::string error;
    std::unique_ptr<Output> output;
    try {
      if (request.option == "--snapshot") {
        output = std::make_unique<PanelSnapshot>(request, command_.image_scale, standard_output_);
      } else if (auto file = open_file(request, standard_output_, error)) {
        if (request.option == "--trace") {
          auto trace = std::make_unique<ComparisonTrace>(request.path, std::move(file), runs_);
          trace_ = trace.get();
          output = std::move(trace);
        } else if (auto encoder = GifEncoder::open(std::move(file), command_.image_scale, error,
                                                   static_cast<int>(runs_))) {
          const RecordingOptions options{command_.speed, command_.record_from_ms,
                                         command_.record_to_ms, command_.image_scale};
          output = std::make_unique<PanelRecording>(
              request.path, std::make_unique<FrameRecorder>(std::move(encoder), options, runs_));
        }
      }
    } catch (const std::bad_alloc&) {
      error = error_text(ENOMEM);  // as a file that cannot be written
    }
    if (!output) {
      if (error.empty()) continue;  // an end signal cut its open short; the run ends at once
      report(request.path, error);
      return false;
    }
    outputs_.push_back(std::move(output));
  }
  return true;
}

ScreenObserver* ComparisonOutputs::trace_of(std::size_t run) {
  return trace_ != nullptr ? &trace_->writer_of(run) : nullptr;
}

void ComparisonOutputs::advance(std::uint64_t from_ms, std::uint64_t to_ms, Panels screens) {
  for (const auto& output : outputs_)
    output->advance(from_ms, to_ms, screens);
}

void ComparisonOutputs::end(std::uint64_t end_ms, Panels screens) {
  ended_ = true;
  for (const auto& output : outputs_)
    output->end(end_ms, screens);
}

bool ComparisonOutputs::close(std::span<const int> statuses) {
  if (!ended_) {
    outputs_.clear();
    return true;
  }
  bool ok = true;
  for (const auto& output : outputs_) {
    std::string error;
    if (output->close(statuses, error)) continue;
    report(output->path(), error);
    ok = false;
  }
  outputs_.clear();
  trace_ = nullptr;
  return ok;
}

void ComparisonOutputs::report(const std::string& name, const std::string& reason) {
  err_ << "canal: " << cannot_write(name, reason) << '\n';
}

}  // namespace platform
