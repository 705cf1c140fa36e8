// Frame-stepped routines: first step at once, waits resume on the first frame at which the time has
// passed, stop by handle, and routines die with their owner.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Scene.h"
#include "engine/Time.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

class Knitter : public ComponentBase<Knitter> {
  public:
    std::vector<int> stitchFrames;
    int steps = 0;
    RoutineHandle handle;
    bool stopSelfAfterFirst = false;
    int nested = 0;

    Routine Knit(float interval, int count) {
        for (int i = 0; i < count; ++i) {
            stitchFrames.push_back(Time::frameCount);
            if (stopSelfAfterFirst) StopRoutine(handle);
            co_await WaitSeconds(interval);
        }
    }
    Routine Frames() {
        ++steps;
        co_await NextFrame();
        ++steps;
        co_await NextFrame();
        ++steps;
    }
    Routine Child() {
        co_await WaitSeconds(0.05f);
        ++nested;
    }
    Routine Parent() {
        RoutineHandle child = StartRoutine(Child());
        co_await WaitForRoutine(child);
        nested += 10;
    }
    Routine Spawner() {
        co_await NextFrame();
        // Started during a tick: it runs its first step now and its next one on a later frame.
        handle = StartRoutine(Frames());
    }
};

class RoutineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Time::Reset();
        scene.MakeCurrent();
        k = scene.CreateObject("k")->AddComponent<Knitter>();
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) scene.Step(kStep);
    }
    Scene scene;
    Knitter* k = nullptr;
};

TEST_F(RoutineTest, FirstStepRunsAtOnceAndWaitsResumeOnTheDueFrame) {
    struct Case {
        float interval;
        int framesBetween;
    };
    // 0.15 s is nine frames exactly; 0.06 s is 3.6 frames, so the fourth frame.
    for (Case c : {Case{0.15f, 9}, Case{0.06f, 4}, Case{0.3f, 18}, Case{0.0f, 1}}) {
        k->stitchFrames.clear();
        k->handle = k->StartRoutine(k->Knit(c.interval, 4));
        ASSERT_EQ(k->stitchFrames.size(), 1u) << "first step at once";
        Run(200);
        ASSERT_EQ(k->stitchFrames.size(), 4u);
        // The first step ran between frames; count from the first resumed one.
        for (size_t i = 2; i < 4; ++i)
            EXPECT_EQ(k->stitchFrames[i] - k->stitchFrames[i - 1], c.framesBetween)
                << "interval " << c.interval;
        EXPECT_FALSE(k->IsRoutineRunning(k->handle));
    }
}

TEST_F(RoutineTest, StopByHandleAndStoppingAnEndedRoutineDoesNothing) {
    k->handle = k->StartRoutine(k->Knit(0.15f, 100));
    Run(20);
    const size_t knitted = k->stitchFrames.size();
    EXPECT_EQ(knitted, 3u);
    RoutineHandle copy = k->handle;
    k->StopRoutine(k->handle);
    EXPECT_FALSE(k->handle);
    Run(50);
    EXPECT_EQ(k->stitchFrames.size(), knitted);
    k->StopRoutine(copy);  // already stopped
    RoutineHandle none;
    k->StopRoutine(none);
    EXPECT_EQ(scene.routines().Count(), 0);
}

TEST_F(RoutineTest, RoutineMayStopItself) {
    k->stopSelfAfterFirst = true;
    k->handle = k->StartRoutine(k->Knit(0.1f, 5));
    Run(30);
    // The first step runs before StartRoutine has returned the handle; the second stops it.
    EXPECT_EQ(k->stitchFrames.size(), 2u);
    EXPECT_EQ(scene.routines().Count(), 0);
}

TEST_F(RoutineTest, NextFrameAndRoutinesStartedDuringATick) {
    k->StartRoutine(k->Spawner());
    Run(1);  // Spawner resumes and starts Frames: its first step runs at once
    EXPECT_EQ(k->steps, 1);
    Run(1);
    EXPECT_EQ(k->steps, 2);
    Run(1);
    EXPECT_EQ(k->steps, 3);
}

TEST_F(RoutineTest, WaitForAnotherRoutine) {
    k->StartRoutine(k->Parent());
    Run(2);
    EXPECT_EQ(k->nested, 0);
    Run(2);  // the child's 0.05 s pass on frame 3
    EXPECT_EQ(k->nested, 1);
    Run(1);
    EXPECT_EQ(k->nested, 11);
}

TEST_F(RoutineTest, RoutinesStopWhenTheOwnerIsDisabledOrDestroyed) {
    k->StartRoutine(k->Knit(0.1f, 100));
    k->sceneObject()->SetActive(false);
    EXPECT_EQ(scene.routines().Count(k), 0);
    k->sceneObject()->SetActive(true);
    k->StartRoutine(k->Knit(0.1f, 100));
    EXPECT_EQ(scene.routines().Count(k), 1);
    scene.Destroy(k->sceneObject());
    Run(1);
    EXPECT_EQ(scene.routines().Count(), 0);
}

TEST_F(RoutineTest, InactiveComponentCannotStartRoutines) {
    k->sceneObject()->SetActive(false);
    RoutineHandle h = k->StartRoutine(k->Knit(0.1f, 3));
    EXPECT_FALSE(h);
    EXPECT_TRUE(k->stitchFrames.empty());
}

}  // namespace
