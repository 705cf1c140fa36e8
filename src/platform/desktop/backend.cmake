# The desktop window (GLFW + GLES 3.0) and audio (OpenAL): the library knit_desktop, which the app
# links. Without GLFW, GLES or OpenAL it holds only a RunWindow that says so, and the compile
# definition KNIT_HAVE_WINDOW tells the two apart.
# The renderer and the headless runner first (backend files are included in name order; the
# screenshot run plays sim scripts in the window).
include(${CMAKE_CURRENT_LIST_DIR}/../gl/backend.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../headless/backend.cmake)

if(NOT EMSCRIPTEN)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(KNIT_GLFW QUIET IMPORTED_TARGET glfw3)
    pkg_check_modules(KNIT_OPENAL QUIET IMPORTED_TARGET openal)
  endif()
  if(TARGET knit_gl AND KNIT_GLFW_FOUND AND KNIT_OPENAL_FOUND)
    file(GLOB knit_desktop_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
    list(REMOVE_ITEM knit_desktop_sources ${CMAKE_CURRENT_LIST_DIR}/NoWindow.cpp)
    add_library(knit_desktop STATIC ${knit_desktop_sources})
    target_link_libraries(knit_desktop PUBLIC knit_gl knit_sim PkgConfig::KNIT_GLFW PkgConfig::KNIT_OPENAL)
    target_compile_definitions(knit_desktop PUBLIC KNIT_HAVE_WINDOW=1)
  else()
    message(STATUS "GLFW, GLES or OpenAL not found: building without the window")
    add_library(knit_desktop STATIC ${CMAKE_CURRENT_LIST_DIR}/NoWindow.cpp)
    target_link_libraries(knit_desktop PUBLIC knit_game)
  endif()
endif()
