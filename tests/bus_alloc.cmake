# Raising an event must not allocate. The test replaces the global operator new to count
# allocations, so it runs in a binary of its own.
add_executable(bus_alloc_test ${CMAKE_CURRENT_SOURCE_DIR}/bus_alloc/BusAllocTest.cpp
                              ${CMAKE_CURRENT_SOURCE_DIR}/support/AllocationCounter.cpp)
target_include_directories(bus_alloc_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(bus_alloc_test PRIVATE knit_game GTest::gtest GTest::gtest_main)
add_test(NAME BusAlloc COMMAND bus_alloc_test)
