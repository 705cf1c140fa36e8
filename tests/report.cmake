# The designer's report: its reader and page are tested in knitshop_tests; a binary of its own runs
# the built knitshop (a bot run, then `knitshop report`) and opens the page in headless Chromium.
target_link_libraries(knitshop_tests PRIVATE knit_report)

add_executable(report_process_test ${CMAKE_CURRENT_SOURCE_DIR}/report/ReportProcessTest.cpp)
target_link_libraries(report_process_test PRIVATE knit_deps GTest::gtest GTest::gtest_main)
target_include_directories(report_process_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(report_process_test PRIVATE KNITSHOP_EXE="$<TARGET_FILE:knitshop>"
                                                       KNIT_SIM_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data/sim")
add_dependencies(report_process_test knitshop)
gtest_discover_tests(report_process_test DISCOVERY_TIMEOUT 60 TEST_PREFIX "ReportProcess.")
