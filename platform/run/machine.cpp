#include "platform/run/machine.h"

#include <cassert>

namespace platform {
namespace {
Machine* current_machine = nullptr;
}

Machine& machine() {
  assert(current_machine != nullptr && "no machine installed");
  return *current_machine;
}

MachineScope::MachineScope(Machine& m) : previous_(current_machine) {
  current_machine = &m;
}

MachineScope::~MachineScope() {
  current_machine = previous_;
}

}  // namespace platform
