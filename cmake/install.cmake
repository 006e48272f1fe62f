# What `cmake --install` puts in place: the program, its desktop entry, its icons and its manual
# page. The icons are cut at build time from a screen that the built program itself draws, and
# the manual page is compressed at build time, so nothing binary is kept in the sources.

include(GNUInstallDirs)

add_executable(icongen tools/icongen.cpp)
target_include_directories(icongen PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(icongen PRIVATE PNG::PNG)

# A low-flow pass (Q = 20) 5 s in: regulator 2 has engaged and is raising gate 2. The run ends
# with Esc in the menu after the pass, so that it exits 0.
set(CANAL_ICON_SCREEN ${CANAL_GENERATED}/icon-screen.png)
set(CANAL_ICON_KEYS [[\r20\r{wait 100}x\e]])
set(CANAL_ICON_MOMENT_MS 5000)
# Gate 2 with its regulator, signal line and sensor: left, top and side of the square, in
# screen pixels.
set(CANAL_ICON_SQUARE 398 162 144)
set(CANAL_ICON_SIZES 48 256)

add_custom_command(OUTPUT ${CANAL_ICON_SCREEN}
  COMMAND canal --headless --keys ${CANAL_ICON_KEYS}
    --snapshot ${CANAL_ICON_MOMENT_MS}:${CANAL_ICON_SCREEN}
  DEPENDS canal
  COMMENT "Drawing the screen that the icons are cut from"
  VERBATIM)

set(CANAL_DESKTOP_FILES)
foreach(size IN LISTS CANAL_ICON_SIZES)
  set(icon ${CANAL_GENERATED}/icons/${size}x${size}/canal.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CANAL_GENERATED}/icons/${size}x${size}
    COMMAND icongen ${CANAL_ICON_SCREEN} ${CANAL_ICON_SQUARE} ${size} ${icon}
    DEPENDS icongen ${CANAL_ICON_SCREEN}
    COMMENT "Making the ${size} x ${size} icon"
    VERBATIM)
  list(APPEND CANAL_DESKTOP_FILES ${icon})
  install(FILES ${icon}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(CANAL_MAN_PAGE ${CANAL_GENERATED}/man/canal.1)
configure_file(packaging/canal.1.in ${CANAL_MAN_PAGE} @ONLY)
add_custom_command(OUTPUT ${CANAL_MAN_PAGE}.gz
  COMMAND gzip -9 --no-name --keep --force ${CANAL_MAN_PAGE}
  DEPENDS ${CANAL_MAN_PAGE}
  COMMENT "Compressing the manual page"
  VERBATIM)
list(APPEND CANAL_DESKTOP_FILES ${CANAL_MAN_PAGE}.gz)
add_custom_target(canal_desktop_files ALL DEPENDS ${CANAL_DESKTOP_FILES})

install(TARGETS canal RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(CANAL_WINDOW)
  install(TARGETS canal_window LIBRARY DESTINATION ${CANAL_WINDOW_MODULE_DESTINATION})
endif()
install(FILES packaging/canal.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CANAL_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(CANAL_TESTS)
  add_test(NAME install_tree
    COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/install_test.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR}
      $<CONFIG>)
endif()
