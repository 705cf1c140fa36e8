# `knitshop report`: the analytics log reader, the page writer and the command, as a library the
# app and the tests link.
file(GLOB knit_report_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(knit_report STATIC ${knit_report_sources})
target_link_libraries(knit_report PUBLIC knit_game)
