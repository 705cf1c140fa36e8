// Counts every allocation through a replaced global operator new and checks that the board
// recolours, pops and finds stitches without allocating: the stitch engine calls it every step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "TempPrefs.h"
#include "board/Pattern.h"
#include "core/BusSystem.h"
#include "flow/GameManager.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "scene/SceneParts.h"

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

TEST(BoardAlloc, KnittingUnpickingAndFindingStitchesAllocateNothing) {
    TempPrefs prefs;
    BusSystem::ClearAll();
    Time::Reset();
    auto scene = std::make_unique<Scene>();
    scene->MakeCurrent();
    Component::SetReleaseHook(&BusSystem::UnsubscribeAll);
    SceneObject* game = scene->CreateObject("Game");
    game->SetActive(false);
    BuildManagers(*scene, *game);
    BuildStage(*scene, *game);
    BuildBoard(*scene, *game);
    game->SetActive(true);
    Pattern* pattern = GameManager::Instance()->currentPattern;
    ASSERT_NE(pattern, nullptr);
    BusSystem::CallLevelStart(0);
    for (int i = 0; i < 200; ++i) scene->Step(1.0f / 60.0f);

    const IntGrid& target = pattern->GetMatrixPattern();
    const int rows = static_cast<int>(target.size()), columns = static_cast<int>(target[0].size());
    // Once round to let every stitch's animator settle into its states, then counted.
    for (int pass = 0; pass < 2; ++pass) {
        const size_t before = allocations;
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
        if (pass == 1) EXPECT_EQ(allocations - before, 0u);
    }
    scene.reset();
    BusSystem::ClearAll();
}

}  // namespace
