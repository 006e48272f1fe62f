#include "platform/run/session.h"

#include "platform/run/end_signals.h"

namespace platform {

Session::Session(Host& host, TimelineOptions options, Terminal& terminal)
    : timeline_(host, std::move(options)),
      machine_(std::make_unique<Machine>(timeline_, terminal)) {}

Session::~Session() = default;

Session::Scope::Scope(Session& session)
    : session_(session),
      machine_scope_(std::make_unique<MachineScope>(*session.machine_)),
      signals_(std::make_unique<EndSignals>()) {}

Session::Scope::~Scope() {
  finish();
}

void Session::Scope::finish() {
  session_.timeline_.finish(session_.machine_->screen);
  signals_.reset();
  machine_scope_.reset();
}

}  // namespace platform
