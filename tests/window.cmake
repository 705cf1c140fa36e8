# Tests that draw: the GL renderer and the desktop window, under a virtual X display. They run only
# where the window backend was built and xvfb-run exists; elsewhere they are left out with a note.
find_program(KNIT_XVFB_RUN xvfb-run)
if(KNIT_XVFB_RUN AND KNIT_HAVE_WINDOW)
  file(GLOB knit_window_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/window/*Test.cpp)
  add_executable(window_tests ${knit_window_test_sources})
  target_link_libraries(window_tests PRIVATE knit_app knit_backend GTest::gtest GTest::gtest_main)
  target_include_directories(window_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  # The real-input test starts the game as a player does.
  target_compile_definitions(window_tests PRIVATE KNITSHOP_PATH="$<TARGET_FILE:knitshop>")
  add_dependencies(window_tests knitshop)
  # RunWindow initialises and terminates GLFW itself, so its tests run in a process of their own;
  # the drawing tests share one invisible window. A test that finds no display skips itself.
  # -noreset: the server must not restart when a test closes its last window.
  set(knit_xvfb ${KNIT_XVFB_RUN} -a -s "-screen 0 540x960x24 -noreset")
  add_test(NAME WindowDrawing COMMAND ${knit_xvfb} $<TARGET_FILE:window_tests>
           --gtest_filter=-WindowTest.*:RealInputTest.*:AudioDeviceTest.*)
  add_test(NAME WindowRun COMMAND ${knit_xvfb} $<TARGET_FILE:window_tests> --gtest_filter=WindowTest.*)
  # The game in its window with real X input (xdotool), on a display of its own.
  add_test(NAME WindowRealInput COMMAND ${knit_xvfb} $<TARGET_FILE:window_tests> --gtest_filter=RealInputTest.*)
  # No audio device at all: the game runs silent.
  add_test(NAME WindowSilent COMMAND $<TARGET_FILE:window_tests> --gtest_filter=AudioDeviceTest.*)
  set_tests_properties(WindowSilent PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=no-such-driver")
  set_tests_properties(WindowDrawing WindowRun WindowRealInput PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null"
                       SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]" TIMEOUT 240)
  # Real X input races real time: it runs alone, so a busy machine does not starve its frames.
  set_tests_properties(WindowRealInput PROPERTIES RUN_SERIAL TRUE)
else()
  message(STATUS "window tests left out: they need GLES 3, GLFW, OpenAL and xvfb-run")
endif()
