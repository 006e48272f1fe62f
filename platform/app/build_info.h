// What this build is; written at build time (cmake/write_build_info.cmake), never read at run
// time.
#pragma once

namespace platform {

// The first two lines of --version, without a newline at the end:
//   "canal 1.0.0\ncommit 1a53d2f, Release build"
// the version, then the commit the program was built from (`git describe --always --dirty`, or
// "unknown" outside a git checkout) and the build type (left out when the build has none, or
// "None", the type of a distribution's build with its own flags).
const char* version_lines();

// Where to report bugs, as the builder sets it (CANAL_BUG_REPORTS).
const char* bug_reports();

}  // namespace platform
