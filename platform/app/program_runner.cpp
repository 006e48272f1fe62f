#include "platform/app/program_runner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <new>
#include <ostream>

#include "platform/app/command_line.h"
#include "platform/app/comparison.h"
#include "platform/app/comparison_window.h"
#include "platform/app/display_watch.h"
#include "platform/app/output_check.h"
#include "platform/app/output_file.h"
#include "platform/app/picture_capture.h"
#include "platform/app/pictures_folder.h"
#include "platform/app/progress_line.h"
#include "platform/app/run_outputs.h"
#include "platform/app/user_language.h"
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
constexpr int kOutOfMemory = 1;
// What follows the one line of a bad command line, so that the mistake stays on the screen.
constexpr const char* kTryHelp = "Try 'canal --help' for more information.\n";

// The streams of one run: the process's own terminal.
struct ProcessStreams {
  std::ostream& out;
  std::ostream& err;
  std::istream& in;
  bool err_is_terminal;
  int key_fd = -1;  // the terminal `in` reads, for keys without a line (StreamTerminal)
};

// Empties a function when it goes, together with what the function refers to.
struct ForgetOnReturn {
  std::function<void()>* function;
  ~ForgetOnReturn() {
    if (function != nullptr) *function = nullptr;
  }
};

TimelineOptions timeline_options(const CommandLine& command) {
  return {.script = command.keys,
          .until_ms = command.until_ms,
          .speed = command.speed,
          .start_at_ms = command.start_at_ms};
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

// Where PrintScreen and Ctrl+S save: --capture-dir; else, in a window started from the desktop
// (in the home folder), the desktop's pictures folder, made when it is missing; else the
// working folder (empty).
std::string capture_folder(const CommandLine& command, bool live) {
  if (!command.capture_dir.empty() || !live) return command.capture_dir;
  const std::optional<std::string> folder = desktop_pictures_folder(this_process_place());
  if (!folder) return "";
  std::error_code error;
  std::filesystem::create_directories(*folder, error);  // saving says what went wrong
  return *folder;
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
  StreamTerminal console(streams.out, streams.in, streams.key_fd);
  Session session(display, timeline_options(command), console);
  session.add_observer(outputs);
  const ForgetOnReturn forget{finish_abandoned};
  if (finish_abandoned != nullptr) {
    *finish_abandoned = [&] {
      session.timeline().finish(session.machine().screen);
      outputs.close(kDisplayLost);
    };
  }
  ProgressLine progress(session.timeline().limit_ms(), streams.err,
                        terminal_takes_escapes(std::getenv("TERM")));
  if (!host.is_live() && streams.err_is_terminal && command.until_ms) {
    session.add_observer(progress);
  }
  bool picture_failed = false;
  session.timeline().set_picture_saver([&](const Framebuffer& screen) {
    const CapturedPicture picture =
        capture_picture(screen, capture_folder(command, host.is_live()), std::time(nullptr),
                        streams.err, command.image_scale);
    picture_failed |= !picture.saved();
    return Timeline::SavedPicture{
        picture.saved(), picture.saved() ? picture.path : picture.path + ": " + picture.error};
  });
  int status = 0;
  try {
    status = session.run(program);
  } catch (const std::bad_alloc&) {
    // Out of memory outside the outputs, which say so themselves: the run ends as after a
    // failed write, its outputs finished as far as they can be.
    streams.err << "canal: out of memory\n";
    status = kOutOfMemory;
  }
  // Only the program itself ends a run on its way to --start-at: not a display that never
  // opened (whose own note follows), nor a signal.
  const bool program_ended =
      display.run_started() && session.timeline().stop().reason == RunStop::Reason::kNone;
  if (session.timeline().replaying() && program_ended) {
    streams.err << "canal: the program ended at " << session.timeline().now_ms()
                << " ms, before --start-at " << *command.start_at_ms << '\n';
  }
  say_why_it_stopped(host, session.timeline().stop(), streams);
  const bool written = outputs.close(status);
  return written && !picture_failed ? status : kWriteFailed;
}

// 0 when what was written to standard output got there, else 1 after saying why.
int standard_output_status(std::ostream& out, std::ostream& err) {
  errno = 0;
  out.flush();
  if (out) return 0;
  err << "canal: " << cannot_write("-", error_text(stream_error(out))) << '\n';
  return kWriteFailed;
}

int run_window(const CommandLine& command, void (*program)(), const ProcessStreams& streams) {
#ifdef CANAL_HAVE_WINDOW
  std::function<void()> finish_abandoned;
  WindowOptions options{.scale = command.scale,
                        .fullscreen = command.fullscreen,
                        .filter = command.filter,
                        .caption = command.caption,
                        .language = user_language(command.language, std::getenv),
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

// All that run_program does but catch memory that runs out.
int run_arguments(const std::vector<std::string_view>& arguments, void (*program)(),
                  const ProcessStreams& streams) {
  std::ostream& out = streams.out;
  std::ostream& err = streams.err;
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
      out << version_text();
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
  if (!command.compare.empty() && !command.headless) {
    return run_comparison_window(command, program, out, err, streams.in,
                                 capture_folder(command, true));
  }
  if (!command.compare.empty()) {
    return run_comparison(command, program, out, err, streams.in, streams.err_is_terminal);
  }
  if (command.headless) {
    HeadlessHost host;
    return run_on(host, command, program, streams);
  }
  return run_window(command, program, streams);
}

// Opens /dev/null on each of the descriptors 0 to 2 that is closed, as careful daemons do, so
// that no file opened later takes the place of a standard stream. Returns 0 or the errno.
int open_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this one, as those below it are open.
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened == fd) continue;
    const int error_number = opened < 0 ? errno : EBADF;
    if (opened >= 0) ::close(opened);
    return error_number;
  }
  return 0;
}

// While it lives, reading the standard input and writing to the standard error first write out
// `out`, as they do for the standard output stream.
class TiedTo {
 public:
  explicit TiedTo(std::ostream& out) {
    std::cin.tie(&out);
    std::cerr.tie(&out);
  }
  ~TiedTo() {
    std::cin.tie(&std::cout);
    std::cerr.tie(&std::cout);
  }
  TiedTo(const TiedTo&) = delete;
  TiedTo& operator=(const TiedTo&) = delete;
};

// run_program with the process's standard streams, the standard output through a
// DescriptorBuffer, which writes out what it holds when it goes.
int run_on_standard_streams(int argc, char** argv, void (*program)()) {
  try {
    DescriptorBuffer standard_output(STDOUT_FILENO, ::isatty(STDOUT_FILENO) != 0);
    std::ostream out(&standard_output);
    const TiedTo tied(out);
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    return run_program(arguments, program, out, std::cerr, std::cin, ::isatty(STDERR_FILENO) != 0,
                       ::isatty(STDIN_FILENO) != 0 ? STDIN_FILENO : -1);
  } catch (const std::bad_alloc&) {
    std::cerr << "canal: out of memory\n";
    return kOutOfMemory;
  }
}

}  // namespace

int run_command_on(Host& host, const CommandLine& command, void (*program)(), std::ostream& out,
                   std::ostream& err, std::istream& in, bool err_is_terminal) {
  return run_on(host, command, program, ProcessStreams{out, err, in, err_is_terminal});
}

int run_program(const std::vector<std::string_view>& arguments, void (*program)(),
                std::ostream& out, std::ostream& err, std::istream& in, bool err_is_terminal,
                int key_fd) {
  try {
    return run_arguments(arguments, program, ProcessStreams{out, err, in, err_is_terminal, key_fd});
  } catch (const std::bad_alloc&) {
    err << "canal: out of memory\n";
    return kOutOfMemory;
  }
}

int run_process(int argc, char** argv, void (*program)()) {
  if (const int error_number = open_standard_descriptors()) {
    std::cerr << "canal: cannot open /dev/null for a closed standard stream: "
              << error_text(error_number) << '\n';
    return kWriteFailed;
  }
  // A signal from the start asks the run to end, as in the run itself (EndSignals nest).
  const EndSignals signals;
  const int status = run_on_standard_streams(argc, argv, program);
  // The outputs are finished and the status is the run's: a signal from here on has nothing
  // left to end, and must not turn the status into its own while the process exits.
  block_end_signals();
  return status;
}

}  // namespace platform
