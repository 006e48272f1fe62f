#include "platform/host/headless_host.h"
