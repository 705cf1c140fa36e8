// The item being knitted is wholly on screen and clear of every piece of the HUD, for every item of
// every level, once the board has zoomed onto it.
#include <cstdio>

#include "board/BallBehaviour.h"
#include "engine/ui/Text.h"
#include "ports/AdNetworkPort.h"
#include "ui/ItemRequest.h"
#include "window/ScreenFixture.h"

namespace {

using screentest::Overlap;

class KnittingViewTest : public screentest::ScreenFixture {
  protected:
    /// Screen boxes of what the HUD shows while knitting, by name.
    std::vector<std::pair<std::string, Rect>> HudBoxes() const {
        std::vector<std::pair<std::string, Rect>> boxes;
        auto add = [&](SceneObject* object) {
            if (Shown(object)) boxes.emplace_back(object->name, ScreenRectOf(object));
        };
        for (const char* name :
             {"pBHolder", "restartButton", "settingsButton", "shopButton", "topBarCoinsHolder", "undoButton",
              "coinBonusObject", "autoBonusObject", "tutorialHand"})
            add(Find(name));
        for (ItemRequest* icon : ui->reqList) add(icon->sceneObject());
        // The yarn balls, as drawn.
        for (BallBehaviour* ball : game->currentPattern->balls) {
            if (!Shown(ball->sceneObject())) continue;
            const Rect box = ItemBox(ball->transform());
            boxes.emplace_back(ball->sceneObject()->name, box);
        }
        boxes.emplace_back("banner", Rect{0.0f, 0.0f, 1080.0f, 150.0f});
        return boxes;
    }
};

TEST_F(KnittingViewTest, EveryItemIsWhollyInSightAndClearOfTheHud) {
    OpenMenu(0);
    int bad = 0;
    for (int level = 0; level < static_cast<int>(PatternManager::clientWishList.size()); ++level) {
        const int items = static_cast<int>(PatternManager::clientWishList[static_cast<size_t>(level)].size());
        for (int slot = 0; slot < items; ++slot) {
            game->currentLevel = level;
            game->currentClientItem = slot;
            ui->StartLevel();
            for (int i = 0; i < slot; ++i) ui->reqList[static_cast<size_t>(i)]->Finish();
            Run(2.7f);  // the zoom onto the item
            const Rect item = ItemBox(game->currentPattern->thisT);
            const int item_index =
                PatternManager::clientWishList[static_cast<size_t>(level)][static_cast<size_t>(slot)];
            const Rect screen{0.0f, 0.0f, 1080.0f, 1920.0f};
            std::string problems;
            if (item.xMin() < 0 || item.xMax() > 1080 || item.yMin() < 0 || item.yMax() > 1920)
                problems += " off-screen";
            for (const auto& [name, box] : HudBoxes())
                if (Overlap(item, box)) problems += " " + name;
            if (item_index == 12 || item_index == 3 || item_index == 15 || item_index == 1)
                Draw("item" + std::to_string(item_index));
            if (!problems.empty()) {
                ++bad;
                std::printf("level %d slot %d item %d box x %.0f..%.0f y %.0f..%.0f:%s\n", level, slot,
                            item_index, item.xMin(), item.xMax(), item.yMin(), item.yMax(), problems.c_str());
            }
            EXPECT_TRUE(problems.empty()) << "level " << level << " item " << item_index << ":" << problems;
        }
    }
    std::printf("%d items with problems\n", bad);
}

}  // namespace

namespace {

// What the HUD says: the streak bar is labelled, the two power-up badges never lie on each other or
// on the item, and a failed item's TRY AGAIN says what passes.
TEST_F(KnittingViewTest, TheHudSaysWhatEachBarMeansAndWhatPasses) {
    StartLevel(1);  // item 3: two yarns
    SceneObject* label = Find("streakLabel");
    ASSERT_TRUE(Shown(label));
    EXPECT_EQ(label->GetComponent<Text>()->text, "STREAK");
    ui->coinBonusObject->SetActive(true);
    ui->autoBonusObject->SetActive(true);
    const Rect rush = ScreenRectOf(ui->coinBonusObject), autoKnit = ScreenRectOf(ui->autoBonusObject);
    const Rect item = ItemBox(game->currentPattern->thisT);
    EXPECT_FALSE(Overlap(rush, autoKnit)) << "the badges lie on each other";
    EXPECT_FALSE(Overlap(rush, item));
    EXPECT_FALSE(Overlap(autoKnit, item));
    EXPECT_FALSE(Overlap(rush, ScreenRectOf(ui->pBHolder)));
    Draw("badges");
    ui->coinBonusObject->SetActive(false);
    ui->autoBonusObject->SetActive(false);

    KnitCurrentItem(false);  // every stitch in the wrong yarn
    ASSERT_TRUE(RunUntil([&] { return Shown(ui->restartForceButton); }, 5.0f));
    Run(1.6f);
    SceneObject* need = Find("restartForceNeedLabel");
    ASSERT_TRUE(Shown(need));
    EXPECT_EQ(need->GetComponent<Text>()->text, "60% Match needed");
    EXPECT_FALSE(Overlap(ScreenRectOf(ui->restartForceButton), item)) << "TRY AGAIN hides the item";
    EXPECT_FALSE(Overlap(ScreenRectOf(ui->resultHolder()), item)) << "the result hides the item";
    Draw("failed");
}

}  // namespace
