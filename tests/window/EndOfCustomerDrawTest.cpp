// The end of a customer as it is drawn: the finished items stay in sight on the end-of-customer
// screen, and the item's result does not cover the item just knitted.
#include <cstdio>

#include "engine/ui/Text.h"
#include "window/ScreenFixture.h"

namespace {

using screentest::Overlap;

class EndOfCustomerDrawTest : public screentest::ScreenFixture {
  protected:
    void CheckEveryLevelsItems();
    /// Opens the end-of-customer screen of `level` straight after the zoom onto its first item.
    void Inspect(int level) {
        game->currentLevel = level;
        game->currentClientItem = 0;
        ui->StartLevel();
        Run(2.7f);  // zoomed onto the first item
        game->endGameWinContainer->SetActive(true);
        BusSystem::CallClientInspectionStart();
        Run(1.7f);  // the customer may skip; the board has zoomed out
        ASSERT_TRUE(Shown(ui->skipUI));
    }
    /// Checks that every laid-out item is on the screen and under nothing of the end screen.
    void CheckLaidOutItems(const std::string& where) {
        const std::vector<SceneObject*> covers = {Find("skipPanel"),
                                                  ui->coinText->sceneObject()->parent(),
                                                  ui->rewardedCoinText->sceneObject()->parent(),
                                                  ui->topBarCoinsHolder->sceneObject(),
                                                  Find("settingsButton"),
                                                  Find("shopButton"),
                                                  game->endGameWinContainer};
        Pattern* board = game->currentPattern;
        for (size_t i = 0; i < board->oldPatterns.size(); ++i) {
            const Rect item = ItemBox(board->oldPatterns[i]);
            const std::string what = where + " item " + std::to_string(i);
            EXPECT_TRUE(item.xMin() >= 0.0f && item.xMax() <= Screen::width() &&
                        item.yMin() >= Screen::safeBottom() + 150.0f &&
                        item.yMax() <= Screen::height() - Screen::safeTop())
                << what << " is off the screen or under the banner";
            for (SceneObject* cover : covers) {
                if (Shown(cover))
                    EXPECT_FALSE(Overlap(item, ScreenRectOf(cover))) << what << " is under " << cover->name;
            }
        }
    }
};

TEST_F(EndOfCustomerDrawTest, TheFinishedItemsStayInSight) {
    StartLevel(0);
    KnitWholeCustomer();
    Run(1.5f);  // the items are laid out
    Draw("skip");
    ASSERT_NE(game->endGameWinContainer, nullptr) << "the scene sets the win decoration";
    ASSERT_NE(game->endGameLoseContainer, nullptr);
    EXPECT_TRUE(Shown(game->endGameWinContainer)) << "the whole wish list is knitted";
    EXPECT_FALSE(Shown(game->endGameLoseContainer));
    EXPECT_FALSE(Overlap(ScreenRectOf(game->endGameWinContainer),
                         ScreenRectOf(ui->finalTotalPercentage->sceneObject())))
        << "the ribbon leaves the average readable";
    Pattern* board = game->currentPattern;
    ASSERT_EQ(board->oldPatterns.size(), 3u);
    const Rect screen{0.0f, 0.0f, 1080.0f, 1920.0f};
    std::vector<SceneObject*> covers = {Find("skipPanel"),
                                        Find("coinHolderIcon"),
                                        ui->coinText->sceneObject()->parent(),
                                        ui->rewardedCoinText->sceneObject()->parent(),
                                        ui->topBarCoinsHolder->sceneObject(),
                                        Find("settingsButton"),
                                        Find("shopButton")};
    if (game->endGameWinContainer) covers.push_back(game->endGameWinContainer);
    for (size_t i = 0; i < board->oldPatterns.size(); ++i) {
        const Rect item = ItemBox(board->oldPatterns[i]);
        EXPECT_GE(item.xMin(), screen.xMin()) << "item " << i;
        EXPECT_LE(item.xMax(), screen.xMax()) << "item " << i;
        for (SceneObject* cover : covers) {
            if (!Shown(cover)) continue;
            EXPECT_FALSE(Overlap(item, ScreenRectOf(cover))) << "item " << i << " is under " << cover->name;
        }
    }

    // Claimed: the coins fly, the end-of-item panel follows, the customer leaves and the next one
    // tells the request; that menu shows no ribbon.
    Tap("claimButton");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui->endClientPanel) && ui->canContinueBox; }, 10.0f));
    Run(0.6f);
    Draw("unlocked");
    Tap("continueButton");
    ASSERT_TRUE(RunUntil([&] { return Shown(Find("startButton")); }, 30.0f)) << "the next menu";
    EXPECT_FALSE(Shown(game->endGameWinContainer));
}

}  // namespace
namespace {

// Every level's laid-out items, on the end-of-customer screen: on the screen and under nothing, on
// the reference screen and on every phone's shape.
TEST_F(EndOfCustomerDrawTest, EveryLevelsItemsStayInSight) {
    CheckEveryLevelsItems();
}

class EndOfCustomerShapeTest : public EndOfCustomerDrawTest,
                               public ::testing::WithParamInterface<screentest::Shape> {};

TEST_P(EndOfCustomerShapeTest, EveryLevelsItemsStayInSight) {
    UseShape(GetParam());
    CheckEveryLevelsItems();
}

// The window changes shape on the end-of-customer screen: the laid-out items are fitted to it on
// the next frame.
TEST_P(EndOfCustomerShapeTest, AfterAResizeTheLaidOutItemsAreFittedAgainAtOnce) {
    const bool tall = GetParam().height > screentest::kHeight;
    UseShape(screentest::ShapeNamed(tall ? "4x3" : "21x9"));
    OpenMenu(5);
    Inspect(5);
    ASSERT_FALSE(HasFatalFailure());
    UseShape(GetParam());
    Frame(*scene, kFrameStep);
    Draw("resized");
    CheckLaidOutItems("after the resize");
}

INSTANTIATE_TEST_SUITE_P(Aspects, EndOfCustomerShapeTest, ::testing::ValuesIn(screentest::kPhoneShapes),
                         screentest::ShapeName);

void EndOfCustomerDrawTest::CheckEveryLevelsItems() {
    OpenMenu(0);
    for (int level = 0; level < static_cast<int>(PatternManager::clientWishList.size()); ++level) {
        Inspect(level);
        if (HasFatalFailure()) return;
        CheckLaidOutItems("level " + std::to_string(level));
        if (level == 5) Draw("level5");
        ui->skipUI->SetActive(false);
        game->nodeGOPrefabObjectPool->DisposeAll();
    }
}

}  // namespace
