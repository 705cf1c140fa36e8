// The runner's press, release and click: buttons get the toolkit's press and release, other
// objects the scene's finger down and up, and neither reaches what a screen would not.
#include "app/SimInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "ports/AdNetworkPort.h"
#include "ports/Services.h"

namespace {

std::vector<std::string>* journal = nullptr;

class Touchable : public ComponentBase<Touchable> {
  public:
    void OnFingerDown() override { journal->push_back("down"); }
    void OnFingerUp() override { journal->push_back("up"); }
};

class SimInputTest : public ::testing::Test {
  protected:
    void SetUp() override { journal = &log; }
    void TearDown() override { journal = nullptr; }

    Button* MakeButton(const std::string& name) {
        Button* button = scene.CreateObject(name)->AddComponent<Button>();
        button->onPress.AddListener([] { journal->push_back("press"); });
        button->onRelease.AddListener([] { journal->push_back("release"); });
        button->onClick.AddListener([] { journal->push_back("click"); });
        return button;
    }

    Scene scene;
    std::vector<std::string> log;
};

TEST_F(SimInputTest, ButtonsGetPressReleaseAndClick) {
    Button* button = MakeButton("startButton");
    SceneObject& object = *button->sceneObject();
    SimInput::Press(scene, object);
    SimInput::Release(scene, object);
    SimInput::Click(scene, object);
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release", "press", "release", "click"}));
}

TEST_F(SimInputTest, HiddenOrNonInteractableButtonsDoNothing) {
    Button* hidden = MakeButton("hidden");
    hidden->sceneObject()->SetActive(false);
    Button* locked = MakeButton("locked");
    locked->SetInteractable(false);
    for (Button* button : {hidden, locked}) {
        SimInput::Press(scene, *button->sceneObject());
        SimInput::Release(scene, *button->sceneObject());
        SimInput::Click(scene, *button->sceneObject());
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(SimInputTest, OtherObjectsGetTheFingerOnlyWhileActive) {
    SceneObject* ball = scene.CreateObject("Ball0");
    ball->AddComponent<Touchable>();
    SimInput::Press(scene, *ball);
    SimInput::Release(scene, *ball);
    SimInput::Click(scene, *ball);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "down", "up"}));

    log.clear();
    ball->SetActive(false);
    SimInput::Press(scene, *ball);
    SimInput::Click(scene, *ball);
    EXPECT_TRUE(log.empty());
}

TEST_F(SimInputTest, AShownAdTakesTheFinger) {
    LocalServices services = InstallLocalServices("");
    ASSERT_NE(services.ads, nullptr);
    services.ads->Update(0.0f);
    Button* button = MakeButton("claimButton");
    SceneObject* ball = scene.CreateObject("Ball0");
    ball->AddComponent<Touchable>();

    SimInput::Press(scene, *ball);
    AdNetwork().ShowRewardedVideo("EndCoins");
    ASSERT_TRUE(services.ads->screen().visible);
    SimInput::Click(scene, *button->sceneObject());
    SimInput::Press(scene, *button->sceneObject());
    // The finger that went down before the ad still comes up.
    SimInput::Release(scene, *ball);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));

    ASSERT_TRUE(services.ads->Close());
    log.clear();
    SimInput::Click(scene, *button->sceneObject());
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release", "click"}));
    InstallLocalServices("");
}

}  // namespace
