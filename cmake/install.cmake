# What `cmake --install` puts in place: the program, its desktop entry, its icons, its manual
# page, its software-centre entry (AppStream metainfo), its bash completion and its copyright
# file. The icons are cut at build time from a screen that the built program itself draws, and
# the manual page is compressed at build time, so nothing binary is kept in the sources.

include(GNUInstallDirs)

add_executable(icongen tools/icongen.cpp)
target_include_directories(icongen PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(icongen PRIVATE PNG::PNG)

include(cmake/icons.cmake)
set(CANAL_ICON_SCREEN ${CANAL_GENERATED}/icon-screen.png)
canal_icon_screen(${CANAL_ICON_SCREEN} canal DEPENDS canal)

set(CANAL_DESKTOP_FILES)
foreach(size 48 256)
  set(icon ${CANAL_GENERATED}/icons/${size}x${size}/canal.png)
  canal_icon(${icon} ${CANAL_ICON_SCREEN} ${size} icongen DEPENDS icongen)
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
install(FILES packaging/canal.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
  RENAME ${CANAL_APP_ID}.desktop)
install(FILES ${CANAL_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(CANAL_METAINFO ${CANAL_GENERATED}/${CANAL_APP_ID}.metainfo.xml)
configure_file(packaging/canal.metainfo.xml.in ${CANAL_METAINFO} @ONLY)
install(FILES ${CANAL_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Where bash-completion looks for the completion of a command: by the command's name.
install(FILES packaging/canal.bash-completion DESTINATION
  ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME canal)
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(CANAL_TESTS)
  add_test(NAME install_tree
    COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/install_test.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR}
      $<CONFIG> ${CANAL_WINDOW_MODULE_DESTINATION} ${CANAL_APP_ID})
endif()
