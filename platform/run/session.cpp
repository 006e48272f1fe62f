/*
 * Builds a run's machine on its timeline and replaces it when the run goes back. A checkpoint
 * supplies both the machine's state and the rest of the program; without one, the whole program
 * runs on a fresh machine.
 */
#include "platform/run/session.h"

#include "platform/run/end_signals.h"

namespace platform {

Session::Session(Host& host, TimelineOptions options, Terminal& terminal)
    : timeline_(host, std::move(options)),
      terminal_(terminal),
      machine_(std::make_unique<Machine>(timeline_, terminal)) {
  if (const Checkpoint* from = timeline_.resumed_from()) restore(*machine_, *from->machine);
}

std::function<void()> Session::resumed_rest() const {
  const Checkpoint* from = timeline_.resumed_from();
  return from ? from->rest : nullptr;
}

Session::~Session() = default;

Session::Scope::Scope(Session& session)
    : session_(session),
      machine_scope_(std::make_unique<MachineScope>(*session.machine_)),
      signals_(std::make_unique<EndSignals>()) {}

Session::Scope::~Scope() {
  finish();
}

std::function<void()> Session::Scope::restart(std::uint64_t to_ms) {
  const Checkpoint* from = session_.timeline_.begin_replay(to_ms);
  auto fresh = std::make_unique<Machine>(session_.timeline_, session_.terminal_);
  if (from) restore(*fresh, *from->machine);
  fresh->screen.follow(session_.machine_->screen);
  // This scope was built on the old machine, so it goes before the assignment destroys that
  // machine.
  machine_scope_.reset();
  session_.machine_ = std::move(fresh);
  machine_scope_ = std::make_unique<MachineScope>(*session_.machine_);
  return from ? from->rest : nullptr;
}

// After a normal end this runs again from the destructor: the timeline then returns at once and
// the resets find null.
void Session::Scope::finish() {
  session_.timeline_.finish(session_.machine_->screen);
  signals_.reset();
  machine_scope_.reset();
}

}  // namespace platform
