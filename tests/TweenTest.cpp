// Tweens: easing ends, moves, yoyo loops, jumps, kills and sequences.
#include <gtest/gtest.h>

#include "engine/Component.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

class TweenTest : public ::testing::Test {
  protected:
    // The clock is reset through a static call, so each test begins from the same time whatever
    // ran before it.
    void SetUp() override {
        Time::Reset();
        scene.MakeCurrent();
        t = scene.CreateObject("bag")->transform();
    }
    // Runs whole frames. Adding 0.5 rounds to the nearest count, so 0.25 s is 15 frames and a
    // product that falls just short of a whole number loses none.
    void Run(float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) scene.Step(kStep);
    }
    Scene scene;
    Transform* t = nullptr;
};

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (Ease e :
         {Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InQuad, Ease::OutQuad,
          Ease::InOutQuad, Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, Ease::InBack, Ease::OutBack}) {
        EXPECT_NEAR(EaseValue(e, 0.0f), 0.0f, 1e-5f);
        EXPECT_NEAR(EaseValue(e, 1.0f), 1.0f, 1e-5f);
    }
    EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0.0f) << "in-back first pulls back";
    // In-cubic is the cube of the time: 0.5 * 0.5 * 0.5 = 0.125.
    EXPECT_NEAR(EaseValue(Ease::InCubic, 0.5f), 0.125f, 1e-6f);
}

TEST_F(TweenTest, MoveReachesTargetAndCallsCompletionOnce) {
    int done = 0;
    scene.tweens().LocalMove(t, {1, 2, 3}, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    Run(0.25f);
    // Half the time of a linear move gives half of x. One frame moves x by 1/30, so the tolerance
    // of 0.02 is less than a frame's movement.
    EXPECT_NEAR(t->localPosition().x, 0.5f, 0.02f);
    // This runs to 0.75 s, past the end at 0.5 s: the position must be exactly the target, and the
    // extra frames must not call the completion again.
    Run(0.5f);
    EXPECT_EQ(t->localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(scene.tweens().ActiveCount(), 0);
}

TEST_F(TweenTest, YoyoLoopOnOneAxisJumpedToHalfway) {
    t->SetLocalPosition({5, 0, 1});
    // From 1.2 down to 0.8 and back forever, starting halfway (at 1.0) and moving down first.
    TweenHandle h = scene.tweens()
                        .LocalMoveAxis(t, 2, 0.8f, 1.0f)
                        .SetFrom(1.2f)
                        .SetEase(Ease::Linear)
                        .SetLoops(-1, LoopType::Yoyo)
                        .Goto(0.5f, true);
    // The jump is applied at once, before any frame: 1.2 + (0.8 - 1.2) * 0.5 = 1.0. Half a second
    // of the way down is left, and the way back up takes one full second.
    EXPECT_NEAR(t->localPosition().z, 1.0f, 1e-4f);
    Run(0.5f);
    EXPECT_NEAR(t->localPosition().z, 0.8f, 0.01f);
    Run(1.0f);
    EXPECT_NEAR(t->localPosition().z, 1.2f, 0.01f);
    EXPECT_EQ(t->localPosition().x, 5.0f) << "other axes untouched";
    EXPECT_TRUE(h.IsActive());
    scene.tweens().KillTarget(t);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, SequenceWithIntervalReadsEachStartWhenReached) {
    bool landed = false;
    TweenHandle seq = scene.tweens().Sequence();
    // The parts last 0.5 + 1 + 1 = 2.5 s. The runs below stop at 0.5, 1.5 and 2.0 s, then pass the
    // end at 2.6 s.
    seq.AppendInterval(0.5f)
        .Append(scene.tweens().LocalMove(t, {0, 1, 0}, 1.0f).SetEase(Ease::OutSine))
        .Append(scene.tweens().LocalMove(t, {2, 1, 0}, 1.0f).SetEase(Ease::InCubic))
        .OnComplete([&] { landed = true; });
    Run(0.5f);
    EXPECT_NEAR(glm::length(t->localPosition()), 0.0f, 1e-3f) << "nothing moves during the interval";
    Run(1.0f);
    EXPECT_NEAR(t->localPosition().y, 1.0f, 1e-3f);
    Run(0.5f);
    // Halfway through the in-cubic move, 0.5 cubed = 0.125 of the distance of 2 is covered, so x
    // is near 0.25.
    EXPECT_NEAR(t->localPosition().x, 2.0f * 0.125f, 0.03f) << "second move began at the first one's end";
    EXPECT_FALSE(landed);
    Run(0.6f);
    EXPECT_TRUE(landed);
    EXPECT_EQ(t->localPosition(), Vector3(2, 1, 0));
    EXPECT_FLOAT_EQ(seq.Duration(), 0.0f) << "a finished sequence is gone";
}

// A move under way sent somewhere else keeps its start and its time: it is where the curve puts it
// between the start and the new end at once, and lands there when its time is up, not later.
TEST_F(TweenTest, ChangedEndKeepsStartAndTimeAndLandsOnTheNewEnd) {
    int done = 0;
    TweenHandle h =
        scene.tweens().LocalMove(t, {4, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    Run(0.5f);
    ASSERT_NEAR(t->localPosition().x, 2.0f, 0.05f);
    h.ChangeEnd({8, 0, 0});
    EXPECT_NEAR(t->localPosition().x, 4.0f, 0.1f) << "halfway from the start to the new end";
    Run(0.25f);
    EXPECT_NEAR(t->localPosition().x, 6.0f, 0.1f);
    Run(0.3f);
    EXPECT_EQ(t->localPosition(), Vector3(8, 0, 0));
    EXPECT_EQ(done, 1);

    // Not begun yet (a delay): it starts from where the target is then and goes to the new end.
    TweenHandle scale = scene.tweens().Scale(t, 2.0f, 0.5f).SetDelay(0.5f);
    scale.ChangeEnd(Vector3(3.0f));
    EXPECT_EQ(t->localScale(), Vector3(1.0f));
    Run(1.1f);
    EXPECT_EQ(t->localScale(), Vector3(3.0f));
}

TEST_F(TweenTest, ScaleKillAndOwnerDestruction) {
    TweenHandle h = scene.tweens().Scale(t, 3.0f, 1.0f);
    Run(0.5f);
    // A killed tween leaves the scale where it was and does not jump to its end value.
    h.Kill();
    const Vector3 s = t->localScale();
    Run(1.0f);
    EXPECT_EQ(t->localScale(), s);

    SceneObject* coin = scene.CreateObject("coin");
    scene.tweens().LocalMove(coin->transform(), {0, 5, 0}, 2.0f);
    EXPECT_EQ(scene.tweens().CountOnTarget(coin->transform()), 1);
    scene.Destroy(coin);
    // The count is taken after one frame has run since the destruction. It covers the whole scene,
    // so the killed scale tween must be gone too.
    Run(kStep);
    EXPECT_EQ(scene.tweens().ActiveCount(), 0) << "tweens die with their target";
}

// An owner's tweens may be held where they are and let go again (the money bag while the game is
// paused); other tweens, and the held ones' sequences' steps, wait or go on with them.
class Holder : public ComponentBase<Holder> {};

TEST_F(TweenTest, AnOwnersTweensAreHeldAndLetGoTogether) {
    Component* owner = t->sceneObject()->AddComponent<Holder>();
    Transform* other = scene.CreateObject("coin")->transform();
    scene.tweens().LocalMoveAxis(t, 0, 4.0f, 2.0f).SetEase(Ease::Linear).SetOwner(owner);
    int done = 0;
    scene.tweens().Sequence().AppendInterval(1.25f).AppendCallback([&] { ++done; }).SetOwner(owner);
    scene.tweens().LocalMove(other, {2.0f, 0.0f, 0.0f}, 2.0f).SetEase(Ease::Linear);
    Run(1.0f);
    ASSERT_NEAR(t->localPosition().x, 2.0f, 1e-3f);
    scene.tweens().SetOwnerPlaying(owner, false);
    Run(5.0f);
    EXPECT_NEAR(t->localPosition().x, 2.0f, 1e-3f);
    EXPECT_EQ(done, 0);
    EXPECT_FLOAT_EQ(other->localPosition().x, 2.0f) << "another's tween went on";
    scene.tweens().SetOwnerPlaying(owner, true);
    Run(0.5f);
    EXPECT_NEAR(t->localPosition().x, 3.0f, 1e-3f);
    EXPECT_EQ(done, 1);
    Run(1.0f);
    EXPECT_FLOAT_EQ(t->localPosition().x, 4.0f);
}

}  // namespace

namespace {
// A step of a sequence may kill the sequence or make new tweens (which take the places of finished
// ones): the sequence stops at once when killed, and goes on through its other steps when not,
// whether it runs on the frame's tick or is jumped to its end.
TEST_F(TweenTest, ASequenceStepThatKillsOrMakesTweensIsHeardAtOnce) {
    Transform* other = scene.CreateObject("other")->transform();
    Transform* third = scene.CreateObject("third")->transform();
    for (bool jump : {false, true}) {
        SCOPED_TRACE(jump ? "jumped to the end" : "ticked");
        t->SetLocalPosition(Vector3(0.0f));
        other->SetLocalPosition(Vector3(0.0f));
        // Killed by its own first step, which then makes new tweens (perhaps in the killed one's
        // place): the move after it never starts.
        int stepped = 0;  // steps of the sequences made by the callback
        TweenHandle killed = scene.tweens().Sequence();
        killed
            .AppendCallback([&] {
                killed.Kill();
                for (int i = 0; i < 4; ++i) {
                    TweenHandle first = scene.tweens().Value(0, 1, 0.1f, [&](float) { ++stepped; });
                    TweenHandle second = scene.tweens().Value(0, 1, 0.1f, [&](float) { ++stepped; });
                    scene.tweens().Sequence().Append(first).Append(second);
                }
            })
            .Append(scene.tweens().LocalMove(t, {5, 0, 0}, 0.1f));
        // A step that finishes a tween and makes others: the steps after it still run.
        TweenHandle spent = scene.tweens().LocalMove(third, {0, 0, 9}, 10.0f);
        int made = 0;
        TweenHandle going = scene.tweens().Sequence();
        going
            .AppendCallback([&] {
                spent.Kill();
                for (int i = 0; i < 4; ++i, ++made) scene.tweens().LocalMove(third, {0, 0, 1}, 5.0f);
            })
            .Append(scene.tweens().LocalMove(other, {0, 3, 0}, 0.1f));
        if (jump) {
            killed.Goto(1.0f, false);
            EXPECT_EQ(stepped, 0) << "the killed sequence stepped tweens made after it";
            going.Goto(1.0f, false);
        } else {
            Run(0.5f);
        }
        EXPECT_EQ(t->localPosition(), Vector3(0.0f)) << "a killed sequence moved on";
        EXPECT_EQ(made, 4);
        EXPECT_FLOAT_EQ(other->localPosition().y, 3.0f) << "the step after the callback did not run";
        scene.tweens().KillAll();
    }
}
}  // namespace
