# The knitshop executable: the command line, the headless runner and, when its backend was defined
# before this file, the window build.
add_executable(knitshop ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp)
target_link_libraries(knitshop PRIVATE knit_game knit_sim)
set_target_properties(knitshop PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
if(TARGET knit_window)
  target_link_libraries(knitshop PRIVATE knit_window)
  target_compile_definitions(knitshop PRIVATE KNIT_HAS_WINDOW=1)
endif()

# tools/start.sh reads this to know whether the build has a window to open.
if(TARGET knit_window)
  file(WRITE ${CMAKE_BINARY_DIR}/knitshop-features.txt "window\n")
else()
  file(WRITE ${CMAKE_BINARY_DIR}/knitshop-features.txt "headless\n")
endif()
