/*
 * Turns a command line into one run of the program and an exit status. After parsing, help and
 * version answer at once; a run goes to a headless or a window host. Both paths open the recording
 * first, attach observers to the host, run the program on a fresh machine and then check that the
 * recording is whole. Pictures, progress and recording all hang on the host as screen observers,
 * so the program knows nothing of them.
 */
#include "platform/host/program_runner.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <ostream>

#include "platform/host/command_line.h"
#include "platform/host/gif_recorder.h"
#include "platform/host/headless_host.h"
#include "platform/host/png_writer.h"
#include "platform/machine.h"
#ifdef CANAL_HAVE_WINDOW
#include "platform/host/window_host.h"
#endif

namespace platform {
namespace {

// Also the status when an output cannot be opened before the run, or when the build has no window.
constexpr int kBadCommandLine = 2;
constexpr int kWriteFailed = 1;

// Writes the requested pictures of a headless run as program time passes them.
class SnapshotWriter : public ScreenObserver {
 public:
  SnapshotWriter(std::vector<SnapshotRequest> requests, std::ostream& err)
      : pending_(std::move(requests)), err_(err) {}

  void on_advance(std::uint64_t from_ms, std::uint64_t to_ms, const Framebuffer& screen) override {
    std::erase_if(pending_, [&](const SnapshotRequest& request) {
      // The span is half-open, so a time on a boundary belongs to one span only: a request at 100
      // is passed over by 50 to 100 and written by 100 to 150, with the screen that stands from
      // 100 on. A request without a time is never due here and waits for on_end.
      const bool due = request.at_ms && *request.at_ms >= from_ms && *request.at_ms < to_ms;
      if (due) write(request, screen);
      return due;
    });
  }

  // Writes "end" pictures, and those whose time the run never reached, with the last screen.
  void on_end(std::uint64_t /*end_ms*/, const Framebuffer& screen) override {
    for (const SnapshotRequest& request : pending_)
      write(request, screen);
    pending_.clear();
  }

 private:
  // A failure is reported and the run goes on; the caller drops the request either way, so it is
  // not tried again.
  void write(const SnapshotRequest& request, const Framebuffer& screen) {
    std::string error;
    if (write_png(request.path, screen, error)) return;
    err_ << "canal: cannot write " << request.path << ": " << error << '\n';
  }

  std::vector<SnapshotRequest> pending_;
  std::ostream& err_;
};

// Shows how far program time has come towards the limit, on one terminal line.
class ProgressLine : public ScreenObserver {
 public:
  ProgressLine(std::uint64_t limit_ms, std::ostream& err) : limit_ms_(limit_ms), err_(err) {}

  void on_advance(std::uint64_t /*from_ms*/, std::uint64_t to_ms, const Framebuffer&) override {
    const auto now = std::chrono::steady_clock::now();
    // Limits the output to ten updates a second of real time, however fast program time moves.
    if (now - last_shown_ < std::chrono::milliseconds(100)) return;
    last_shown_ = now;
    err_ << "\rprogram time " << to_ms << " of " << limit_ms_ << " ms" << std::flush;
  }
  // Returns to the start of the line and erases it, so that later messages begin on an empty one.
  void on_end(std::uint64_t, const Framebuffer&) override { err_ << "\r\x1b[K" << std::flush; }

 private:
  std::uint64_t limit_ms_;
  std::ostream& err_;
  std::chrono::steady_clock::time_point last_shown_{};
};

// Fails early, before the run, when a picture could not be written later.
bool check_writable(const std::vector<SnapshotRequest>& requests, std::ostream& err) {
  for (const SnapshotRequest& request : requests) {
    // Append mode creates a missing file but keeps the contents of an existing one, which plain
    // output mode would empty before the run has begun.
    std::ofstream probe(request.path, std::ios::binary | std::ios::app);
    if (!probe) {
      err << "canal: cannot write " << request.path << '\n';
      return false;
    }
  }
  return true;
}

std::unique_ptr<GifRecorder> open_recording(const CommandLine& command, std::ostream& err) {
  // Null means either that no recording was asked for or that opening it failed; callers tell the
  // two apart by record_path.
  if (!command.record_path) return nullptr;
  std::string error;
  auto recorder = GifRecorder::create(*command.record_path, command.speed, error);
  if (!recorder) err << "canal: cannot write " << *command.record_path << ": " << error << '\n';
  return recorder;
}

// Tells whether the recording, if any, was written whole.
bool recording_complete(const CommandLine& command, const GifRecorder* recorder,
                        std::ostream& err) {
  if (recorder == nullptr || recorder->ok()) return true;
  err << "canal: writing " << *command.record_path << " failed\n";
  return false;
}

// Runs `program` on a fresh machine of `host` and tells the host's observers of the last
// screen. Returns the program's exit status.
template <class RecordingHost>
int run_to_end(RecordingHost& host, void (*program)(), std::ostream& out, std::istream& in) {
  Machine machine(host, out, in);
  int status = 0;
  {
    // The scope closes before the host is finished, while the machine lives on, since finish still
    // reads its screen. A program that returns without ProgramExit counts as status 0; other
    // exceptions pass through and skip the flush and finish.
    MachineScope scope(machine);
    status = exit_status_of(program).value_or(0);
  }
  out.flush();
  host.finish(machine.screen);
  return status;
}

int run_headless(const CommandLine& command, void (*program)(), std::ostream& out,
                 std::ostream& err, std::istream& in, bool show_progress) {
  if (!check_writable(command.snapshots, err)) return kBadCommandLine;
  const auto recorder = open_recording(command, err);
  if (command.record_path && !recorder) return kBadCommandLine;
  HeadlessHost host(command.keys, command.until_ms);
  // The observers are locals here so that they outlive run_to_end, which calls them up to the last
  // screen.
  SnapshotWriter snapshots(command.snapshots, err);
  host.add_observer(snapshots);
  if (recorder) host.add_observer(*recorder);
  ProgressLine progress(host.limit_ms(), err);
  // Progress is shown against the limit, so it needs one given on the command line.
  if (show_progress && command.until_ms) host.add_observer(progress);
  const int status = run_to_end(host, program, out, in);
  if (!host.stop_reason().empty()) {
    err << "stopped at " << host.now_ms() << " ms: " << host.stop_reason() << '\n';
  }
  // A failed recording outweighs the program's own status: a program that ended with 0 still gives
  // 1.
  if (!recording_complete(command, recorder.get(), err)) return kWriteFailed;
  return status;
}

int run_window(const CommandLine& command, void (*program)(), std::ostream& out, std::ostream& err,
               std::istream& in) {
#ifdef CANAL_HAVE_WINDOW
  // Opened before the window, so a bad path ends the run without one appearing.
  const auto recorder = open_recording(command, err);
  if (command.record_path && !recorder) return kBadCommandLine;
  WindowHost host(WindowOptions{command.scale, command.fullscreen, command.speed, command.keys});
  if (recorder) host.add_observer(*recorder);
  const int status = run_to_end(host, program, out, in);
  if (!recording_complete(command, recorder.get(), err)) return kWriteFailed;
  return status;
#else
  (void)command;
  (void)program;
  (void)out;
  (void)in;
  err << "canal: this build has no window; use --headless\n";
  return kBadCommandLine;
#endif
}

}  // namespace

int run_program(const std::vector<std::string_view>& arguments, void (*program)(),
                std::ostream& out, std::ostream& err, std::istream& in, bool err_is_terminal) {
  auto parsed = parse_command_line(arguments);
  if (auto* error = std::get_if<CommandLineError>(&parsed)) {
    err << "canal: " << error->message << "\n\n" << usage_text();
    return kBadCommandLine;
  }
  const CommandLine& command = std::get<CommandLine>(parsed);
  switch (command.action) {
    case CommandLine::Action::kHelp:
      out << usage_text();
      return 0;
    case CommandLine::Action::kVersion:
      out << "canal " << CANAL_VERSION << '\n';
      return 0;
    case CommandLine::Action::kRun:
      break;
  }
  // Progress goes only to a terminal, as it redraws its line with control codes.
  return command.headless ? run_headless(command, program, out, err, in, err_is_terminal)
                          : run_window(command, program, out, err, in);
}

}  // namespace platform
