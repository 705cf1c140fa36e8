# Recolouring stitches must not allocate. The test replaces the global operator new to count
# allocations, so it runs in a binary of its own.
add_executable(board_alloc_test ${CMAKE_CURRENT_SOURCE_DIR}/board_alloc/BoardAllocTest.cpp
                                ${CMAKE_CURRENT_SOURCE_DIR}/support/AllocationCounter.cpp)
target_link_libraries(board_alloc_test PRIVATE knit_game GTest::gtest GTest::gtest_main)
target_include_directories(board_alloc_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
add_test(NAME BoardAlloc COMMAND board_alloc_test)
