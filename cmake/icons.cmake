# The program's pictures of itself: icons cut from a screen that the built program draws, so
# that nothing binary is kept in the sources. The desktop icons (cmake/install.cmake) and the
# page's icons and preview picture (cmake/web.cmake) come from the same screen and square.

# A low-flow pass (Q = 20) 5 s in: regulator 2 has engaged and is raising gate 2. The run ends
# with Esc in the menu after the pass, so that it exits 0.
set(CANAL_ICON_KEYS [[\r20\r{wait 100}x\e]])
set(CANAL_ICON_MOMENT_MS 5000)
# Gate 2 with its regulator, signal line and sensor: left, top and side of the square, in
# screen pixels.
set(CANAL_ICON_SQUARE 398 162 144)

# Draws the icons' screen into OUTPUT with CANAL, a headless canal for the build machine (a
# target or a path); DEPENDS is what the command waits for.
function(canal_icon_screen output canal)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" DEPENDS)
  add_custom_command(OUTPUT ${output}
    COMMAND ${canal} --headless --keys ${CANAL_ICON_KEYS}
      --snapshot ${CANAL_ICON_MOMENT_MS}:${output}
    DEPENDS ${arg_DEPENDS}
    COMMENT "Drawing the screen that the icons are cut from"
    VERBATIM)
endfunction()

# Cuts the SIZE x SIZE icon OUTPUT out of SCREEN with ICONGEN (a target or a path).
function(canal_icon output screen size icongen)
  cmake_parse_arguments(PARSE_ARGV 4 arg "" "" DEPENDS)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${icongen} ${screen} ${CANAL_ICON_SQUARE} ${size} ${output}
    DEPENDS ${arg_DEPENDS} ${screen}
    COMMENT "Making the ${size} x ${size} icon"
    VERBATIM)
endfunction()
