// What this build is; written at build time (cmake/write_build_info.cmake), never read at run
// time.
#pragma once

namespace platform {

// "canal 1.0.0 (commit 1a53d2f, Release)": the version, the commit the program was built from
// (`git describe --always --dirty`, or "unknown" outside a git checkout) and the build type (left
// out when the build has none).
const char* version_line();

}  // namespace platform
