// The wallet, the skin inventory and the shop screen: prices, unlocks, selection, gifts, the
// rewarded unlock, and the stored inventory with its restore from odd lists.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "TempPrefs.h"
#include "board/NodeGO.h"
#include "core/BusSystem.h"
#include "core/IntList.h"
#include "engine/Log.h"
#include "engine/MeshRenderer.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIRect.h"
#include "flow/GameManager.h"
#include "meta/ShopItemPrefab.h"
#include "meta/ShopManager.h"
#include "ports/FrameLoop.h"
#include "scene/GameScene.h"
#include "support/BusRecorder.h"

namespace {

using knit_test::BusRecorder;
using Flags = std::vector<int>;

// The three "selection changed" events, and the purchases the shop announces (what the ledger
// writes down).
const std::set<std::string> kSelectionEvents = {"OnNeedlesMaterialUpdated", "OnPatternMaterialUpdated",
                                                "OnTableMaterialUpdated"};
// Tests use this name twice, to read the payloads of a paid unlock and to prove that a rewarded
// one raises nothing.
constexpr const char* kPurchase = "OnShopPurchase";

// Adds up the three category events, so a result of 0 rules out a selection in whichever category,
// and a rise of one means a single selection event was raised.
int Selections(const BusRecorder& events) {
    int n = 0;
    for (const std::string& name : kSelectionEvents) n += events.Count(name);
    return n;
}

// Hand-built shop with small, known lists. Tests that need stored values write them to Prefs()
// before calling Build(), because activation inside Build() is what makes the shop read them.
class ShopTest : public ::testing::Test {
  protected:
    // The three counts differ, so lists mixed up between categories would also differ in length.
    // With the first item of each owned, 4 + 3 + 2 = 9 items start locked.
    static constexpr int kNeedles = 5, kPatterns = 4, kBackgrounds = 3;

    // The fixed seed makes the random picks repeat from run to run. The scene must be current
    // before a test runs, since ShopManager::Instance() answers for the current scene.
    void SetUp() override {
        BusSystem::ClearAll();
        Random::InitState(7);
        scene.MakeCurrent();
    }
    // Runs before the fixture's members are destroyed, so the bus is cleared while the scene and
    // the shop still exist.
    void TearDown() override { BusSystem::ClearAll(); }

    // Builds a small shop under an inactive root and activates it (the shop loads when enabled).
    ShopManager* Build() {
        // The root is switched off before the component is added. Otherwise the shop would be
        // enabled with empty skin lists and null UI references, and would load its inventory
        // against them.
        game = scene.CreateObject("Game");
        game->SetActive(false);
        SceneObject* object = scene.CreateObject("ShopManager", game->transform());
        shop = object->AddComponent<ShopManager>();
        for (int i = 0; i < kNeedles; ++i) {
            shop->needleSkinsMaterials.push_back(MakeMaterial("needle", Color(1.0f)));
            shop->needleSkinsMesh.push_back(std::make_shared<Mesh>());
        }
        for (int i = 0; i < kPatterns; ++i) {
            shop->patternSkinsMaterials.push_back(MakeMaterial("stitch", Color(1.0f)));
            auto mesh = std::make_shared<Mesh>();
            // A mesh of its own for each pattern lets the stitch test tell by pointer which one
            // was taken.
            mesh->name = "stitch" + std::to_string(i);
            shop->patternSkinsMesh.push_back(mesh);
        }
        for (int i = 0; i < kBackgrounds; ++i) shop->bgSkinMaterial.push_back(std::make_shared<Texture>());

        UICanvas* canvas = UICanvas::Create(scene, "Canvas", game);
        UIRect* holder = UIRect::Create(scene, "shopHolder", canvas->sceneObject());
        shop->shopHolder = holder->sceneObject();
        UIRect* grid = UIRect::Create(scene, "grid", holder);
        shop->itemsGridLayout = grid->sceneObject()->AddComponent<GridLayout>();
        UIRect* unlock = UIRect::Create(scene, "shopUnlockButton", holder);
        shop->unlockButton = unlock->sceneObject();
        shop->unlockButtonText = UIRect::Create(scene, "price", unlock)->sceneObject()->AddComponent<Text>();
        shop->rewardedUnlockButton = UIRect::Create(scene, "shopRewardedButton", holder)->sceneObject();
        shop->coinsText = UIRect::Create(scene, "coinsText", holder)->sceneObject()->AddComponent<Text>();

        // The template cell sits under a parent that is itself inactive, so it stays hidden even
        // after the game root is activated at the end.
        SceneObject* templates = scene.CreateObject("Templates", game->transform());
        templates->SetActive(false);
        UIRect* cell = UIRect::Create(scene, "cell", templates);
        auto* prefab = cell->sceneObject()->AddComponent<ShopItemPrefab>();
        prefab->bgImage = cell->sceneObject()->AddComponent<Image>();
        prefab->itemImage = UIRect::Create(scene, "icon", cell)->sceneObject()->AddComponent<Image>();
        prefab->lockedSprite = locked;
        prefab->unlockedSprite = unlocked;
        prefab->selectedSprite = selected;
        for (int i = 0; i < kNeedles; ++i) prefab->needleSprites.push_back(std::make_shared<Texture>());
        for (int i = 0; i < kPatterns; ++i) prefab->patternSprites.push_back(std::make_shared<Texture>());
        // Background icons are the skin textures themselves, whereas needles and patterns get
        // separate sprites.
        prefab->bgSprites = shop->bgSkinMaterial;
        // The call is bound to the template's own component. The cell tests click cells in the
        // grid and expect the clicked cell's item to be selected, so the binding has to follow
        // each cell made from the template.
        cell->sceneObject()->AddComponent<Button>()->onClick.AddCall(prefab, &ShopItemPrefab::SelectItem);
        shop->shopItemPrefab = prefab;

        // Everything above must be filled in by now: this activation enables the shop, which loads
        // the stored inventory and sizes its lists by the skins.
        game->SetActive(true);
        return shop;
    }

    // Collects the cells under the grid. Its size is compared with the item count of the open tab,
    // so cells that the tab doesn't need must not appear here although the pool keeps them.
    std::vector<ShopItemPrefab*> ShownCells() const {
        std::vector<ShopItemPrefab*> out;
        shop->itemsGridLayout->sceneObject()->GetComponentsInChildren<ShopItemPrefab>(out);
        return out;
    }
    // Reads a stored list back as numbers. An entry that has to be filled in becomes -99, which is
    // neither 0 nor 1, so it can't pass for a locked or owned flag in a comparison.
    Flags Stored(const char* key) const {
        return FillMissing(ParseIntList(Prefs().GetString(key), 100), -99);
    }

    // Declared before the scene, so it is built first and destroyed last: the preferences outlive
    // the scene and its shop.
    TempPrefs prefs;
    Scene scene;
    SceneObject* game = nullptr;
    ShopManager* shop = nullptr;
    TexturePtr locked = std::make_shared<Texture>(), unlocked = std::make_shared<Texture>(),
               selected = std::make_shared<Texture>();
};

// No key is stored beforehand, so this covers the defaults: an empty wallet, one owned item per
// category, and a hidden screen on tab 0.
TEST_F(ShopTest, FirstRunOwnsTheFirstItemOfEachCategoryAndStoresThatForm) {
    Build();
    EXPECT_EQ(shop->coins, 0);
    EXPECT_EQ(shop->unlockedNeedles, (Flags{1, 0, 0, 0, 0}));
    EXPECT_EQ(shop->unlockedPatterns, (Flags{1, 0, 0, 0}));
    EXPECT_EQ(shop->unlockedBackgrounds, (Flags{1, 0, 0}));
    EXPECT_EQ(shop->selectedNeedle + shop->selectedPattern + shop->selectedBackground, 0);
    EXPECT_FALSE(shop->shopHolder->activeSelf());
    EXPECT_EQ(shop->currentGrid, 0);

    shop->SaveInventory();
    prefs.Reload();  // what is on disk
    EXPECT_EQ(Prefs().GetString("NeedlesInventory"), "1,0,0,0,0");
    EXPECT_EQ(Prefs().GetString("PatternsInventory"), "1,0,0,0");
    EXPECT_EQ(Prefs().GetString("BackgroundInventory"), "1,0,0");
    for (const char* key : {"Coins", "SelectedNeedle", "SelectedPattern", "SelectedBackground"}) {
        EXPECT_TRUE(Prefs().HasKey(key)) << key;
        // The default of -1 keeps a stored 0 apart from a value that was not there.
        EXPECT_EQ(Prefs().GetInt(key, -1), 0) << key;
    }
}

// The cases sit on both sides of the price. In category 0, 1000 coins buy and leave 0, while 999
// buy nothing; 1500 leave 500. Category 2 costs 2000, so 1999 is one short.
TEST_F(ShopTest, UnlockChargesTheCategoryPriceAndNeedsEnoughCoins) {
    struct Case {
        int category;
        int coins;
        bool buys;
        int left;
    };
    const Case cases[] = {
        {0, 1000, true, 0}, {0, 999, false, 999},   {0, 1500, true, 500},
        {1, 1000, true, 0}, {2, 1999, false, 1999}, {2, 2000, true, 0},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.category << " coins " << c.coins);
        // Fresh inventory for every case.
        Prefs().DeleteAll();
        // Switching the shop off and on makes it load again, and with the store just emptied it
        // returns to the first-run inventory.
        shop->sceneObject()->SetActive(false);
        shop->sceneObject()->SetActive(true);
        // Set after the reload, which would otherwise replace the amount with the stored wallet.
        shop->coins = c.coins;
        shop->OpenShop();
        shop->ChangeShopTab(c.category);
        EXPECT_EQ(shop->unlockButtonText->text, c.category == 2 ? "2000" : "1000");
        // Created after opening and changing tab, so that what it records comes from the unlock
        // alone.
        BusRecorder events{
            {"OnNeedlesMaterialUpdated", "OnPatternMaterialUpdated", "OnTableMaterialUpdated", kPurchase}};
        shop->UnlockItem(false);
        EXPECT_EQ(shop->coins, c.left);
        const std::vector<nlohmann::json> purchases = events.Payloads<nlohmann::json>(kPurchase);
        // An assertion that stops the test, because the next block reads element 0 of this list.
        ASSERT_EQ(purchases.size(), c.buys ? 1u : 0u);
        if (c.buys) {
            const int item = purchases[0]["item"];
            EXPECT_EQ(purchases[0]["category"], c.category);
            // The announced coins are the amount paid, not the balance: 1500 before and 500 after
            // must give 1000.
            EXPECT_EQ(purchases[0]["coins"], c.coins - c.left);
            EXPECT_TRUE(shop->IsUnlocked(c.category, item)) << item;
            EXPECT_NE(item, 0) << "the first item is owned from the start";
        }
        // A purchase makes the count 2, the free first item plus the new one. A refused purchase
        // leaves it at 1.
        EXPECT_EQ(shop->UnlockedCount(c.category), c.buys ? 2 : 1);
        EXPECT_EQ(shop->Selected(c.category), 0) << "a bought item is not selected";
        EXPECT_EQ(Selections(events), 0);
        EXPECT_EQ(shop->coinsText->text, std::to_string(c.left));
        // Stored only when something was bought.
        EXPECT_EQ(Prefs().HasKey("Coins"), c.buys);
        if (c.buys) {
            EXPECT_EQ(Prefs().GetInt("Coins"), c.left);
        }
    }
}

TEST_F(ShopTest, BuyingEveryItemHidesTheUnlockControlsAndChargesNothingMore) {
    Build();
    // Four needles are locked at 1000 each, so 4000 coins pay for exactly the four unlocks and end
    // at 0.
    shop->coins = 4000;
    shop->OpenShop();
    EXPECT_TRUE(shop->unlockButton->activeSelf());
    for (int i = 0; i < kNeedles - 1; ++i) shop->UnlockItem(false);
    EXPECT_EQ(shop->unlockedNeedles, (Flags{1, 1, 1, 1, 1}));
    EXPECT_EQ(shop->coins, 0);
    EXPECT_FALSE(shop->unlockButton->activeSelf());
    EXPECT_FALSE(shop->rewardedUnlockButton->activeSelf());
    // Enough for five needles, so an unchanged wallet shows that there was nothing to sell and not
    // that the coins ran short.
    shop->coins = 5000;
    shop->UnlockItem(false);  // through a script: still nothing to buy
    EXPECT_EQ(shop->coins, 5000);
    // Another tab still has something to sell.
    shop->ChangeShopTab(1);
    EXPECT_TRUE(shop->unlockButton->activeSelf());
    EXPECT_EQ(shop->unlockButtonText->text, "1000");
}

TEST_F(ShopTest, CellsShowLockedUnlockedAndSelectedAndSelectOnlyUnlockedItems) {
    // Stored before Build() because the shop reads it on activation. It gives one selected, one
    // unlocked and three locked cells.
    Prefs().SetString("NeedlesInventory", "1,0,1,0,0");
    Build();
    shop->OpenShop();
    std::vector<ShopItemPrefab*> cells = ShownCells();
    // Stops the test on a wrong count, since the cells are indexed directly below.
    ASSERT_EQ(cells.size(), static_cast<size_t>(kNeedles));
    for (int i = 0; i < kNeedles; ++i) {
        EXPECT_EQ(cells[i]->index, i);
        EXPECT_EQ(cells[i]->sceneObject()->name, "shopCell" + std::to_string(i));
    }
    EXPECT_EQ(cells[0]->bgImage->sprite, selected);
    EXPECT_EQ(cells[2]->bgImage->sprite, unlocked);
    EXPECT_EQ(cells[2]->itemImage->sprite, shop->shopItemPrefab->needleSprites[2]);
    EXPECT_EQ(cells[1]->bgImage->sprite, locked);
    // A locked item shows its own icon, dimmed.
    EXPECT_EQ(cells[1]->itemImage->sprite, shop->shopItemPrefab->needleSprites[1]);
    EXPECT_TRUE(cells[1]->itemImage->enabled());
    EXPECT_LT(cells[1]->itemImage->color.a, cells[2]->itemImage->color.a);
    EXPECT_LT(cells[1]->itemImage->color.r, cells[2]->itemImage->color.r);

    // A locked cell: nothing changes, but the inventory is stored and every cell refreshed.
    BusRecorder events{kSelectionEvents};
    // Written straight to the field, which stores nothing by itself. Finding 77 in the preferences
    // afterwards proves that the click saved the inventory.
    shop->coins = 77;
    // Blanking the frame leaves a trace: it can only be the selected sprite again if the click on
    // cell 1 also redrew cell 0.
    cells[0]->bgImage->sprite = nullptr;
    cells[1]->sceneObject()->GetComponent<Button>()->Click();
    EXPECT_EQ(shop->selectedNeedle, 0);
    EXPECT_EQ(Selections(events), 0);
    EXPECT_EQ(Prefs().GetInt("Coins"), 77);
    EXPECT_EQ(cells[0]->bgImage->sprite, selected);

    // An unlocked one: selected, its event raised, frames move.
    cells[2]->sceneObject()->GetComponent<Button>()->Click();
    EXPECT_EQ(shop->selectedNeedle, 2);
    EXPECT_EQ(events.Count("OnNeedlesMaterialUpdated"), 1);
    EXPECT_EQ(Prefs().GetInt("SelectedNeedle"), 2);
    EXPECT_EQ(cells[2]->bgImage->sprite, selected);
    // The old selection must lose its frame but stay owned, so it shows the unlocked sprite and
    // not the locked one.
    EXPECT_EQ(cells[0]->bgImage->sprite, unlocked);
}

TEST_F(ShopTest, TabsReuseTheNineCellsAndTheSameTabDoesNotRebuild) {
    Build();
    shop->OpenShop();
    EXPECT_TRUE(GameManager::Instance()->isPaused);
    // Taken after the first opening as the baseline. The tab changes below must leave the pool at
    // this size, which shows that cells are reused and not created again.
    const size_t made = shop->shopItemPrefabObjectPool->GetObjects(false).size();
    EXPECT_EQ(made, 9u);
    // Each round ends on tab 0, which leaves it open for the check below that asking for the same
    // tab again redraws nothing.
    for (int round = 0; round < 3; ++round)
        for (int tab : {1, 2, 0}) {
            shop->ChangeShopTab(tab);
            EXPECT_EQ(ShownCells().size(), static_cast<size_t>(shop->ItemCount(tab)));
        }
    EXPECT_EQ(shop->shopItemPrefabObjectPool->GetObjects(false).size(), made);

    std::vector<ShopItemPrefab*> cells = ShownCells();
    cells[0]->bgImage->sprite = nullptr;  // a rebuild would redraw it
    shop->ChangeShopTab(0);
    EXPECT_EQ(cells[0]->bgImage->sprite, nullptr);

    shop->CloseShop();
    EXPECT_FALSE(shop->shopHolder->activeSelf());
    EXPECT_FALSE(GameManager::Instance()->isPaused);
}

TEST_F(ShopTest, OpeningShowsTheCurrentBalance) {
    Build();
    // Coins are added while the screen is still closed, so the balance of 100 + 10 = 110 has to
    // reach the text when the shop opens.
    shop->AddCoins(100);
    shop->AddCoins(10);
    EXPECT_EQ(Prefs().GetInt("Coins"), 110);  // every landing is stored
    shop->OpenShop();
    EXPECT_EQ(shop->coinsText->text, "110");
}

TEST_F(ShopTest, TheWalletSaturatesInsteadOfWrapping) {
    Build();
    // Only 47 below the largest 32-bit int. Adding 100 would give 2147483700, which doesn't fit,
    // and signed overflow is undefined in C++, so the sum must stop at 2147483647.
    shop->coins = 2147483600;
    shop->AddCoins(100);
    EXPECT_EQ(shop->coins, 2147483647);
}

// The game never spends below zero; a negative stored wallet (or one stored as a string of digits)
// is read with a warning, and a negative one starts from 0.
TEST_F(ShopTest, AStoredWalletIsReadWithAWarningWhenItIsOdd) {
    struct Case {
        const char* stored;
        int coins;
    };
    // The cases are a negative number, the same number as a JSON string, and a valid amount as a
    // string. The last keeps its value of 250 but still has to warn.
    for (const Case& c : {Case{"-5", 0}, Case{"\"-5\"", 0}, Case{"\"250\"", 250}}) {
        SCOPED_TRACE(c.stored);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Reload() reads it.
        std::ofstream(prefs.File()) << "{\"Coins\": " << c.stored << "}";
        prefs.Reload();
        // Must exist before Build(), because the warning is logged while the shop loads.
        LogCapture log;
        Build();
        EXPECT_EQ(shop->coins, c.coins);
        EXPECT_TRUE(log.Contains("Coins")) << "a warning names the wallet";
        // The next round builds another root in the same scene and overwrites the fixture's
        // pointers, so the old shop is disabled first and the store emptied.
        game->SetActive(false);
        Prefs().DeleteAll();
    }
}

TEST_F(ShopTest, GiftsUnlockAndSelectEveryLockedItemThenNothing) {
    Build();
    BusRecorder events{kSelectionEvents};
    std::set<std::pair<std::string, Texture*>> seen;
    // 4 + 3 + 2 = 9 gifts empty the shop. This local hides the fixture's texture of the same name
    // within the test.
    const int locked = (kNeedles - 1) + (kPatterns - 1) + (kBackgrounds - 1);
    for (int i = 0; i < locked; ++i) {
        auto [name, icon] = shop->GetRandomLockedReward();
        ASSERT_TRUE(name == "Needles" || name == "Pattern" || name == "Background") << name;
        ASSERT_NE(icon, nullptr);
        seen.insert({name, icon.get()});
        const int category = name == "Needles" ? 0 : name == "Pattern" ? 1 : 2;
        // A gift returns only a category name and an icon, so the item is found through the
        // selection, which the gift moves to the item it gave.
        const int item = shop->Selected(category);
        EXPECT_EQ(shop->shopItemPrefab->Icon(category, item), icon) << "the icon of the selected item";
        EXPECT_NE(item, 0);
        // One more event per gift: each must raise a single selection event, whichever category it
        // falls in.
        EXPECT_EQ(Selections(events), i + 1);
    }
    // Repeated pairs collapse in the set, so a size of 9 after nine gifts means that no item was
    // given twice.
    EXPECT_EQ(seen.size(), static_cast<size_t>(locked)) << "each locked item came out once";
    EXPECT_EQ(Stored("NeedlesInventory"), (Flags{1, 1, 1, 1, 1}));
    EXPECT_EQ(Stored("BackgroundInventory"), (Flags{1, 1, 1}));
    EXPECT_FALSE(shop->HasLockedItem());

    // Nothing left: nothing given, nothing changed, no event.
    const int before = Selections(events);
    const std::string stored = Prefs().GetString("PatternsInventory");
    auto [name, icon] = shop->GetRandomLockedReward();
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(icon, nullptr);
    EXPECT_EQ(Selections(events), before);
    EXPECT_EQ(Prefs().GetString("PatternsInventory"), stored);
}

TEST_F(ShopTest, EveryLockedItemCanComeOutOfAGift) {
    std::set<std::pair<int, int>> seen;
    Build();
    // Each run starts again from the first-run inventory and takes one gift. The seed is set once
    // in SetUp, outside the loop, so the picks can vary between runs. With even odds, 150 runs
    // miss a given one of the nine items about twice in a hundred million.
    for (int run = 0; run < 150; ++run) {
        Prefs().DeleteAll();
        shop->sceneObject()->SetActive(false);
        shop->sceneObject()->SetActive(true);
        auto [name, icon] = shop->GetRandomLockedReward();
        const int category = name == "Needles" ? 0 : name == "Pattern" ? 1 : 2;
        seen.insert({category, shop->Selected(category)});
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>((kNeedles - 1) + (kPatterns - 1) + (kBackgrounds - 1)));
}

TEST_F(ShopTest, RewardedUnlockIsFreeAndFollowsTheOpenTab) {
    Build();
    shop->OpenShop();
    shop->ChangeShopTab(2);
    // With an empty wallet a paid unlock would be refused, so the unlock below has to come from
    // the reward.
    shop->coins = 0;
    BusRecorder purchases{{kPurchase}};
    // The reward reaches the shop through the bus and names no item or tab, so the shop itself
    // picks from the tab that is open.
    BusSystem::CallRewardedUnlockShop();
    EXPECT_EQ(shop->UnlockedCount(2), 2);
    EXPECT_EQ(shop->coins, 0);
    EXPECT_TRUE(purchases.names.empty()) << "a video's unlock is no purchase";
    EXPECT_EQ(Stored("BackgroundInventory").size(), 3u);
    BusSystem::CallRewardedUnlockShop();
    EXPECT_EQ(shop->unlockedBackgrounds, (Flags{1, 1, 1}));
    EXPECT_FALSE(shop->rewardedUnlockButton->activeSelf());

    // The open tab is complete: the paid-out video unlocks an item of another category.
    BusSystem::CallRewardedUnlockShop();
    EXPECT_EQ(shop->UnlockedCount(0), 2);
    // A rewarded unlock adds the item but leaves the selection alone, unlike a gift, which also
    // selects it.
    EXPECT_EQ(shop->selectedNeedle, 0);

    // Once disabled the shop no longer hears the reward.
    shop->sceneObject()->SetActive(false);
    BusSystem::CallRewardedUnlockShop();
    // Enabling loads the stored inventory again, so the next check covers the saved state too. Two
    // needles and one pattern make 3; a reward heard while disabled would have raised this.
    shop->sceneObject()->SetActive(true);
    EXPECT_EQ(shop->UnlockedCount(0) + shop->UnlockedCount(1), 3);
}

TEST_F(ShopTest, RewardedUnlockWithEverythingOwnedChangesNothing) {
    Prefs().SetString("NeedlesInventory", "1,1,1,1,1");
    Prefs().SetString("PatternsInventory", "1,1,1,1");
    Prefs().SetString("BackgroundInventory", "1,1,1");
    Prefs().SetInt("Coins", 50);
    Build();
    // With no locked item in any category the reward has nothing to give, and the coins must not
    // change in its place.
    BusSystem::CallRewardedUnlockShop();
    EXPECT_EQ(shop->coins, 50);
    EXPECT_EQ(shop->unlockedNeedles, (Flags{1, 1, 1, 1, 1}));
}

TEST_F(ShopTest, RestoresShortLongAndMalformedLists) {
    struct Case {
        const char* stored;
        Flags loaded;
        bool warns;
    };
    const Case cases[] = {
        {"1,0,1", {1, 0, 1, 0, 0}, false},                // short: padded with locked items
        {"1,0,0,1,0,1,1", {1, 0, 0, 1, 0, 1, 1}, false},  // long: surplus kept
        {"1,x,1,,0", {1, 0, 1, 0, 0}, true},              // unreadable entries: locked
        {"1,2,-1,1,0", {1, 0, 0, 1, 0}, true},            // not a flag: locked
        {"0,1,0,0,0", {1, 1, 0, 0, 0}, true},             // the free first item is always owned
        {"", {1, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // A new scene for each case gives it a shop of its own, which goes away with the scene at
        // the end of the round.
        Scene fresh;
        fresh.MakeCurrent();
        Prefs().DeleteAll();
        Prefs().SetString("NeedlesInventory", c.stored);
        // Index 3 lies within the five needles but is locked in several cases, for example after
        // "1,0,1". It is still expected back as 3, so loading checks the range and not the
        // ownership.
        Prefs().SetInt("SelectedNeedle", 3);
        LogCapture log;
        SceneObject* object = fresh.CreateObject("ShopManager");
        object->SetActive(false);
        auto* manager = object->AddComponent<ShopManager>();
        // The resized lists hold null pointers. Loading needs just their length, which sets how
        // far a short list is padded: "1,0,1" becomes five flags.
        manager->needleSkinsMaterials.resize(kNeedles);
        manager->needleSkinsMesh.resize(kNeedles);
        object->SetActive(true);
        EXPECT_EQ(manager->unlockedNeedles, c.loaded);
        EXPECT_EQ(manager->selectedNeedle, 3);
        bool warned = false;
        // Looks for the key in the log text, so an unrelated warning, such as one about another
        // list, doesn't count.
        for (const auto& line : log.Lines())
            warned |= line.text.find("NeedlesInventory") != std::string::npos;
        EXPECT_EQ(warned, c.warns);
        manager->SaveInventory();
        EXPECT_EQ(Stored("NeedlesInventory"), c.loaded) << "written back in the stored form";
    }
    // The scenes made in the loop are gone by now, so the fixture's scene is made current again
    // before teardown.
    scene.MakeCurrent();
}

TEST_F(ShopTest, SurplusStoredEntriesAreNeverSold) {
    Prefs().SetString("BackgroundInventory", "1,1,1,0,0");  // two entries past the three skins
    // More than enough for the 2000 price, so the unchanged wallet shows that the two zeros past
    // the skins are not treated as locked items.
    Prefs().SetInt("Coins", 10000);
    Build();
    shop->OpenShop();
    shop->ChangeShopTab(2);
    EXPECT_FALSE(shop->unlockButton->activeSelf());
    shop->UnlockItem(false);
    EXPECT_EQ(shop->coins, 10000);
    EXPECT_EQ(shop->unlockedBackgrounds, (Flags{1, 1, 1, 0, 0}));
}

TEST_F(ShopTest, StoredSelectionOutsideTheSkinsFallsBackToTheFirst) {
    // One index past the end and one below zero, while the needle index 4 is the last valid one of
    // five and must be kept.
    Prefs().SetInt("SelectedPattern", 42);
    Prefs().SetInt("SelectedBackground", -1);
    Prefs().SetInt("SelectedNeedle", 4);
    LogCapture log;
    Build();
    EXPECT_EQ(shop->selectedPattern, 0);
    EXPECT_EQ(shop->selectedBackground, 0);
    EXPECT_EQ(shop->selectedNeedle, 4);
    EXPECT_TRUE(log.Contains("SelectedPattern"));
}

TEST_F(ShopTest, InstanceFindsAnInactiveShopOrMakesOne) {
    Build();
    game->SetActive(false);
    EXPECT_EQ(ShopManager::Instance(), shop);
    // This scene has no shop, so Instance() must create one here, and a second call must return
    // that same object instead of another.
    Scene other;
    other.MakeCurrent();
    ShopManager* made = ShopManager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->sceneObject()->name, "ShopManager");
    EXPECT_EQ(ShopManager::Instance(), made);
    // The other scene is destroyed when the test body ends, so the fixture's scene must be current
    // before that.
    scene.MakeCurrent();
}

TEST_F(ShopTest, StitchesTakeTheSelectedStitchMesh) {
    Build();
    shop->selectedPattern = 2;
    SceneObject* stitch = scene.CreateObject("NodeGO");
    // The renderer is added before NodeGO is initialised, because Init() is expected to put the
    // selected pattern's mesh on it.
    auto* renderer = stitch->AddComponent<MeshRenderer>();
    stitch->AddComponent<NodeGO>()->Init(Vector3(0.0f), Color(1.0f), 0, 0, 0, MakeMaterial("m", Color(1.0f)));
    EXPECT_EQ(renderer->mesh, shop->patternSkinsMesh[2]);
}

}  // namespace

namespace {

// The shop as the game scene builds it.
class ShopSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BusSystem::ClearAll();
        BuildGameScene(scene);
        // Must follow the scene build: without a shop in the scene, Instance() would create a bare
        // one with no skins or controls.
        shop = ShopManager::Instance();
    }
    void TearDown() override { BusSystem::ClearAll(); }
    // Gives null both when no object has the name and when it has no Button. It has to find
    // objects inside the closed shop as well.
    Button* ButtonNamed(const char* name) {
        SceneObject* o = scene.Find(name);
        return o ? o->GetComponent<Button>() : nullptr;
    }
    TempPrefs prefs;
    Scene scene;
    ShopManager* shop = nullptr;
};

TEST_F(ShopSceneTest, TheShopScreenWorksThroughItsNamedControls) {
    ASSERT_EQ(shop->sceneObject()->parent()->name, "Game");
    // Meshes, materials and icons are picked by the same item index, so their lists must be
    // equally long.
    EXPECT_EQ(shop->needleSkinsMesh.size(), shop->needleSkinsMaterials.size());
    EXPECT_EQ(shop->patternSkinsMesh.size(), shop->patternSkinsMaterials.size());
    EXPECT_EQ(shop->shopItemPrefab->needleSprites.size(), shop->needleSkinsMesh.size());
    EXPECT_EQ(shop->shopItemPrefab->bgSprites.size(), shop->bgSkinMaterial.size());
    for (const char* name : {"shopButton", "shopCloseButton", "shopTab0", "shopTab1", "shopTab2",
                             "shopUnlockButton", "shopRewardedButton", "shopCell0", "shopCell8"})
        EXPECT_NE(ButtonNamed(name), nullptr) << name;
    EXPECT_FALSE(shop->shopHolder->activeInHierarchy());

    ASSERT_TRUE(ButtonNamed("shopButton")->Click());
    EXPECT_TRUE(shop->shopHolder->activeInHierarchy());
    EXPECT_TRUE(GameManager::Instance()->isPaused);
    ASSERT_TRUE(ButtonNamed("shopTab2")->Click());
    EXPECT_EQ(shop->currentGrid, 2);
    const int backgrounds = static_cast<int>(shop->bgSkinMaterial.size());
    // All nine cells exist, but those with an index past the last background must be hidden on
    // this tab.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(scene.Find("shopCell" + std::to_string(i))->activeInHierarchy(), i < backgrounds) << i;
    EXPECT_EQ(shop->unlockButtonText->text, "2000");

    shop->coins = 2000;
    ASSERT_TRUE(ButtonNamed("shopUnlockButton")->Click());
    EXPECT_EQ(shop->coins, 0);
    // The unlock picks the item at random, so it is searched for. The search starts at 1 because
    // item 0 is owned from the start.
    int bought = -1;
    for (int i = 1; i < backgrounds; ++i)
        if (shop->unlockedBackgrounds[static_cast<size_t>(i)] == 1) bought = i;
    ASSERT_GT(bought, 0);
    BusRecorder events{kSelectionEvents};
    ASSERT_TRUE(ButtonNamed(("shopCell" + std::to_string(bought)).c_str())->Click());
    EXPECT_EQ(shop->selectedBackground, bought);
    EXPECT_EQ(events.Count("OnTableMaterialUpdated"), 1);

    // The cells are laid out in the grid, inside the screen, without overlapping.
    std::vector<Rect> rects;
    for (int i = 0; i < backgrounds; ++i)
        rects.push_back(scene.Find("shopCell" + std::to_string(i))->GetComponent<UIRect>()->screenRect());
    for (size_t i = 0; i < rects.size(); ++i) {
        EXPECT_GE(rects[i].x, 0.0f);
        EXPECT_LE(rects[i].xMax(), 1080.0f);
        // Compares each pair once, j below i. An intersection of zero width means that the two
        // cells don't overlap.
        for (size_t j = 0; j < i; ++j) EXPECT_EQ(rects[i].Intersect(rects[j]).width, 0.0f) << i << " " << j;
    }

    ASSERT_TRUE(ButtonNamed("shopCloseButton")->Click());
    EXPECT_FALSE(shop->shopHolder->activeInHierarchy());
    EXPECT_FALSE(GameManager::Instance()->isPaused);
    // Click() reports whether the press was taken, and it must be false here, with the cell's
    // parent closed, although the same kind of cell accepted a click earlier.
    EXPECT_FALSE(ButtonNamed("shopCell0")->Click()) << "a hidden cell does nothing";
}

}  // namespace

namespace {

// A price the wallet cannot pay shows the unlock control faded; a coin that makes it affordable,
// or a purchase that makes the next one too dear, changes the look at once.
TEST_F(ShopSceneTest, TheUnlockControlFadesWhileItsPriceIsOutOfReach) {
    // One coin short of the price of 1000, so the single coin added below is what makes it
    // affordable.
    shop->coins = 999;
    ASSERT_TRUE(ButtonNamed("shopButton")->Click());
    const Image* face = scene.Find("shopUnlockButton")->GetComponent<Image>();
    ASSERT_NE(face, nullptr);
    const float faded = face->color.a;
    shop->AddCoins(1);
    const float full = face->color.a;
    EXPECT_LT(faded, full * 0.6f) << "999 coins do not pay 1000";
    // Spends the 1000 coins and leaves 0, so the control must return to the same faded alpha
    // without the shop being reopened.
    ASSERT_TRUE(ButtonNamed("shopUnlockButton")->Click());
    EXPECT_EQ(shop->coins, 0);
    EXPECT_FLOAT_EQ(face->color.a, faded) << "the next needle costs 1000 again";
}

}  // namespace

namespace {

// Each cell's badge, over its icon: a padlock on a locked item, a tick on the selected one, none on
// the others. Table tiles are tinted as the table is, dimmed too when locked.
TEST_F(ShopSceneTest, CellsBadgeLockedAndSelectedItemsAndTintTableTiles) {
    // The flags are set on the live shop and not stored, so they hold as long as nothing makes it
    // load again. Items 0 and 1 are owned and the rest locked, giving one plain, one selected and
    // one locked tile.
    shop->unlockedBackgrounds.assign(shop->bgSkinMaterial.size(), 0);
    shop->unlockedBackgrounds[0] = shop->unlockedBackgrounds[1] = 1;
    shop->selectedBackground = 1;
    // Set before the tab is drawn. Red is well below full, so a tile left untinted would fail the
    // check on the red channel.
    shop->tableColor = Color32(121, 238, 255);
    ASSERT_TRUE(ButtonNamed("shopButton")->Click());
    ASSERT_TRUE(ButtonNamed("shopTab2")->Click());
    const ShopItemPrefab* prefab = shop->shopItemPrefab;
    struct Case {
        int cell;
        TexturePtr badge;
        bool dimmed;
    } cases[] = {
        {0, nullptr, false}, {1, prefab->selectedBadgeSprite, false}, {2, prefab->lockBadgeSprite, true}};
    for (const Case& c : cases) {
        SceneObject* cell = scene.Find("shopCell" + std::to_string(c.cell));
        ASSERT_NE(cell, nullptr);
        const auto* item = cell->GetComponent<ShopItemPrefab>();
        ASSERT_NE(item->markImage, nullptr);
        EXPECT_EQ(item->markImage->enabled(), c.badge != nullptr) << c.cell;
        if (c.badge) EXPECT_EQ(item->markImage->sprite, c.badge) << c.cell;
        // The badge comes after the icon among the cell's children, so it is drawn over it.
        auto order = [&](const Image* image) {
            for (int i = 0; i < cell->transform()->childCount(); ++i)
                if (cell->transform()->GetChild(i) == image->transform()) return i;
            return -1;
        };
        EXPECT_GT(order(item->markImage), order(item->itemImage)) << c.cell;
        EXPECT_EQ(item->itemImage->sprite, shop->bgSkinMaterial[static_cast<size_t>(c.cell)]) << c.cell;
        const Color tint = item->itemImage->color;
        if (c.dimmed) {
            EXPECT_LT(tint.a, 0.8f) << c.cell;
        } else {
            EXPECT_FLOAT_EQ(tint.g, shop->tableColor.g) << c.cell;
            EXPECT_FLOAT_EQ(tint.r, shop->tableColor.r) << c.cell;
        }
    }
}

// A tap on an unlock the wallet cannot pay buys nothing but is answered: the control shakes, then
// comes back to rest. A second tap during the shake does not move its rest.
TEST_F(ShopSceneTest, AnUnaffordableUnlockShakesAndBuysNothing) {
    shop->coins = 999;
    ASSERT_TRUE(ButtonNamed("shopButton")->Click());
    UIRect* rect = scene.Find("shopUnlockButton")->GetComponent<UIRect>();
    // Read before the first tap, so it is the true resting place against which the shake and the
    // return are both measured.
    const Vector2 rest = rect->anchoredPosition();
    const Flags before = shop->unlockedNeedles;

    ASSERT_TRUE(ButtonNamed("shopUnlockButton")->Click());
    float widest = 0.0f;
    // Keeps the largest offset over four frames, because a single frame could catch the control as
    // it passes through its resting place. The open shop has paused the game, so the shake must
    // run during a pause.
    for (int frame = 0; frame < 4; ++frame) {
        Frame(scene, kFrameStep);
        widest = std::max(widest, std::abs(rect->anchoredPosition().x - rest.x));
    }
    // Lands while the control may be displaced. If the shake took the current position as its
    // rest, the control would settle off centre.
    ASSERT_TRUE(ButtonNamed("shopUnlockButton")->Click());
    // Sixty more frames give the second shake time to end before the position is checked.
    for (int frame = 0; frame < 60; ++frame) Frame(scene, kFrameStep);
    EXPECT_GT(widest, 5.0f) << "the control shook";
    EXPECT_NEAR(rect->anchoredPosition().x, rest.x, 0.01f);
    // Compared exactly, because the shake is sideways and must leave the height untouched.
    EXPECT_EQ(rect->anchoredPosition().y, rest.y);
    EXPECT_EQ(shop->coins, 999);
    EXPECT_EQ(shop->unlockedNeedles, before);
}

}  // namespace
