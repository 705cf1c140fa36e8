#pragma once
// Counts heap allocations for the tests that check a path allocates nothing. Linking
// support/AllocationCounter.cpp into a test binary replaces the global operator new and delete of
// that whole binary, so each such test runs in an executable of its own (tests/<name>.cmake) and
// the file goes into no other binary.
#include <cstddef>

namespace knit_test {

/// Allocations made by the calling thread through any global operator new (plain, array, aligned,
/// nothrow) since it started. The game runs on the main thread; what other threads allocate (the
/// save writer's, say) is theirs and not counted here.
std::size_t HeapAllocations();

}  // namespace knit_test
