#pragma once

#include <functional>
#include <memory>

#include "platform/run/host.h"
#include "platform/run/machine.h"
#include "platform/run/program_exit.h"
#include "platform/run/terminal.h"
#include "platform/run/timeline.h"

namespace platform {

// One run of the program on a host: its timeline, a fresh machine and the terminal.
// Everything that runs the program (the command line, the page, tests, benchmarks, fuzzers)
// runs it through a Session.
class Session {
 public:
  // `terminal` serves as the console while there is no graphics screen.
  Session(Host& host, TimelineOptions options, Terminal& terminal);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Timeline& timeline() { return timeline_; }
  const Timeline& timeline() const { return timeline_; }
  Machine& machine() { return *machine_; }
  void add_observer(ScreenObserver& observer) { timeline_.add_observer(observer); }

  // Runs `program` on the machine to its end and returns its exit status: the status it exited
  // with, or 0 when it returned. The observers are finished on every way out, a throw included.
  // SIGINT, SIGTERM and SIGHUP end the run through the timeline while it runs. When the timeline
  // goes back, the program is dropped and a fresh one runs on a fresh machine up to that time,
  // from the start or on from a checkpoint (the program's rest from there); a run that takes up
  // a checkpoint (TimelineOptions::resume_from) starts there.
  template <class Program>
  int run(Program&& program) {
    timeline_.set_program([&program] { program(); });
    Scope scope(*this);
    std::function<void()> rest = resumed_rest();
    std::optional<int> status;
    while (true) {
      try {
        status = rest ? exit_status_of(rest) : exit_status_of(program);
        break;
      } catch (const GoingBack& back) {
        rest = scope.restart(back.to_ms);
      } catch (TakingUp& taking_up) {
        rest = std::move(taking_up.rest);
      }
    }
    timeline_.set_program(nullptr);
    scope.finish();
    return status.value_or(0);
  }

 private:
  // Installs the machine and the signal handlers; finishes the run when it goes.
  class Scope {
   public:
    explicit Scope(Session& session);
    ~Scope();
    void finish();
    // A fresh machine, for a fresh program that replays the run to `to_ms`: the rest of the
    // program from the checkpoint it starts from, or nothing for the whole program.
    std::function<void()> restart(std::uint64_t to_ms);
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Session& session_;
    std::unique_ptr<MachineScope> machine_scope_;
    std::unique_ptr<class EndSignals> signals_;
  };

  // The program from the checkpoint this run takes up; nothing for the whole program.
  std::function<void()> resumed_rest() const;

  Timeline timeline_;
  Terminal& terminal_;
  std::unique_ptr<Machine> machine_;
};

}  // namespace platform
