// Every panel's card is wholly in sight at every phone's and tablet's shape: inside the safe part of
// the screen and clear of the banner, with the buttons on it where a finger can reach them. A
// tablet's shorter screen does not hold the tallest cards as laid out; they are shrunk to fit.
// The end-of-item card leaves the item's result in sight above it.
#include "engine/ui/FitInScreen.h"
#include "meta/ChallengeManager.h"
#include "ports/AdOverlay.h"
#include "window/ScreenFixture.h"

namespace {

using screentest::Overlap;

class PanelsFitDrawTest : public screentest::ScreenFixture,
                          public ::testing::WithParamInterface<screentest::Shape> {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        if (IsSkipped()) return;
        UseShape(GetParam());
    }
    /// The part of the screen a card may take: the safe part, above the banner.
    Rect Room() const {
        float bottom = Screen::safeBottom();
        if (const LocalAdNetwork* ads = AdOverlay::Network(); ads && ads->banner().visible)
            bottom = AdOverlay::Banner(ads->banner()).yMax();
        return Rect{0.0f, bottom, Screen::width(), Screen::height() - Screen::safeTop() - bottom};
    }
    /// Checks that the card and the named pieces on it lie wholly in the room.
    void ExpectInSight(const std::string& card, std::initializer_list<const char*> pieces) {
        ASSERT_TRUE(Shown(Find(card))) << card;
        const Rect room = Room();
        auto inside = [&](const Rect& r) {
            return r.xMin() >= room.xMin() - 0.5f && r.xMax() <= room.xMax() + 0.5f &&
                   r.yMin() >= room.yMin() - 0.5f && r.yMax() <= room.yMax() + 0.5f;
        };
        const Rect c = ScreenRectOf(Find(card));
        EXPECT_TRUE(inside(c)) << card << " y " << c.yMin() << ".." << c.yMax() << " in " << room.yMin()
                               << ".." << room.yMax();
        for (const char* piece : pieces) {
            SceneObject* object = Find(piece);
            ASSERT_TRUE(Shown(object)) << piece;
            EXPECT_TRUE(inside(ScreenRectOf(object))) << piece << " on " << card << " is out of sight";
        }
        // Shrunk only as far as it must be: not below 0.6 of its laid-out size.
        EXPECT_GE(Find(card)->GetComponent<FitInScreen>()->fittedScale(), 0.6f) << card;
    }
};

TEST_P(PanelsFitDrawTest, EveryCardAndItsButtonsAreInSight) {
    ASSERT_TRUE(AdOverlay::Network() && AdOverlay::Network()->banner().visible) << "the banner is shown";
    OpenMenu(0);
    Tap("shopButton");
    Run(0.5f);
    ExpectInSight("shopPanel", {"shopCloseButton", "shopTab0", "shopTab2", "shopUnlockButton",
                                "shopRewardedButton", "shopCell0", "shopCell5"});
    Draw("shop");
    Tap("shopCloseButton");
    Run(0.5f);

    Tap("settingsButton");
    Run(0.5f);
    ExpectInSight("settingsCard", {"settingsCloseButton", "soundToggle", "colorAssistToggle"});
    Draw("settings");
    Tap("settingsCloseButton");
    Run(0.5f);

    Tap("challengeButton");
    Run(0.5f);
    ExpectInSight("challengePanel", {"challengeCloseButton", "challengeRewardedButton"});
    EXPECT_FALSE(
        Overlap(ScreenRectOf(Find("challengePanel")), ScreenRectOf(ui->topBarCoinsHolder->sceneObject())))
        << "the coin counter stays in sight";
    Draw("challenges");
    Tap("challengeCloseButton");
    Run(0.5f);

    // The end of a knitted item: the result stays in sight above the panel; then the gift box.
    Tap("startButton");
    Run(3.0f);
    game->currentAnalyticsLevel = 4;  // this item fills the gift box
    KnitCurrentItem();
    ASSERT_TRUE(RunUntil([&] { return Shown(ui->endClientPanel); }, 10.0f));
    ExpectInSight("endCard", {"continueButton", "endItemText", "boxProgressText"});
    EXPECT_TRUE(Shown(ui->resultHolder()));
    EXPECT_FALSE(Overlap(ScreenRectOf(Find("endCard")), ScreenRectOf(ui->resultHolder())))
        << "the item's result is under the panel";
    Draw("end of item");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui->boxPanel); }, 5.0f));
    ExpectInSight("boxCard", {"boxTitle", "requestBoxGiftButton", "loseItButton"});
    Draw("gift");
}

TEST_P(PanelsFitDrawTest, TheBonusEndAndTheNewChallengeNoticeAreInSight) {
    OpenMenu(0);
    game->isBonusLevel = true;
    game->currentBonusLevel = 0;
    Tap("startButton");
    Run(1.0f);
    KnitCurrentItem();
    ASSERT_TRUE(RunUntil([&] { return Shown(ui->bonusEndPanel); }, 10.0f));
    ExpectInSight("bonusEndCard", {"bonusContinueButton"});
    Draw("bonus end");
    Run(0.6f);
    Tap("bonusContinueButton");
    ASSERT_TRUE(RunUntil([&] { return Shown(Find("startButton")); }, 30.0f));

    game->challengeLevels[0] = 0;
    ui->challengeManager->newChallengeHolder->SetActive(true);
    Run(0.5f);
    ExpectInSight("newChallengeCard", {"newPanelCloseButton"});
    Draw("notice");
}

INSTANTIATE_TEST_SUITE_P(Aspects, PanelsFitDrawTest, ::testing::ValuesIn(screentest::kPhoneShapes),
                         screentest::ShapeName);

}  // namespace
