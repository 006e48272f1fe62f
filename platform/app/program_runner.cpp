#include "platform/app/program_runner.h"

#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>

#include "platform/app/command_line.h"
#include "platform/app/gif_recorder.h"
#include "platform/app/picture_capture.h"
#include "platform/app/progress_line.h"
#include "platform/app/snapshot_writer.h"
#include "platform/app/trace_writer.h"
#include "platform/host/headless_host.h"
#include "platform/run/session.h"
#ifdef CANAL_HAVE_WINDOW
#include "platform/host/window_host.h"
#endif

namespace platform {
namespace {

constexpr int kBadCommandLine = 2;
constexpr int kWriteFailed = 1;
constexpr int kDisplayLost = 1;

// The streams of one run: the process's own terminal.
struct Terminal {
  std::ostream& out;
  std::ostream& err;
  std::istream& in;
  bool err_is_terminal;
};

// Fails early, before the run, when a picture could not be written later.
bool check_writable(const std::vector<SnapshotRequest>& requests, std::ostream& err) {
  for (const SnapshotRequest& request : requests) {
    std::ofstream probe(request.path, std::ios::binary | std::ios::app);
    if (!probe) {
      err << "canal: cannot write " << request.path << '\n';
      return false;
    }
  }
  return true;
}

// The outputs a run writes as it goes, each an observer of its timeline.
class Outputs {
 public:
  // Opens what the command line names; false (having said why) when one cannot be opened.
  bool open(const CommandLine& command, std::ostream& out, std::ostream& err) {
    if (!check_writable(command.snapshots, err)) return false;
    snapshots_ = std::make_unique<SnapshotWriter>(command.snapshots, err);
    if (command.record_path) {
      std::string error;
      recorder_ = GifRecorder::create(*command.record_path, command.speed, error);
      if (!recorder_) {
        err << "canal: cannot write " << *command.record_path << ": " << error << '\n';
        return false;
      }
    }
    if (command.trace_path) {
      std::ostream* stream = &out;
      if (*command.trace_path != "-") {
        trace_file_.open(*command.trace_path, std::ios::binary | std::ios::trunc);
        if (!trace_file_) {
          err << "canal: cannot write " << *command.trace_path << '\n';
          return false;
        }
        stream = &trace_file_;
      }
      trace_ = std::make_unique<TraceWriter>(*stream);
    }
    return true;
  }

  void observe(Session& session) {
    session.add_observer(*snapshots_);
    if (recorder_) session.add_observer(*recorder_);
    if (trace_) session.add_observer(*trace_);
  }

  // Ends what is still open; false (having said why) when an output was not written whole.
  bool close(const CommandLine& command, int status, std::ostream& err) {
    if (trace_) trace_->write_end(status);
    bool ok = snapshots_->ok();
    if (recorder_ && !recorder_->ok()) {
      err << "canal: writing " << *command.record_path << " failed\n";
      ok = false;
    }
    if (trace_file_.is_open()) {
      trace_file_.close();
      if (!trace_file_) {
        err << "canal: writing " << *command.trace_path << " failed\n";
        ok = false;
      }
    }
    return ok;
  }

 private:
  std::unique_ptr<SnapshotWriter> snapshots_;
  std::unique_ptr<GifRecorder> recorder_;
  std::ofstream trace_file_;
  std::unique_ptr<TraceWriter> trace_;
};

// Empties a function when it goes, together with what the function refers to.
struct ForgetOnReturn {
  std::function<void()>* function;
  ~ForgetOnReturn() {
    if (function != nullptr) *function = nullptr;
  }
};

TimelineOptions timeline_options(const CommandLine& command) {
  return {command.keys, command.until_ms, command.speed};
}

// Runs the program on `host` with the command's outputs; says why a stopped run stopped.
// While it runs, `finish_abandoned` (when given) ends the outputs of a run that will never
// return, with status 1: the host calls it when its display is gone.
int run_on(Host& host, const CommandLine& command, void (*program)(), const Terminal& terminal,
           std::function<void()>* finish_abandoned = nullptr) {
  Outputs outputs;
  if (!outputs.open(command, terminal.out, terminal.err)) return kBadCommandLine;
  Session session(host, timeline_options(command), terminal.out, terminal.in);
  outputs.observe(session);
  const ForgetOnReturn forget{finish_abandoned};
  if (finish_abandoned != nullptr) {
    *finish_abandoned = [&] {
      session.timeline().finish(session.machine().screen);
      outputs.close(command, kDisplayLost, terminal.err);
    };
  }
  ProgressLine progress(session.timeline().limit_ms(), terminal.err);
  if (!host.is_live() && terminal.err_is_terminal && command.until_ms) {
    session.add_observer(progress);
  }
  session.timeline().set_picture_saver([&](const Framebuffer& screen) {
    return capture_picture(screen, command.capture_dir, std::time(nullptr), terminal.err);
  });
  const int status = session.run(program);
  const RunStop& stop = session.timeline().stop();
  if (!host.is_live() && stop.reason != RunStop::Reason::kNone) {
    terminal.err << (stop.reason == RunStop::Reason::kSignal ? "interrupted" : "stopped") << " at "
                 << stop.at_ms << " ms";
    if (stop.reason != RunStop::Reason::kSignal) terminal.err << ": " << stop.text();
    terminal.err << '\n';
  }
  if (!outputs.close(command, status, terminal.err)) return kWriteFailed;
  return status;
}

int run_window(const CommandLine& command, void (*program)(), const Terminal& terminal) {
#ifdef CANAL_HAVE_WINDOW
  std::function<void()> finish_abandoned;
  WindowOptions options{.scale = command.scale,
                        .fullscreen = command.fullscreen,
                        .notes = &terminal.err,
                        .on_display_lost = [&finish_abandoned] {
                          if (finish_abandoned) finish_abandoned();
                        }};
  WindowHost host(std::move(options));
  const int status = run_on(host, command, program, terminal, &finish_abandoned);
  if (host.found_no_display()) {
    terminal.err << "canal: no display for the window: set DISPLAY, or use --headless\n";
  }
  return status;
#else
  (void)command;
  (void)program;
  terminal.err << "canal: this build has no window; use --headless\n";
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
  const Terminal terminal{out, err, in, err_is_terminal};
  if (command.headless) {
    HeadlessHost host;
    return run_on(host, command, program, terminal);
  }
  return run_window(command, program, terminal);
}

}  // namespace platform
