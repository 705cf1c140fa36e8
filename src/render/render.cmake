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
  # The page's bytes are counted (tests/web/budget.mjs). A WebGL canvas's framebuffer is
  # multisampled and names no renderer, so the web would never keep the backdrop (GLRenderer.h);
  # and what a phone's graphics chip spends on the vertices of what a solid hides is little: both
  # savings for software renderers stay out of the page (about 4 and 3 KB compressed).
  if(EMSCRIPTEN)
    target_compile_definitions(knit_render PRIVATE KNIT_NO_KEPT_BACKDROP KNIT_NO_HIDDEN_CULLING)
  endif()
endif()
