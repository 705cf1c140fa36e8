# Frame time of the window build (update + render + glFinish) under Xvfb and Mesa's llvmpipe:
#   xvfb-run -a -s "-screen 0 540x960x24" build/release/bench/bench_frame
# Built where the window backend is; it needs a display when it runs.
if(KNIT_HAVE_WINDOW)
  add_executable(bench_frame ${CMAKE_CURRENT_LIST_DIR}/frame/FrameBench.cpp)
  target_link_libraries(bench_frame PRIVATE knit_app knit_backend benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(bench_frame PRIVATE ${CMAKE_SOURCE_DIR}/tests)
endif()
