# The Debian package: `cpack -G DEB` in a build tree. Its Depends are computed from the
# libraries the program links (dpkg-shlibdeps, from dpkg-dev). Built as a packager builds
# (CMAKE_BUILD_TYPE=None with the flags of dpkg-buildflags, tests/e2e/debian_build_test.sh), it
# is clean under lintian. Its version and changelog come from packaging/changelog
# (cmake/changelog.cmake); SOURCE_DATE_EPOCH (by default the date of the changelog's first
# entry) makes two packages of one build the same bytes.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME canal)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CANAL_DEBIAN_REVISION})
set(CPACK_PACKAGE_CONTACT ${CANAL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${CANAL_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "teaching animation of downstream water-level regulation in a canal")
# Lines of at most 80 characters, as Debian's control files want them.
set(CPACK_PACKAGE_DESCRIPTION [[
canal re-creates, pixel for pixel and millisecond for millisecond, a 640 x 480,
16-colour teaching animation from a course on the automatic control of
hydraulic structures: a canal that two sluice gates divide into three reaches,
each gate driven by a regulator that follows the water level just downstream
of it. The user types a flow rate Q and the program animates how the levels,
the signal lines, the regulators and the gates respond. All texts are
Ukrainian.

It runs in a window that scales sharply to today's screens, or headless on a
virtual clock, driven by scripted keys, to write pictures, animated GIFs and
traces.]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Stripped as debhelper strips (no .comment, no .note), and given its Debian changelog and
# lintian's overrides, once the files are in the package's tree.
set(CANAL_CHANGELOG_FILE ${CMAKE_SOURCE_DIR}/packaging/changelog)
set(CANAL_LINTIAN_OVERRIDES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides)
configure_file(cmake/finish_package.cmake.in ${CMAKE_BINARY_DIR}/finish_package.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/finish_package.cmake)
include(CPack)
