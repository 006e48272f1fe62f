# The package's version and release date, from the first entry of packaging/changelog, which must
# be of the project's version: CANAL_DEBIAN_REVISION (the "1" of 1.0.0-1), CANAL_CHANGELOG_EPOCH
# (its date in seconds since 1970) and CANAL_RELEASE_DATE (YYYY-MM-DD).

file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog CANAL_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT CANAL_CHANGELOG_TOP MATCHES "^canal \\(([^-)]+)-([^)]+)\\) ")
  message(FATAL_ERROR "packaging/changelog does not begin with an entry 'canal (VERSION-REVISION)'")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog begins with version ${CMAKE_MATCH_1}; the project is "
    "${PROJECT_VERSION}")
endif()
set(CANAL_DEBIAN_REVISION ${CMAKE_MATCH_2})
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog CANAL_CHANGELOG_SIGNATURE REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- [^>]*>  " "" CANAL_CHANGELOG_DATE "${CANAL_CHANGELOG_SIGNATURE}")
execute_process(COMMAND date -u -d "${CANAL_CHANGELOG_DATE}" +%s
  OUTPUT_VARIABLE CANAL_CHANGELOG_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
execute_process(COMMAND date -u -d "${CANAL_CHANGELOG_DATE}" +%F
  OUTPUT_VARIABLE CANAL_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE)
if(failed)
  message(FATAL_ERROR "packaging/changelog: cannot read the date '${CANAL_CHANGELOG_DATE}'")
endif()

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
