#pragma once
// Counts heap allocations for the tests that check a path allocates nothing. Linking
// support/AllocationCounter.cpp into a test binary replaces the global operator new and delete of
// that whole binary, so each such test runs in an executable of its own (tests/<name>.cmake) and
// the file goes into no other binary.
#include <cstddef>

namespace knit_test {

/// Allocations made through any global operator new (plain, array, aligned, nothrow) since the
/// program started. A plain counter: the game and its tests run on one thread.
std::size_t HeapAllocations();

}  // namespace knit_test
