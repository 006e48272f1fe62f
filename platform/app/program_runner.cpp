#include "platform/app/program_runner.h"

#include <cerrno>
#include <ctime>
#include <functional>
#include <ostream>

#include "platform/app/build_info.h"
#include "platform/app/command_line.h"
#include "platform/app/display_watch.h"
#include "platform/app/output_check.h"
#include "platform/app/output_file.h"
#include "platform/app/picture_capture.h"
#include "platform/app/progress_line.h"
#include "platform/app/run_outputs.h"
#include "platform/host/headless_host.h"
#include "platform/run/end_signals.h"
#include "platform/run/session.h"
#include "platform/run/stream_terminal.h"
#ifdef CANAL_HAVE_WINDOW
#include "platform/host/window_host.h"
#endif

namespace platform {
namespace {

constexpr int kBadCommandLine = 2;
constexpr int kWriteFailed = 1;
constexpr int kDisplayLost = 1;
// What follows the one line of a bad command line, so that the mistake stays on the screen.
constexpr const char* kTryHelp = "Try 'canal --help' for more information.\n";

// The streams of one run: the process's own terminal.
struct ProcessStreams {
  std::ostream& out;
  std::ostream& err;
  std::istream& in;
  bool err_is_terminal;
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

// Says on stderr why the timeline stopped a run: a run that reached its --until did what it was
// asked, which only a person watching is told; a headless run stopped otherwise says why, for a
// script's log too.
void say_why_it_stopped(const Host& host, const RunStop& stop, const ProcessStreams& streams) {
  if (stop.reason == RunStop::Reason::kUntil) {
    if (streams.err_is_terminal) {
      streams.err << "stopped at " << stop.at_ms << " ms, as --until asked\n";
    }
    return;
  }
  if (host.is_live() || stop.reason == RunStop::Reason::kNone) return;
  streams.err << (stop.reason == RunStop::Reason::kSignal ? "interrupted" : "stopped") << " at "
              << stop.at_ms << " ms";
  if (stop.reason != RunStop::Reason::kSignal) streams.err << ": " << stop.text();
  streams.err << '\n';
}

// Runs the program on `host` with the command's outputs; says why a stopped run stopped.
// While it runs, `finish_abandoned` (when given) ends the outputs of a run that will never
// return, with status 1: the host calls it when its display is gone.
int run_on(Host& host, const CommandLine& command, void (*program)(), const ProcessStreams& streams,
           std::function<void()>* finish_abandoned = nullptr) {
  // From here a signal only asks the run to end, so that no output is left half-done.
  const EndSignals signals;
  DisplayWatch display(host);
  RunOutputs outputs(command, display, streams.out, streams.err);
  if (!outputs.open()) return kWriteFailed;
  StreamTerminal console(streams.out, streams.in);
  Session session(display, timeline_options(command), console);
  session.add_observer(outputs);
  const ForgetOnReturn forget{finish_abandoned};
  if (finish_abandoned != nullptr) {
    *finish_abandoned = [&] {
      session.timeline().finish(session.machine().screen);
      outputs.close(kDisplayLost);
    };
  }
  ProgressLine progress(session.timeline().limit_ms(), streams.err);
  if (!host.is_live() && streams.err_is_terminal && command.until_ms) {
    session.add_observer(progress);
  }
  session.timeline().set_picture_saver([&](const Framebuffer& screen) {
    return capture_picture(screen, command.capture_dir, std::time(nullptr), streams.err,
                           command.image_scale);
  });
  const int status = session.run(program);
  say_why_it_stopped(host, session.timeline().stop(), streams);
  if (!outputs.close(status)) return kWriteFailed;
  return status;
}

// 0 when what was written to standard output got there, else 1 after saying why.
int standard_output_status(std::ostream& out, std::ostream& err) {
  errno = 0;
  out.flush();
  if (out) return 0;
  err << "canal: " << cannot_write("-", error_text(errno != 0 ? errno : EIO)) << '\n';
  return kWriteFailed;
}

int run_window(const CommandLine& command, void (*program)(), const ProcessStreams& streams) {
#ifdef CANAL_HAVE_WINDOW
  std::function<void()> finish_abandoned;
  WindowOptions options{.scale = command.scale,
                        .fullscreen = command.fullscreen,
                        .filter = command.filter,
                        .caption = command.caption,
                        .language = command.language,
                        .notes = &streams.err,
                        .on_display_lost = [&finish_abandoned] {
                          if (finish_abandoned) finish_abandoned();
                        }};
  WindowHost host(std::move(options));
  const int status = run_on(host, command, program, streams, &finish_abandoned);
  if (!host.why_no_window().empty()) streams.err << host.why_no_window() << '\n';
  return status;
#else
  (void)command;
  (void)program;
  streams.err << "canal: this build has no window; use --headless\n";
  return kBadCommandLine;
#endif
}

}  // namespace

int run_command_on(Host& host, const CommandLine& command, void (*program)(), std::ostream& out,
                   std::ostream& err, std::istream& in, bool err_is_terminal) {
  return run_on(host, command, program, ProcessStreams{out, err, in, err_is_terminal});
}

int run_program(const std::vector<std::string_view>& arguments, void (*program)(),
                std::ostream& out, std::ostream& err, std::istream& in, bool err_is_terminal) {
  auto parsed = parse_command_line(arguments);
  if (auto* error = std::get_if<CommandLineError>(&parsed)) {
    err << "canal: " << error->message << '\n' << kTryHelp;
    return kBadCommandLine;
  }
  const CommandLine& command = std::get<CommandLine>(parsed);
  switch (command.action) {
    case CommandLine::Action::kHelp:
      out << usage_text();
      return standard_output_status(out, err);
    case CommandLine::Action::kVersion:
      out << version_line() << '\n';
      return standard_output_status(out, err);
    case CommandLine::Action::kRun:
      break;
  }
  if (const auto problem = check_outputs(command)) {
    err << "canal: " << problem->message << '\n';
    if (problem->usage_error) {
      err << kTryHelp;
      return kBadCommandLine;
    }
    return kWriteFailed;  // an output that cannot be written, as when a write fails later
  }
  const ProcessStreams streams{out, err, in, err_is_terminal};
  if (command.headless) {
    HeadlessHost host;
    return run_on(host, command, program, streams);
  }
  return run_window(command, program, streams);
}

}  // namespace platform
