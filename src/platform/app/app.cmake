# The knitshop executable: the command line, the headless runner and the window build. The window
# backend defined before this file provides RunWindow: knit_window when the build has a window, or
# knit_desktop, which defines KNIT_HAVE_WINDOW when it does.
include(${CMAKE_CURRENT_LIST_DIR}/report/report.cmake)
add_executable(knitshop ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp)
target_link_libraries(knitshop PRIVATE knit_game knit_sim knit_report)
set_target_properties(knitshop PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

set(knit_app_has_window OFF)
if(TARGET knit_window)
  target_link_libraries(knitshop PRIVATE knit_window)
  target_compile_definitions(knitshop PRIVATE KNIT_HAS_WINDOW_BACKEND=1 KNIT_HAVE_WINDOW=1)
  set(knit_app_has_window ON)
elseif(TARGET knit_desktop)
  target_link_libraries(knitshop PRIVATE knit_desktop)
  target_compile_definitions(knitshop PRIVATE KNIT_HAS_WINDOW_BACKEND=1)
  get_target_property(knit_app_window_defs knit_desktop INTERFACE_COMPILE_DEFINITIONS)
  if(knit_app_window_defs MATCHES "KNIT_HAVE_WINDOW")
    set(knit_app_has_window ON)
  endif()
endif()

# tools/start.sh reads this to know whether the build has a window to open.
if(knit_app_has_window)
  file(WRITE ${CMAKE_BINARY_DIR}/knitshop-features.txt "window\n")
else()
  file(WRITE ${CMAKE_BINARY_DIR}/knitshop-features.txt "headless\n")
endif()

# The command-line parser reports --help, --version and bad flags by throwing; emscripten leaves
# exception catching off unless asked, so the web build asks for it (only this file throws).
if(EMSCRIPTEN)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp PROPERTIES COMPILE_OPTIONS "-fexceptions")
  target_link_options(knitshop PRIVATE -fexceptions)
endif()
