# A coin's landing hands the store to the save writer without allocating on the main thread. The
# test counts allocations through a replaced global operator new, so it runs in a binary of its own.
add_executable(save_alloc_test ${CMAKE_CURRENT_SOURCE_DIR}/save_alloc/SaveAllocTest.cpp
                               ${CMAKE_CURRENT_SOURCE_DIR}/support/AllocationCounter.cpp)
target_link_libraries(save_alloc_test PRIVATE knit_game GTest::gtest GTest::gtest_main)
target_include_directories(save_alloc_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
add_test(NAME SaveAlloc COMMAND save_alloc_test)
