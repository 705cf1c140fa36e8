// Counts every allocation through a replaced global operator new and checks that the board
// recolours, pops and finds stitches without allocating: the stitch engine calls it every step.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TempPrefs.h"
#include "board/Pattern.h"
#include "core/BusSystem.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "flow/GameManager.h"
#include "scene/GameScene.h"
#include "scene/SceneParts.h"
#include "support/AllocationCounter.h"

namespace {

TEST(BoardAlloc, KnittingUnpickingAndFindingStitchesAllocateNothing) {
    TempPrefs prefs;
    BusSystem::ClearAll();
    Time::Reset();
    auto scene = std::make_unique<Scene>();
    BuildBoardScene(*scene);
    Pattern* pattern = GameManager::Instance()->currentPattern;
    ASSERT_NE(pattern, nullptr);
    BusSystem::CallLevelStart(0);
    for (int i = 0; i < 200; ++i) scene->Step(1.0f / 60.0f);

    const IntGrid& target = pattern->GetMatrixPattern();
    const int rows = static_cast<int>(target.size()), columns = static_cast<int>(target[0].size());
    // Once round to let every stitch's animator settle into its states, then counted.
    for (int pass = 0; pass < 2; ++pass) {
        const size_t before = knit_test::HeapAllocations();
        float sum = 0.0f;
        for (int x = 0; x < rows; ++x) {
            for (int y = 0; y < columns; ++y) {
                sum += pattern->GetKnitPositionAt(x, y).x + pattern->GetColor(2).r;
                pattern->SetNextKnitPop(x, y);
                if (target[static_cast<size_t>(x)][static_cast<size_t>(y)] == 0) continue;
                pattern->SetKnit(x, y, 1);
                pattern->ResetKnit(x, y);
                pattern->SetKnit(x, y, 1);
            }
        }
        sum += static_cast<float>(pattern->GetTotalNodes() + pattern->GetTotalLevelTiles());
        EXPECT_NE(sum, 0.0f);
        if (pass == 1) {
            EXPECT_EQ(knit_test::HeapAllocations() - before, 0u);
        }
    }
    scene.reset();
    BusSystem::ClearAll();
}

}  // namespace
