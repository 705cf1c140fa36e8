// Counts every allocation through a replaced global operator new and checks that raising events
// allocates nothing, while subscribing (which builds a new list) does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "core/BusSystem.h"

namespace {
size_t allocations = 0;

void* Allocate(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::align_val_t align) {
    ++allocations;
    const std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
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

namespace {

struct Receiver {
    int calls = 0;
    int sum = 0;
    void Handle() { ++calls; }
    void HandleBool(bool v) { sum += v ? 1 : 0; }
    void HandleGrid(const IntGrid& g) { sum += static_cast<int>(g.size()); }
    void HandleList(const std::vector<int>& l) { sum += static_cast<int>(l.size()); }
    void HandleVector(Vector3 v) { sum += static_cast<int>(v.x); }
    // Raises another event from inside a handler.
    void RaiseNested() { BusSystem::CallClientInspectionStart(); }
};

TEST(BusAlloc, RaisingAllocatesNothing) {
    BusSystem::ClearAll();
    Receiver r[4];
    const IntGrid grid{{1, 2}, {3, 0}};
    const std::vector<int> list{5, 6, 7};

    const size_t beforeSubscribe = allocations;
    for (Receiver& each : r) {
        BusSystem::OnChangeInputState.Subscribe(&each, &Receiver::HandleBool);
        BusSystem::OnLevelActionEnd.Subscribe(&each, &Receiver::HandleGrid);
    }
    BusSystem::OnUnlockNewLevels.Subscribe(&r[0], &Receiver::HandleList);
    BusSystem::OnBonusKnitPlaced.Subscribe(&r[0], &Receiver::HandleVector);
    BusSystem::OnLevelEndInspectOver.Subscribe(&r[0], &Receiver::RaiseNested);
    BusSystem::OnLevelEndInspectOver.Subscribe(&r[1], &Receiver::Handle);
    BusSystem::OnClientInspectionStart.Subscribe(&r[2], &Receiver::Handle);
    // The counter is live: building the lists allocated.
    ASSERT_GT(allocations, beforeSubscribe);

    const size_t before = allocations;
    for (int i = 0; i < 100; ++i) {
        BusSystem::CallChangeInputState(true);
        BusSystem::CallLevelActionEnd(grid);
        BusSystem::CallUnlockNewLevels(list);
        BusSystem::CallBonusKnitPlaced(Vector3(1, 2, 3));
        BusSystem::CallLevelInspectOver();
        BusSystem::CallSpawnCoinFly();  // no handlers
        BusSystem::OnRewardedAvailable.Raise();
    }
    const size_t during = allocations - before;
    EXPECT_EQ(during, 0u);
    EXPECT_EQ(r[1].calls, 100);
    EXPECT_EQ(r[2].calls, 100);
    EXPECT_EQ(r[0].sum, 100 * (1 + 2 + 3 + 1));

    // Unsubscribing something that is not there, or a receiver that is nowhere, allocates nothing.
    const size_t beforeMiss = allocations;
    Receiver stranger;
    BusSystem::OnLevelActionEnd.Unsubscribe(&stranger, &Receiver::HandleGrid);
    BusSystem::UnsubscribeAll(&stranger);
    EXPECT_EQ(allocations - beforeMiss, 0u);

    BusSystem::ClearAll();
}

}  // namespace
