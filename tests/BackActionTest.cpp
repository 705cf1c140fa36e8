// The back action (Escape in the window) on the game scene: it closes the panel on top, or opens
// the settings when none is open, and does nothing under a full-screen ad.
#include "app/BackAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/SimInput.h"
#include "core/BusSystem.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "flow/GameManager.h"
#include "ports/AppData.h"
#include "ports/FrameLoop.h"
#include "ports/LocalAdNetwork.h"
#include "ports/OutputEvents.h"
#include "ports/Services.h"
#include "scene/GameScene.h"

namespace {

class BackActionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previousOutput = SetOutputSink([](const OutputLine&) {});
        UseDataDir("", nullptr);
        Time::Reset();
        BusSystem::ClearAll();
        scene = std::make_unique<Scene>();
        BuildGameScene(*scene);
        input = std::make_unique<SimInput>(*scene);
        Run(3.0f);  // the customer has asked; the menu's buttons show
    }
    void TearDown() override {
        input.reset();
        scene.reset();
        BusSystem::ClearAll();
        SetOutputSink(std::move(previousOutput));
    }

    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) Frame(*scene, kFrameStep);
    }
    bool Shown(const char* name) const {
        const SceneObject* object = scene->Find(name);
        return object && object->activeInHierarchy();
    }
    void Tap(const char* name) {
        SceneObject* object = scene->Find(name);
        ASSERT_NE(object, nullptr) << name;
        input->Click(*object);
        Run(1.0f);
    }

    OutputSink previousOutput;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<SimInput> input;
};

TEST_F(BackActionTest, ClosesThePanelOnTopAndOpensTheSettingsOnlyWhenNoneIsOpen) {
    struct Case {
        const char* opener;  // the button that opens the panel
        const char* panel;   // an object shown while it is open
    };
    for (const Case& c : {Case{"shopButton", "shopHolder"}, Case{"challengeButton", "challengeHolder"},
                          Case{"settingsButton", "settingsCloseButton"}}) {
        SCOPED_TRACE(c.opener);
        Tap(c.opener);
        ASSERT_TRUE(Shown(c.panel));
        BackAction(*scene);
        Run(1.0f);
        EXPECT_FALSE(Shown(c.panel)) << "the back action closes the open panel";
        EXPECT_FALSE(Shown("settingsCloseButton")) << "and opens nothing over it";
        EXPECT_FALSE(GameManager::Instance()->isPaused) << "the game is no longer paused";
    }
    // Nothing open: the settings; again: closed.
    BackAction(*scene);
    Run(1.0f);
    EXPECT_TRUE(Shown("settingsCloseButton"));
    BackAction(*scene);
    Run(1.0f);
    EXPECT_FALSE(Shown("settingsCloseButton"));
}

TEST_F(BackActionTest, DoesNothingUnderAFullScreenAd) {
    Tap("shopButton");
    Tap("shopRewardedButton");
    LocalAdNetwork* ads = InstalledLocalServices().ads;
    ASSERT_NE(ads, nullptr);
    ASSERT_TRUE(ads->screen().visible) << "the shop's video is on screen";
    BackAction(*scene);
    Run(1.0f);
    EXPECT_TRUE(ads->screen().visible);
    EXPECT_TRUE(Shown("shopHolder")) << "the shop under the ad stays as it was";
    EXPECT_FALSE(Shown("settingsCloseButton")) << "no settings open behind the ad";
}

}  // namespace
