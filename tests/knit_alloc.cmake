# Knitting a whole item with one hold must not allocate between its first and its last stitch. The
# test replaces the global operator new to count allocations, so it runs in a binary of its own.
add_executable(knit_alloc_test ${CMAKE_CURRENT_SOURCE_DIR}/knit_alloc/KnitAllocTest.cpp
                               ${CMAKE_CURRENT_SOURCE_DIR}/support/AllocationCounter.cpp)
target_link_libraries(knit_alloc_test PRIVATE knit_game GTest::gtest GTest::gtest_main)
target_include_directories(knit_alloc_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
add_test(NAME KnitAlloc COMMAND knit_alloc_test)
