# Writes the source file that tells what this build is, for --version:
#
#   cmake -DSOURCE_DIR=DIR -DOUTPUT=FILE -DVERSION=V -DBUILD_TYPE=T [-DGIT=PATH]
#         [-DBUG_REPORTS=TEXT] -P write_build_info.cmake
#
# The commit is `git describe --always --dirty` of SOURCE_DIR when SOURCE_DIR is the top of a git
# checkout, and "unknown" otherwise (a source tarball, or sources inside someone else's
# checkout). FILE is rewritten only when what it says changes, so that a build of an unchanged
# commit compiles and links nothing again.

set(commit "unknown")
if(GIT)
  # Taking no optional locks, describe never competes with a git command the developer runs.
  set(ENV{GIT_OPTIONAL_LOCKS} 0)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
    OUTPUT_VARIABLE top RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT failed)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
    if(top STREQUAL source)
      execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" describe --always --dirty
        OUTPUT_VARIABLE described RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET)
      if(NOT failed AND NOT described STREQUAL "")
        set(commit "${described}")
      endif()
    endif()
  endif()
endif()

# Tag names and build types are the builder's text: only plain characters reach the C++ string.
string(REGEX REPLACE "[^A-Za-z0-9._+/-]" "_" commit "${commit}")
string(REGEX REPLACE "[^A-Za-z0-9._+/-]" "_" build_type "${BUILD_TYPE}")
set(line "canal ${VERSION}\\ncommit ${commit}")
# "None" is the type of a build that takes the distribution's flags: it names no build.
if(NOT build_type STREQUAL "" AND NOT build_type STREQUAL "None")
  string(APPEND line ", ${build_type} build")
endif()
# The builder's address, as a C++ string: its backslashes and quotes escaped.
string(REPLACE "\\" "\\\\" bug_reports "${BUG_REPORTS}")
string(REPLACE "\"" "\\\"" bug_reports "${bug_reports}")

file(CONFIGURE OUTPUT "${OUTPUT}" @ONLY CONTENT [[
// Generated at build time by cmake/write_build_info.cmake: what this build is.
#include "platform/app/build_info.h"

const char* platform::version_lines() { return "@line@"; }
const char* platform::bug_reports() { return "@bug_reports@"; }
]])
