#pragma once
// The interface on its own: the managers it talks to (game, shop, ads) and the HUD part of the game
// scene, without board or customers, so that a test raises exactly the events the HUD hears and
// watches what it shows and raises.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TempPrefs.h"
#include "content/PatternManager.h"
#include "core/BusSystem.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/GameManager.h"
#include "meta/ShopManager.h"
#include "scene/ChallengeScene.h"
#include "scene/HudScene.h"
#include "scene/ShopScene.h"
#include "services/AdsManager.h"
#include "support/BusRecorder.h"
#include "ui/UIManager.h"

namespace hud_test {

constexpr float kFrame = 1.0f / 60.0f;

/// The HUD-related events, as the bus recorder writes them ("OnLevelStart 4").
inline std::set<std::string> HudEvents() {
    return {"OnClientInit",      "OnLevelStart",       "OnBonusLevelStart", "OnLevelRestart",
            "OnCoinBonusStart",  "OnCoinBonusStop",    "OnNextItem",        "OnClientDone",
            "OnUnlockItemAudio", "OnButtonClickSound", "OnUpdateCoinUI",    "OnInterstitialClose",
            "OnClaimNormal"};
}

class HudFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        BusSystem::ClearAll();
        Time::Reset();
        Random::InitState(11);
        scene = std::make_unique<Scene>();
        scene->MakeCurrent();
        Component::SetReleaseHook(&BusSystem::UnsubscribeAll);

        root = scene->CreateObject("Game");
        root->SetActive(false);
        {
            // The game manager has no stitch template here and says so.
            LogCapture quiet;
            SceneObject* managerObject = scene->CreateObject("GameManager", root->transform());
            game = managerObject->AddComponent<GameManager>();
            BuildShopManager(*scene, *root);
            scene->CreateObject("AdsManager", root->transform())->AddComponent<AdsManager>();
            BuildHud(*scene, *root);
            BuildShop(*scene, *root);
            BuildChallengePanel(*scene, *root);
            ui = scene->FindObjectOfType<UIManager>(true);
            shop = scene->FindObjectOfType<ShopManager>(true);
            events.Clear();  // what building the scene raised
            root->SetActive(true);
        }
        ASSERT_NE(ui, nullptr);
        ASSERT_NE(shop, nullptr);
        Step(1);
    }

    void TearDown() override {
        scene.reset();
        BusSystem::ClearAll();
    }

    void Step(int frames) {
        for (int i = 0; i < frames; ++i) scene->Step(kFrame);
    }
    void Run(float seconds) { Step(static_cast<int>(seconds * 60.0f + 0.5f)); }

    SceneObject* Find(const char* name) const {
        SceneObject* object = scene->Find(name);
        EXPECT_NE(object, nullptr) << name;
        return object;
    }
    bool Active(const SceneObject* object) const { return object && object->activeInHierarchy(); }
    bool Active(const char* name) const { return Active(scene->Find(name)); }
    bool Click(const char* name) { return Find(name)->GetComponent<Button>()->Click(); }

    static int WishListLength(int level) {
        return static_cast<int>(PatternManager::clientWishList[static_cast<size_t>(level)].size());
    }
    static int LevelCount() { return static_cast<int>(PatternManager::clientWishList.size()); }
    /// A level whose wish list has this many items; -1 when none has.
    static int LevelWithItems(int count) {
        for (int level = 0; level < LevelCount(); ++level)
            if (WishListLength(level) == count) return level;
        return -1;
    }

    /// Flying coins on the coin layer (copies still in flight).
    int CoinsInFlight() const {
        int n = 0;
        for (int i = 0; i < ui->coinContainer->childCount(); ++i)
            n += ui->coinContainer->GetChild(i)->isDestroyPending() ? 0 : 1;
        return n;
    }

    TempPrefs prefs;
    std::unique_ptr<Scene> scene;
    SceneObject* root = nullptr;
    GameManager* game = nullptr;
    ShopManager* shop = nullptr;
    UIManager* ui = nullptr;
    knit_test::BusRecorder events{HudEvents()};
};

}  // namespace hud_test
