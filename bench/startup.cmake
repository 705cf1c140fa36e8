# Start-up and memory of the window beside the least GLFW + GLES program (bench_minimal_window),
# in one row:
#   xvfb-run -a -s "-screen 0 540x960x24" build/release/bench/bench_startup
# Built where the window backend is; it needs a display when it runs.
if(KNIT_HAVE_WINDOW AND TARGET knitshop)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(KNIT_PEER_GLFW QUIET IMPORTED_TARGET glfw3)
    pkg_check_modules(KNIT_PEER_GLES QUIET IMPORTED_TARGET glesv2)
  endif()
  if(KNIT_PEER_GLFW_FOUND AND KNIT_PEER_GLES_FOUND)
    add_executable(bench_minimal_window ${CMAKE_CURRENT_LIST_DIR}/startup/MinimalWindow.cpp)
    target_link_libraries(bench_minimal_window PRIVATE PkgConfig::KNIT_PEER_GLFW PkgConfig::KNIT_PEER_GLES)
    add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/startup/StartupBench.cpp)
    target_link_libraries(bench_startup PRIVATE benchmark::benchmark benchmark::benchmark_main)
    target_compile_definitions(bench_startup PRIVATE KNITSHOP_EXE="$<TARGET_FILE:knitshop>"
                                                     KNIT_PEER_EXE="$<TARGET_FILE:bench_minimal_window>")
    add_dependencies(bench_startup knitshop bench_minimal_window)
  endif()
endif()
