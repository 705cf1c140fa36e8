# The OpenAL output shared by the backends: OpenAL Soft on the desktop, emscripten's OpenAL (Web
# Audio) in the page.
include_guard(GLOBAL)
add_library(knit_openal STATIC ${CMAKE_CURRENT_LIST_DIR}/AudioDevice.cpp ${CMAKE_CURRENT_LIST_DIR}/OpenALAudio.cpp)
target_link_libraries(knit_openal PUBLIC knit_ports)
if(EMSCRIPTEN)
  target_link_options(knit_openal INTERFACE -lopenal)
else()
  target_link_libraries(knit_openal PUBLIC PkgConfig::KNIT_OPENAL)
endif()
