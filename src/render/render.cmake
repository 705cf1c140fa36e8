# The OpenGL ES 3.0 renderer (desktop Mesa, later WebGL2): draws an engine scene and the interface's
# draw list. Built only where GLES 3 can be found; without it the game still builds, headless.
if(EMSCRIPTEN)
  set(KNIT_HAVE_GLES ON)
  set(knit_gles_libs "")
else()
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(KNIT_GLES QUIET IMPORTED_TARGET glesv2)
  endif()
  if(KNIT_GLES_FOUND)
    set(KNIT_HAVE_GLES ON)
    set(knit_gles_libs PkgConfig::KNIT_GLES)
  else()
    set(KNIT_HAVE_GLES OFF)
    message(STATUS "GLES 3 not found: building without the renderer")
  endif()
endif()

if(KNIT_HAVE_GLES)
  file(GLOB knit_render_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  add_library(knit_render STATIC ${knit_render_sources})
  target_link_libraries(knit_render PUBLIC knit_engine_ui ${knit_gles_libs})
  # A WebGL canvas's framebuffer is multisampled and names no renderer: the web never keeps the
  # backdrop (GLRenderer.h), and its code stays out of the page, whose bytes are counted.
  if(EMSCRIPTEN)
    target_compile_definitions(knit_render PRIVATE KNIT_NO_KEPT_BACKDROP)
  endif()
endif()
