// Yarn balls and the unpick button in the game scene: what a finger on them raises, in which order,
// when nothing is raised, and the spin of the ball that knits.
#include "board/BallBehaviour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "KnitFixture.h"
#include "board/RemoveTool.h"
#include "engine/MeshRenderer.h"
#include "support/BusRecorder.h"

namespace {

using namespace knit_test;

class BallInputTest : public KnitFixture {
  protected:
    void SetUp() override {
        KnitFixture::SetUp();
        ShowTools();
        log.Clear();
        for (int k = 0; k < 3; ++k) {
            SceneObject* ball = Find(("Ball" + std::to_string(k)).c_str());
            balls.push_back(ball);
            rest.push_back(ball->transform()->localRotation());
        }
    }
    // Degrees ball k has turned about its own forward axis since the test began.
    float Spun(int k) const {
        const Quaternion turn = glm::inverse(rest[static_cast<size_t>(k)]) *
                                balls[static_cast<size_t>(k)]->transform()->localRotation();
        const float degrees = glm::degrees(glm::angle(turn));
        if (degrees > 1e-3f) {
            const Vector3 axis = glm::axis(turn);
            EXPECT_NEAR(std::fabs(axis.z), 1.0f, 1e-3f) << "the spin is about the ball's forward axis";
        }
        return degrees;
    }
    // The input events in the order they were raised, from the tools on.
    BusRecorder log{{"OnSelectColor", "OnChangeInputState", "OnRemoveToolChangeState"}};
    std::vector<SceneObject*> balls;
    std::vector<Quaternion> rest;
};

TEST_F(BallInputTest, APressChoosesTheColourBeforeTheHoldAndOnlyThatBallSpins) {
    KnitOwnItem({{1, 2, 1, 2}, {2, 1, 2, 1}, {1, 1, 2, 2}});
    EXPECT_EQ(balls[1]->GetComponent<BallBehaviour>()->myIndex, 2);
    Press("Ball1");
    EXPECT_EQ(log.names, (std::vector<std::string>{"OnSelectColor 2", "OnChangeInputState true"}));
    EXPECT_EQ(engine->gridOfBallIndex[0][0], 2) << "the first stitch already carries the colour";
    Step(10);
    EXPECT_NEAR(Spun(1), 2.0f * 11, 1e-2f) << "2 degrees at the press and on each of 10 frames";
    EXPECT_NEAR(Spun(0), 0.0f, 1e-3f);
    EXPECT_NEAR(Spun(2), 0.0f, 1e-3f);
    Release("Ball1");
    EXPECT_EQ(log.names.back(), "OnChangeInputState false");
    const float spun = Spun(1);
    Step(10);
    EXPECT_NEAR(Spun(1), spun, 1e-3f) << "the spin stops with the release";
}

TEST_F(BallInputTest, TouchesWhilePausedOrNotPlayingRaiseNothing) {
    KnitOwnItem({{1, 1, 1}});
    struct Case {
        bool playing;
        bool paused;
    };
    for (const Case c : {Case{true, true}, Case{false, false}, Case{false, true}}) {
        game->isPlaying = c.playing;
        game->isPaused = c.paused;
        log.Clear();
        analytics->designs.clear();
        Press("Ball0");
        Release("Ball0");
        PressUndo();
        ReleaseUndo();
        Step(20);
        EXPECT_TRUE(log.names.empty()) << c.playing << c.paused;
        EXPECT_TRUE(analytics->designs.empty());
        EXPECT_TRUE(placed.empty());
        EXPECT_NEAR(Spun(0), 0.0f, 1e-3f);
    }
}

TEST_F(BallInputTest, EveryPressOfTheUnpickButtonWhilePlayingIsReported) {
    KnitOwnItem({{1, 1, 1, 1}, {1, 1, 1, 1}});
    Press("Ball0");
    Run(0.5f);
    Release("Ball0");
    log.Clear();
    for (int i = 0; i < 3; ++i) {
        PressUndo();
        ReleaseUndo();
    }
    EXPECT_EQ(analytics->designs, std::vector<std::string>(3, "KnitToolUsed"));
    ASSERT_EQ(log.names.size(), 6u);
    EXPECT_EQ(log.names[0], "OnRemoveToolChangeState true");
    EXPECT_EQ(log.names[1], "OnRemoveToolChangeState false");
    EXPECT_EQ(engine->currentNode, 1) << "each press unpicks one stitch at once";
    // A tap (press and release in one) is one use as well.
    UndoButton()->Click();
    EXPECT_EQ(analytics->designs.size(), 4u);
}

TEST_F(BallInputTest, ForcedSelectionShowsTheStrandButNeitherKnitsNorSpins) {
    KnitOwnItem({{1, 1, 1}});
    balls[2]->GetComponent<BallBehaviour>()->ForceSelectThis();
    EXPECT_EQ(log.names, std::vector<std::string>{"OnSelectColor 3"});
    EXPECT_EQ(game->currentSelectedColor, 3);
    EXPECT_TRUE(engine->ropeList[3]->enabled());
    Step(10);
    EXPECT_TRUE(placed.empty());
    EXPECT_NEAR(Spun(2), 0.0f, 1e-3f);
}

TEST_F(BallInputTest, AOneColourItemSelectsItsBallAndATwoColourItemSelectsNone) {
    StartLevel(0);  // item 0: one colour
    EXPECT_EQ(log.names, std::vector<std::string>{"OnSelectColor 1"});
    EXPECT_EQ(game->currentSelectedColor, 1);
    EXPECT_TRUE(engine->ropeList[1]->enabled());
    EXPECT_TRUE(placed.empty());
    Step(10);
    EXPECT_NEAR(Spun(0), 0.0f, 1e-3f);

    // The next level's first item has two colours: the old choice stays, nothing new is chosen, and
    // the strands wait hidden for a press.
    log.Clear();
    StartLevel(1);
    EXPECT_TRUE(log.names.empty());
    for (MeshRenderer* rope : engine->ropeList) EXPECT_FALSE(rope->enabled());
    EXPECT_EQ(engine->currentColorIndex, 0);
}

TEST_F(BallInputTest, TheEndOfTheItemStopsTheSpinUnderTheFinger) {
    KnitOwnItem({{1, 1}});
    Press("Ball0");
    Step(12);  // the second stitch ends the item
    ASSERT_FALSE(game->isPlaying);
    EXPECT_EQ(game->currentSelectedColor, -1);
    const float spun = Spun(0);
    Step(10);
    EXPECT_NEAR(Spun(0), spun, 1e-3f);
    log.Clear();
    Release("Ball0");
    EXPECT_TRUE(log.names.empty()) << "nothing is raised once the item is over";
}

TEST_F(BallInputTest, TheUnpickButtonIsFoundByNameAndBoundToItsTool) {
    Button* button = UndoButton();
    // Stops the test on a missing button, since the next lines use the pointer.
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->sceneObject()->GetComponent<RemoveTool>(), nullptr);
    EXPECT_EQ(button->onPress.count(), 1);
    EXPECT_EQ(button->onRelease.count(), 1);
    // A tap counts as one use through press and release alone; a click handler that reported as
    // well would count it twice.
    EXPECT_EQ(button->onClick.count(), 0);
}

}  // namespace
