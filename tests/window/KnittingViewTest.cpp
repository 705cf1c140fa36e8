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
