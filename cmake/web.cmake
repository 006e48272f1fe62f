# The browser build (the web preset): the program on the web host, as WebAssembly with Asyncify,
# and the page's pictures, drawn by the program itself. scripts/build-web gathers the page.

# The run-time settings of the page's program, shared with its benchmark so that both are the
# same code. Asyncify instruments every function that may be on the stack when the program
# hands the turn to the browser; by itself it takes any call through a pointer (a new handler,
# a C library's stream, an exception's landing pad) for one that may, so the functions of
# cmake/web_never_waits.json, which never reach the host's waits, are left as they are: a third
# of the wasm's code.
set(CANAL_WEB_NEVER_WAITS ${CMAKE_SOURCE_DIR}/cmake/web_never_waits.json)
set(CANAL_WEB_LINK_OPTIONS -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1
  -sASYNCIFY_REMOVE=@${CANAL_WEB_NEVER_WAITS} -sFILESYSTEM=0 -sMALLOC=emmalloc)

add_executable(canal_web web/main.cpp platform/host/web_host.cpp
  platform/host/chapter_news.cpp)
target_link_libraries(canal_web PRIVATE canal_program)
set_target_properties(canal_web PROPERTIES OUTPUT_NAME canal)
# A factory (createCanal) rather than one global program, so that a comparison runs one program
# a picture, each with its own memory, from one compiled module.
target_link_options(canal_web PRIVATE ${CANAL_WEB_LINK_OPTIONS} -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_canal_web_restart -sMODULARIZE=1 -sEXPORT_NAME=createCanal)
set_target_properties(canal_web PROPERTIES LINK_DEPENDS ${CANAL_WEB_NEVER_WAITS})

# How fast the web build draws, under Node.js (bench/web_pass_bench.cpp); built when asked for.
add_executable(canal_web_bench EXCLUDE_FROM_ALL bench/web_pass_bench.cpp
  platform/host/headless_host.cpp)
target_include_directories(canal_web_bench PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(canal_web_bench PRIVATE canal_program)
target_link_options(canal_web_bench PRIVATE ${CANAL_WEB_LINK_OPTIONS} -sENVIRONMENT=node)
set_target_properties(canal_web_bench PROPERTIES LINK_DEPENDS ${CANAL_WEB_NEVER_WAITS})

# The icons of the installed page and the preview picture of a link to it: the desktop icons'
# screen, drawn by the native canal of the host tools.
include(cmake/icons.cmake)
set(CANAL_PAGE_PICTURES ${CMAKE_BINARY_DIR}/page)
set(preview ${CANAL_PAGE_PICTURES}/preview.png)
canal_icon_screen(${preview} ${CANAL_HOST_TOOLS}/canal
  DEPENDS ${CANAL_HOST_TOOLS}/canal ${CANAL_HOST_DEPENDS})
set(pictures ${preview})
foreach(size 192 512)
  set(icon ${CANAL_PAGE_PICTURES}/icon-${size}.png)
  canal_icon(${icon} ${preview} ${size} ${CANAL_HOST_TOOLS}/icongen
    DEPENDS ${CANAL_HOST_TOOLS}/icongen ${CANAL_HOST_DEPENDS})
  list(APPEND pictures ${icon})
endforeach()
add_custom_target(canal_web_pictures ALL DEPENDS ${pictures})
