// The replaced global operator new and delete behind knit_test::HeapAllocations(): every form
// allocates with malloc (aligned_alloc for the aligned forms) and counts one allocation; the
// throwing forms throw std::bad_alloc when the heap is out.
#include "support/AllocationCounter.h"

#include <execinfo.h>

#include <cstdlib>
#include <new>

namespace {
// Per thread: the game's allocations are the main thread's; the save writer's thread has its own.
thread_local std::size_t allocations = 0;

// The watched allocation's stack lives in a fixed array: taking it must not allocate.
constexpr int kMaxFrames = 48;
thread_local bool watching = false;
thread_local void* watchedStack[kMaxFrames];
thread_local int watchedFrames = 0;

void* CountedAlloc(std::size_t size, std::size_t align = 0) {
    ++allocations;
    if (watching) {
        watching = false;  // before backtrace, which may allocate itself
        watchedFrames = backtrace(watchedStack, kMaxFrames);
    }
    return align == 0 ? std::malloc(size == 0 ? 1 : size)
                      : std::aligned_alloc(align, (size + align - 1) / align * align);
}
void* CountedAllocOrThrow(std::size_t size, std::size_t align = 0) {
    if (void* p = CountedAlloc(size, align)) return p;
    throw std::bad_alloc();
}
}  // namespace

std::size_t knit_test::HeapAllocations() {
    return allocations;
}

void knit_test::WatchForAllocation() {
    // The first backtrace loads the unwinder, which allocates: do that now, not in the window.
    void* warm[2];
    backtrace(warm, 2);
    watchedFrames = 0;
    watching = true;
}

std::string knit_test::FirstWatchedAllocation() {
    watching = false;
    std::string text;
    if (watchedFrames == 0) return text;
    char** lines = backtrace_symbols(watchedStack, watchedFrames);
    for (int i = 0; i < watchedFrames; ++i) (text += lines ? lines[i] : "?") += '\n';
    std::free(lines);
    return text;
}

void* operator new(std::size_t size) {
    return CountedAllocOrThrow(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAlloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAlloc(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return CountedAllocOrThrow(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return CountedAllocOrThrow(size, static_cast<std::size_t>(align));
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
