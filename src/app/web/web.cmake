# The web backend (WebGL2, html5 touch and mouse, Web Audio through OpenAL, localStorage saves) as
# knit_backend of the emscripten build. Its storage form over a key-value store is portable and
# also builds natively, where the tests reach it (knit_web_portable).
add_library(knit_web_portable STATIC ${CMAKE_CURRENT_LIST_DIR}/LocalSaveStorage.cpp)
target_link_libraries(knit_web_portable PUBLIC knit_engine)

if(EMSCRIPTEN)
  include(${CMAKE_SOURCE_DIR}/src/ports/openal/openal.cmake)
  add_library(knit_backend STATIC ${CMAKE_CURRENT_LIST_DIR}/WebBackend.cpp ${CMAKE_CURRENT_LIST_DIR}/LocalStorage.cpp
                                  ${CMAKE_CURRENT_LIST_DIR}/WebHaptics.cpp)
  target_link_libraries(knit_backend PUBLIC knit_web_portable knit_render knit_ports knit_openal)
endif()
