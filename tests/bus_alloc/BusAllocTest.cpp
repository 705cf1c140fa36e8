// Counts every allocation through a replaced global operator new and checks that raising events
// allocates nothing, while subscribing (which builds a new list) does.
#include <gtest/gtest.h>

#include <vector>

#include "core/BusSystem.h"
#include "support/AllocationCounter.h"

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

    const size_t beforeSubscribe = knit_test::HeapAllocations();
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
    ASSERT_GT(knit_test::HeapAllocations(), beforeSubscribe);

    const size_t before = knit_test::HeapAllocations();
    for (int i = 0; i < 100; ++i) {
        BusSystem::CallChangeInputState(true);
        BusSystem::CallLevelActionEnd(grid);
        BusSystem::CallUnlockNewLevels(list);
        BusSystem::CallBonusKnitPlaced(Vector3(1, 2, 3));
        BusSystem::CallLevelInspectOver();
        BusSystem::CallSpawnCoinFly();  // no handlers
        BusSystem::OnRewardedAvailable.Raise();
    }
    const size_t during = knit_test::HeapAllocations() - before;
    EXPECT_EQ(during, 0u);
    EXPECT_EQ(r[1].calls, 100);
    EXPECT_EQ(r[2].calls, 100);
    EXPECT_EQ(r[0].sum, 100 * (1 + 2 + 3 + 1));

    // Unsubscribing something that is not there, or a receiver that is nowhere, allocates nothing.
    const size_t beforeMiss = knit_test::HeapAllocations();
    Receiver stranger;
    BusSystem::OnLevelActionEnd.Unsubscribe(&stranger, &Receiver::HandleGrid);
    BusSystem::UnsubscribeAll(&stranger);
    EXPECT_EQ(knit_test::HeapAllocations() - beforeMiss, 0u);

    BusSystem::ClearAll();
}

}  // namespace
