#pragma once

#include "platform/run/virtual_host.h"

namespace platform {

// The host of --headless: a virtual clock, scripted keys only (virtual_host.h).
class HeadlessHost : public VirtualHost {};

}  // namespace platform
