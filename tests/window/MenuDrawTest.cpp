// The menu shows only what works, the same way every time: at the launch of a fresh install and
// after a customer, a bonus or a challenge level, no unpick button, no yarn balls, no needles or
// strands on the table behind START. The unpick tool belongs to customer levels only.
#include "board/NodeMatrix.h"
#include "engine/MeshRenderer.h"
#include "engine/ui/FingerInput.h"
#include "engine/ui/Text.h"
#include "window/ScreenFixture.h"

namespace {

using screentest::Distance;
using screentest::PixelBox;

class MenuDrawTest : public screentest::ScreenFixture {
  protected:
    void ExpectBareMenu(const std::string& when) {
        ASSERT_TRUE(RunUntil([&] { return Shown(Find("startButton")); }, 30.0f)) << when << ": the menu";
        Run(1.0f);
        EXPECT_FALSE(Shown(ui->undoButton)) << when;
        for (int k = 0; k < 3; ++k)
            EXPECT_FALSE(Shown(Find("Ball" + std::to_string(k)))) << when << ": ball " << k;
        EXPECT_FALSE(Shown(engine->stick)) << when << ": needles";
        for (MeshRenderer* rope : engine->ropeList)
            EXPECT_FALSE(rope && rope->isActiveAndEnabled() && rope->sceneObject()->activeInHierarchy())
                << when << ": a strand";
        // Drawn: the table where the balls lie while knitting shows the table's own colour.
        const PixelImage image = Draw(when);
        const Camera* camera = Camera::main();
        for (int k = 0; k < 3; ++k) {
            const Vector3 s =
                camera->WorldToScreenPoint(Find("Ball" + std::to_string(k))->transform()->position());
            const int px = static_cast<int>(s.x * 0.5f),
                      py = screentest::kHeight - static_cast<int>(s.y * 0.5f);
            if (px < 10 || py < 10 || px >= screentest::kWidth - 10 || py >= screentest::kHeight - 10)
                continue;
            int unlike = 0;
            const Color table = At(image, 4, py);
            for (int dy = -8; dy <= 8; dy += 4)
                for (int dx = -8; dx <= 8; dx += 4)
                    unlike += Distance(At(image, px + dx, py + dy), table) > 0.2f;
            EXPECT_LT(unlike, 5) << when << ": something is drawn where ball " << k << " lies";
        }
    }
    void FinishSingleItemLevel() {
        KnitCurrentItem();
        ASSERT_TRUE(RunUntil([&] { return Shown(ui->bonusEndPanel); }, 10.0f));
        Run(0.6f);
        Tap("bonusContinueButton");
    }
};

TEST_F(MenuDrawTest, TheChallengePanelLeavesTheCoinCounterInSight) {
    OpenMenu(0);
    Tap("challengeButton");
    Run(0.5f);
    SceneObject* panel = Find("challengePanel");
    ASSERT_TRUE(Shown(panel));
    EXPECT_FALSE(
        screentest::Overlap(ScreenRectOf(panel), ScreenRectOf(ui->topBarCoinsHolder->sceneObject())));
    EXPECT_GE(ScreenRectOf(panel).yMin(), 150.0f) << "above the banner";
    Draw("challenges");

    // The mouse wheel over the list scrolls it: a notch towards the user shows later levels.
    SceneObject* content = Find("buttonHolder");
    const Vector2 over = ScreenRectOf(Find("challengeScroll")).center();
    const float top = ScreenRectOf(content).yMax();
    FingerInput wheel;
    wheel.Wheel(over, -2.0f);
    wheel.Deliver(*scene);
    EXPECT_GT(ScreenRectOf(content).yMax(), top + 100.0f) << "the list moved up";
    wheel.Wheel(over, 5.0f);
    wheel.Deliver(*scene);
    EXPECT_NEAR(ScreenRectOf(content).yMax(), top, 0.5f) << "back at its top, and no further";
}

// The challenge list shows how much of it is in view and where, and a completed level shows its
// full marks, three stars, where another level shows its score.
TEST_F(MenuDrawTest, TheChallengeListHasAScrollIndicatorAndCompletedLevelsShowStars) {
    OpenMenu(3);
    game->challengeLevels[0] = 100;
    game->challengeLevels[1] = 57;
    Tap("challengeButton");
    Run(0.5f);
    const Rect track = ScreenRectOf(Find("challengeScrollTrack"));
    const Rect list = ScreenRectOf(Find("challengeScroll"));
    EXPECT_GE(track.xMin(), list.xMax()) << "beside the list";
    auto handle = [&] { return ScreenRectOf(Find("challengeScrollHandle")); };
    const Rect atTop = handle();
    EXPECT_NEAR(atTop.yMax(), track.yMax(), 1.0f) << "at the top of its track";
    const float share = list.height / ScreenRectOf(Find("buttonHolder")).height;
    EXPECT_NEAR(atTop.height / track.height, share, 0.01f) << "as long as the share in view";
    EXPECT_LT(share, 0.5f);

    FingerInput wheel;
    wheel.Wheel(list.center(), -50.0f);  // to the end
    wheel.Deliver(*scene);
    Run(0.1f);
    EXPECT_NEAR(handle().yMin(), track.yMin(), 1.0f) << "at the bottom of its track";
    EXPECT_NEAR(handle().height, atTop.height, 1.0f);
    wheel.Wheel(list.center(), 50.0f);
    wheel.Deliver(*scene);
    Run(0.1f);
    const PixelImage image = Draw("stars");

    // Level 0 completed: no score text, three orange-gold stars in its place; level 1 its score.
    SceneObject* done = Find("buttonHolder")->GetChild(0);
    SceneObject* scored = Find("buttonHolder")->GetChild(1);
    auto text = [](SceneObject* button) { return button->FindChild("progressText")->GetComponent<Text>(); };
    EXPECT_FALSE(text(done)->isActiveAndEnabled());
    EXPECT_TRUE(text(scored)->isActiveAndEnabled());
    EXPECT_EQ(text(scored)->text, "57%");
    const Rect stars = ScreenRectOf(done->FindChild("completedImage"));
    const PixelBox box = PixelBox::Of(stars);
    int gold = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const Color c = At(image, x, y);
            gold += c.r > 0.8f && c.g > 0.5f && c.g < 0.75f && c.b < 0.3f;
        }
    EXPECT_GT(gold, (box.x1 - box.x0) * (box.y1 - box.y0) / 5) << "the stars are drawn";
}

TEST_F(MenuDrawTest, TheMenuShowsNoToolsAtLaunchAndAfterEveryKindOfLevel) {
    OpenMenu(0);
    ExpectBareMenu("launch");

    // A customer level has the unpick tool.
    Tap("startButton");
    Run(3.0f);
    EXPECT_TRUE(Shown(ui->undoButton)) << "customer level";
    KnitWholeCustomer();
    Tap("claimButton");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui->endClientPanel) && ui->canContinueBox; }, 10.0f));
    Run(0.6f);
    Tap("continueButton");
    ExpectBareMenu("after a customer");

    // A bonus level comes after every other customer; this menu is made one of those.
    game->isBonusLevel = true;
    game->currentBonusLevel = 0;
    Tap("startButton");
    Run(1.0f);
    EXPECT_FALSE(Shown(ui->undoButton)) << "bonus level";
    EXPECT_TRUE(Shown(ui->bonusStuff)) << "the bonus level's coins lie on the table";
    Draw("bonus level");
    FinishSingleItemLevel();
    ExpectBareMenu("after a bonus level");

    game->challengeLevels[0] = 0;
    BusSystem::CallClickChallengeButton(0);
    Run(1.0f);
    EXPECT_FALSE(Shown(ui->undoButton)) << "challenge level";
    FinishSingleItemLevel();
    if (SceneObject* close = Find("challengeCloseButton"); Shown(close)) Tap("challengeCloseButton");
    ExpectBareMenu("after a challenge level");
}

}  // namespace
