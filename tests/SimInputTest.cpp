// The runner's press, release and click: buttons get the toolkit's press and release, other
// objects the scene's finger down and up, and neither reaches what a screen would not.
#include "app/SimInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIRect.h"
#include "ports/AdNetworkPort.h"
#include "ports/LocalAdNetwork.h"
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
    SimInput input{scene};
    std::vector<std::string> log;
};

TEST_F(SimInputTest, ButtonsGetPressReleaseAndClick) {
    Button* button = MakeButton("startButton");
    SceneObject& object = *button->sceneObject();
    input.Press(object);
    input.Release(object);
    input.Click(object);
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release", "press", "release", "click"}));
}

TEST_F(SimInputTest, HiddenOrNonInteractableButtonsDoNothing) {
    Button* hidden = MakeButton("hidden");
    hidden->sceneObject()->SetActive(false);
    Button* locked = MakeButton("locked");
    locked->SetInteractable(false);
    for (Button* button : {hidden, locked}) {
        input.Press(*button->sceneObject());
        input.Release(*button->sceneObject());
        input.Click(*button->sceneObject());
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(SimInputTest, OtherObjectsGetTheFingerOnlyWhileActive) {
    SceneObject* ball = scene.CreateObject("Ball0");
    ball->AddComponent<Touchable>();
    input.Press(*ball);
    input.Release(*ball);
    input.Click(*ball);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "down", "up"}));

    log.clear();
    ball->SetActive(false);
    input.Press(*ball);
    input.Click(*ball);
    EXPECT_TRUE(log.empty());
}

// A screen of the game in small: a canvas with a button, a camera looking at a ball with a collider,
// and a panel that can open over both.
class SimInputScreenTest : public SimInputTest {
  protected:
    void SetUp() override {
        SimInputTest::SetUp();
        scene.MakeCurrent();
        Camera* camera = scene.CreateObject("Main Camera")->AddComponent<Camera>();
        camera->transform()->SetPosition({0.0f, 0.0f, 10.0f});  // looking down -z at the ball
        ball = scene.CreateObject("Ball0");
        ball->AddComponent<BoxCollider>();
        ball->AddComponent<Touchable>();
        canvas = UICanvas::Create(scene, "Canvas", nullptr);
        start = Element("startButton", {100, 100, 300, 200})->AddComponent<Button>();
        start->onClick.AddListener([] { journal->push_back("start"); });
        other = Element("otherButton", {800, 100, 200, 200})->AddComponent<Button>();
        other->onClick.AddListener([] { journal->push_back("other"); });
        panel = Element("panel", {0, 0, 1080, 1920});
        panel->SetActive(false);
    }
    SceneObject* Element(const std::string& name, Rect r) {
        UIRect* e = UIRect::Create(scene, name, canvas->sceneObject()->GetComponent<UIRect>());
        e->Place({0.0f, 0.0f}, {r.x, r.y}, {r.width, r.height});
        e->sceneObject()->AddComponent<Image>();
        return e->sceneObject();
    }

    UICanvas* canvas = nullptr;
    SceneObject* ball = nullptr;
    Button* start = nullptr;
    Button* other = nullptr;
    SceneObject* panel = nullptr;
};

TEST_F(SimInputScreenTest, ATouchGoesToTheTopmostThingUnderTheNamedObjectsCentre) {
    input.Click(*start->sceneObject());
    input.Press(*ball);
    input.Release(*ball);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "down", "up"}));

    // An open panel takes every touch: the button and the ball under it get nothing.
    log.clear();
    panel->SetActive(true);
    input.Click(*start->sceneObject());
    input.Press(*start->sceneObject());
    input.Release(*start->sceneObject());
    input.Click(*ball);
    input.Press(*ball);
    input.Release(*ball);
    EXPECT_TRUE(log.empty());

    // A button that covers the centre of another takes its touch, as under a finger.
    panel->SetActive(false);
    other->sceneObject()->GetComponent<UIRect>()->Place({0.0f, 0.0f}, {200, 150}, {100, 100});
    input.Click(*start->sceneObject());
    EXPECT_EQ(log, (std::vector<std::string>{"other"}));

    // Off the screen (scrolled out of sight, say) there is nothing for a finger to touch.
    log.clear();
    start->sceneObject()->GetComponent<UIRect>()->Place({0.0f, 0.0f}, {1200, 100}, {300, 200});
    input.Click(*start->sceneObject());
    EXPECT_TRUE(log.empty());
}

TEST_F(SimInputScreenTest, AReleaseLiftsWhatThePressReached) {
    // The ball went down before the panel opened: its lift still reaches it.
    input.Press(*ball);
    panel->SetActive(true);
    input.Release(*ball);
    // A press the panel took lifts nothing when the panel has gone.
    input.Press(*ball);
    panel->SetActive(false);
    input.Release(*ball);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));
}

TEST_F(SimInputTest, AShownAdTakesTheFinger) {
    LocalServices services = InstallLocalServices("");
    ASSERT_NE(services.ads, nullptr);
    services.ads->Update(0.0f);
    Button* button = MakeButton("claimButton");
    SceneObject* ball = scene.CreateObject("Ball0");
    ball->AddComponent<Touchable>();

    input.Press(*ball);
    AdNetwork().ShowRewardedVideo("EndCoins");
    ASSERT_TRUE(services.ads->screen().visible);
    input.Click(*button->sceneObject());
    input.Press(*button->sceneObject());
    // The finger that went down before the ad still comes up.
    input.Release(*ball);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));

    ASSERT_TRUE(services.ads->Close());
    log.clear();
    input.Click(*button->sceneObject());
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release", "click"}));
    InstallLocalServices("");
}

}  // namespace
