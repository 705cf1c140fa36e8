#pragma once
// The whole game scene with the offline ad network, driven frame by frame as the game runs
// (Frame: the scene's step, then the services' notifications). Shared by the money bag and the
// challenge panel tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TempPrefs.h"
#include "core/BusSystem.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "flow/GameManager.h"
#include "ports/AdNetworkPort.h"
#include "ports/AttributionPort.h"
#include "ports/FrameLoop.h"
#include "ports/LocalAdNetwork.h"
#include "ports/LocalAttribution.h"
#include "ports/OutputEvents.h"
#include "scene/GameScene.h"

namespace meta_test {

class MetaSceneFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        BusSystem::ClearAll();
        Time::Reset();
        Random::InitState(7);
        auto owned = std::make_unique<LocalAdNetwork>();
        network = owned.get();
        SetAdNetwork(std::move(owned));
        SetAttribution(std::make_unique<LocalAttribution>());
        BeforeBuild();
        scene = std::make_unique<Scene>();
        BuildGameScene(*scene);
        game = GameManager::Instance();
        Frames(1);
    }
    void TearDown() override {
        scene.reset();
        BusSystem::ClearAll();
        SetAdNetwork(nullptr);
        SetAttribution(nullptr);
    }
    /// Runs before the scene is built (stored progress, for example).
    virtual void BeforeBuild() {}

    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame(*scene, kFrameStep);
    }
    void Seconds(float s) { Frames(static_cast<int>(s * kFramesPerSecond + 0.5f)); }
    template <class F>
    bool RunUntil(F condition, float seconds = 60.0f) {
        for (int i = 0; i < static_cast<int>(seconds * kFramesPerSecond) && !condition(); ++i) Frames(1);
        return condition();
    }

    SceneObject* Find(const std::string& name) const {
        SceneObject* object = scene->Find(name);
        EXPECT_NE(object, nullptr) << name;
        return object;
    }
    /// A tap on a button, as the runner's `click NAME`: false when it did nothing.
    bool Click(const std::string& name) {
        SceneObject* object = Find(name);
        Button* button = object ? object->GetComponent<Button>() : nullptr;
        EXPECT_NE(button, nullptr) << name;
        return button && button->Click();
    }
    bool Active(const std::string& name) const {
        SceneObject* object = Find(name);
        return object && object->activeInHierarchy();
    }

    TempPrefs prefs;
    OutputCapture out;
    LogCapture log;
    std::unique_ptr<Scene> scene;
    LocalAdNetwork* network = nullptr;
    GameManager* game = nullptr;
};

}  // namespace meta_test
