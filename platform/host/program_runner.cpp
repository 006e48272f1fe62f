#include "platform/host/program_runner.h"

#include <fstream>
#include <memory>
#include <ostream>

#include "platform/host/command_line.h"
#include "platform/host/headless_host.h"
#include "platform/host/png_writer.h"
#include "platform/machine.h"
#ifdef CANAL_HAVE_WINDOW
#include "platform/host/window_host.h"
#endif

namespace platform {
namespace {

constexpr int kBadCommandLine = 2;

// Writes the requested pictures of a headless run as program time passes them.
class SnapshotWriter : public ScreenObserver {
 public:
  SnapshotWriter(std::vector<SnapshotRequest> requests, std::ostream& err)
      : pending_(std::move(requests)), err_(err) {}

  void on_advance(std::uint64_t from_ms, std::uint64_t to_ms, const Framebuffer& screen) override {
    std::erase_if(pending_, [&](const SnapshotRequest& request) {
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
  void write(const SnapshotRequest& request, const Framebuffer& screen) {
    std::string error;
    if (write_png(request.path, screen, error)) return;
    err_ << "canal: cannot write " << request.path << ": " << error << '\n';
  }

  std::vector<SnapshotRequest> pending_;
  std::ostream& err_;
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

int run_headless(const CommandLine& command, void (*program)(), std::ostream& out,
                 std::ostream& err, std::istream& in) {
  if (!check_writable(command.snapshots, err)) return kBadCommandLine;
  HeadlessHost host(command.keys, command.until_ms);
  SnapshotWriter snapshots(command.snapshots, err);
  host.add_observer(snapshots);
  Machine machine(host, out, in);
  int status = 0;
  {
    MachineScope scope(machine);
    try {
      program();
    } catch (const ProgramExit& exit) {
      status = exit.status;
    }
  }
  out.flush();
  host.finish(machine.screen);
  if (!host.stop_reason().empty()) {
    err << "stopped at " << host.now_ms() << " ms: " << host.stop_reason() << '\n';
  }
  return status;
}

#ifdef CANAL_HAVE_WINDOW
int run_on(Host& host, void (*program)(), std::ostream& out, std::istream& in) {
  Machine machine(host, out, in);
  MachineScope scope(machine);
  try {
    program();
  } catch (const ProgramExit& exit) {
    out.flush();
    return exit.status;
  }
  return 0;
}

#endif

int run_window(const CommandLine& command, void (*program)(), std::ostream& out, std::ostream& err,
               std::istream& in) {
#ifdef CANAL_HAVE_WINDOW
  (void)err;
  WindowHost host(WindowOptions{command.scale, false});
  return run_on(host, program, out, in);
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
                std::ostream& out, std::ostream& err, std::istream& in) {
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
  return command.headless ? run_headless(command, program, out, err, in)
                          : run_window(command, program, out, err, in);
}

}  // namespace platform
