# The headless runner (`knitshop sim`) as a library: the app links it, and so do the tests that drive
# it in-process. The window build includes this file first (its screenshot run plays sim scripts).
include_guard(GLOBAL)
file(GLOB knit_sim_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(knit_sim STATIC ${knit_sim_sources})
target_link_libraries(knit_sim PUBLIC knit_game)
