# The headless runner: in-process tests of knitshop_tests drive the runner library, and a binary of
# its own runs the built knitshop executable as a process (command line, exit statuses, pipes).
target_link_libraries(knitshop_tests PRIVATE knit_app)

add_executable(sim_process_test ${CMAKE_CURRENT_SOURCE_DIR}/sim/SimProcessTest.cpp)
target_link_libraries(sim_process_test PRIVATE knit_deps GTest::gtest GTest::gtest_main)
target_include_directories(sim_process_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(sim_process_test PRIVATE KNITSHOP_EXE="$<TARGET_FILE:knitshop>"
                                                    KNIT_SIM_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data/sim"
                                                    KNIT_VERSION="${PROJECT_VERSION}")
add_dependencies(sim_process_test knitshop)
gtest_discover_tests(sim_process_test DISCOVERY_TIMEOUT 60 TEST_PREFIX "SimProcess.")
