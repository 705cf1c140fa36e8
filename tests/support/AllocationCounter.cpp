// The replaced global operator new and delete behind knit_test::HeapAllocations(): every form
// allocates with malloc (aligned_alloc for the aligned forms) and counts one allocation; the
// throwing forms throw std::bad_alloc when the heap is out.
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
// Per thread: the game's allocations are the main thread's; the save writer's thread has its own.
thread_local std::size_t allocations = 0;

void* CountedAlloc(std::size_t size, std::size_t align = 0) {
    ++allocations;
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
