// Knitting allocates nothing per stitch. The largest item of the game (229 stitches) is knitted in
// the game scene with one hold of a ball, while a replaced global operator new counts every heap
// allocation; between the first and the last stitch there must be none. The service output is set
// aside: the haptics port installed here counts pulses without reporting them, and no output sink
// is installed.
#include <gtest/gtest.h>

#include "KnitFixture.h"
#include "content/PatternManager.h"
#include "support/AllocationCounter.h"

namespace {

using namespace knit_test;

// Notes the allocation count once the press that placed the first stitch is over, and at the last
// stitch of the item. The press itself starts the ball's spin (a routine of its own); whether its
// handler runs before or after the needles place the first stitch depends on when the ball was
// shown, so the window opens after the press.
struct StitchWindow {
    int total = 0;
    int stitches = 0;
    size_t atFirst = 0;
    size_t atLast = 0;
    void Hit(bool) {
        ++stitches;
        if (stitches == total) atLast = HeapAllocations();
    }
};

class KnitAllocTest : public KnitFixture {};

TEST_F(KnitAllocTest, KnittingAWholeItemWithOneHoldAllocatesNothingBetweenItsFirstAndLastStitch) {
    // As in play: the customer walks in and tells its request before the level starts.
    Run(3.0f);
    StartChallenge(PatternManager::LargestChallengeLevel());
    StitchWindow window;
    window.total = board->GetTotalNodes();
    ASSERT_EQ(window.total, 229);
    BusSystem::OnKnitPlaced.Subscribe(&window, &StitchWindow::Hit);
    game->canVibrate = true;  // the pulse path too
    placed.reserve(512);      // the fixture's own stitch log must not count
    Step(2);

    Press("Ball0");
    ASSERT_EQ(window.stitches, 1) << "the press knits at once";
    window.atFirst = HeapAllocations();
    ASSERT_TRUE(RunUntil([&] { return !game->isPlaying; }, 60.0f));
    Release("Ball0");
    EXPECT_EQ(window.stitches, 229) << "one hold knits the whole item";
    EXPECT_EQ(haptics->pulses, 229);
    EXPECT_EQ(window.atLast - window.atFirst, 0u) << "heap allocations while knitting";
}

// The counter does count: the same window around an allocating step is not empty.
TEST_F(KnitAllocTest, TheCounterSeesAllocations) {
    const size_t before = HeapAllocations();
    auto* kept = new std::vector<int>(100);
    EXPECT_GT(HeapAllocations(), before);
    delete kept;
}

}  // namespace
