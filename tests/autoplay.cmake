# The play bot run as the built knitshop executable: two runs on one data directory, checked from
# their output lines and the files they leave.
add_executable(autoplay_process_test ${CMAKE_CURRENT_SOURCE_DIR}/autoplay/AutoplayProcessTest.cpp)
target_link_libraries(autoplay_process_test PRIVATE knit_deps GTest::gtest GTest::gtest_main)
target_include_directories(autoplay_process_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(autoplay_process_test PRIVATE KNITSHOP_EXE="$<TARGET_FILE:knitshop>")
add_dependencies(autoplay_process_test knitshop)
gtest_discover_tests(autoplay_process_test DISCOVERY_TIMEOUT 60 TEST_PREFIX "Autoplay."
                     PROPERTIES TIMEOUT 120)
