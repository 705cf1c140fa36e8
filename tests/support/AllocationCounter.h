#pragma once
// Counts heap allocations for the tests that check a path allocates nothing. Linking
// support/AllocationCounter.cpp into a test binary replaces the global operator new and delete of
// that whole binary, so each such test runs in an executable of its own (tests/<name>.cmake) and
// the file goes into no other binary.
#include <cstddef>
#include <string>

namespace knit_test {

/// Allocations made by the calling thread through any global operator new (plain, array, aligned,
/// nothrow) since it started. The game runs on the main thread; what other threads allocate (the
/// save writer's, say) is theirs and not counted here.
std::size_t HeapAllocations();

/// From now on, keeps the call stack of the calling thread's next allocation (only the first), so a
/// test that finds allocations where there must be none can say where the first one came from.
void WatchForAllocation();
/// The kept call stack, one frame a line (addresses of the executable as `binary(+0x...)`, for
/// addr2line), or an empty string when nothing was allocated since `WatchForAllocation`.
std::string FirstWatchedAllocation();

}  // namespace knit_test
