# The version line of --version: the project's version, the commit the build was made from and
# the build type. The commit is found at build time, at every build, so that it never goes stale
# between two configure runs; an unchanged commit touches nothing.

# Who looks after the program: the Debian package names the maintainer, and --help says where
# bugs go (by default to the maintainer; a project page or issue tracker once there is one).
set(CANAL_PACKAGE_MAINTAINER
  "canal maintainers <maintainers@users.noreply.c-seed-636af830.example>"
  CACHE STRING "The maintainer named in the Debian package")
set(CANAL_BUG_REPORTS "${CANAL_PACKAGE_MAINTAINER}"
  CACHE STRING "Where --help tells users to report bugs: an address or a web page")
# Where the project is published (its README and docs/gallery/ under it): the package's
# Homepage and the software centre's links and screenshots.
set(CANAL_HOMEPAGE "https://c-seed-636af830.example/canal/"
  CACHE STRING "The project's home page, ending with /")
# The program's id for desktops and software centres, in reverse-DNS form from the project's
# domain (a hyphen there becomes an underscore): the desktop entry and the metainfo file are
# named after it.
set(CANAL_APP_ID "example.c_seed_636af830.canal" CACHE STRING "The program's AppStream id")

find_package(Git QUIET)
set(CANAL_BUILD_INFO ${CANAL_GENERATED}/build_info.cpp)
add_custom_target(canal_build_info
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTPUT=${CANAL_BUILD_INFO}
    -DVERSION=${PROJECT_VERSION} -DBUILD_TYPE=$<CONFIG> -DGIT=${GIT_EXECUTABLE}
    -DBUG_REPORTS=${CANAL_BUG_REPORTS}
    -P ${CMAKE_CURRENT_LIST_DIR}/write_build_info.cmake
  BYPRODUCTS ${CANAL_BUILD_INFO}
  COMMENT "Finding the commit of this build"
  VERBATIM)
target_sources(canal_app PRIVATE ${CANAL_BUILD_INFO})
add_dependencies(canal_app canal_build_info)

if(CANAL_TESTS)
  add_test(NAME build_info
    COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/build_info_test.sh ${CMAKE_COMMAND}
      ${CMAKE_CURRENT_LIST_DIR}/write_build_info.cmake)
endif()
