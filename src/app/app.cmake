# The programs: knit_app (command line, sim runner, dump, play bot, and the one place that builds
# the game and hands it to a backend), knit_report (`knitshop report`) and the knitshop executable. A backend folder below app/
# (desktop/) defines knit_backend; without one the app runs headless only.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/web/web.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/desktop/desktop.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/web/web.cmake)
endif()
if(NOT TARGET knit_backend)
  add_library(knit_backend STATIC ${CMAKE_CURRENT_LIST_DIR}/NoBackend.cpp)
  target_link_libraries(knit_backend PUBLIC knit_engine)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/report/report.cmake)

file(GLOB knit_app_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
list(REMOVE_ITEM knit_app_sources ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/NoBackend.cpp
     ${CMAKE_CURRENT_LIST_DIR}/PageMain.cpp)
add_library(knit_app STATIC ${knit_app_sources})
target_link_libraries(knit_app PUBLIC knit_game knit_report knit_backend)

add_executable(knitshop ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(knitshop PRIVATE knit_app)
set_target_properties(knitshop PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# tools/start.sh reads this to know whether the build has a window to open.
if(KNIT_HAVE_WINDOW)
  file(WRITE ${CMAKE_BINARY_DIR}/knitshop-features.txt "window\n")
else()
  file(WRITE ${CMAKE_BINARY_DIR}/knitshop-features.txt "headless\n")
endif()

# The command-line parser reports --help, --version and bad flags by throwing; emscripten leaves
# exception catching off unless asked, so the web build asks for it (only this file throws).
if(EMSCRIPTEN)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp PROPERTIES COMPILE_OPTIONS "-fexceptions")
  target_link_options(knitshop PRIVATE -fexceptions)
  # The command-line program runs under Node with the machine's files (scripts, data directories),
  # and the game needs more than the default 16 MB heap.
  target_link_options(knitshop PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1)
endif()

# The web page: the page program and the site around it (build/web/site).
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/web/site.cmake)
endif()
