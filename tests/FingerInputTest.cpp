// The finger: presses raycast the colliders from the camera and go to the nearest object; the
// release goes to the object the press reached, wherever it happens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/PortraitView.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/FingerInput.h"
#include "engine/ui/Image.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIRect.h"
#include "ports/AdOverlay.h"
#include "ports/FrameLoop.h"
#include "ports/Services.h"

namespace {

class Touchable : public ComponentBase<Touchable> {
  public:
    std::vector<std::string>* journal = nullptr;
    void OnFingerDown() override { journal->push_back(name() + " down"); }
    void OnFingerUp() override { journal->push_back(name() + " up"); }
};

class FingerInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Time::Reset();
        scene.MakeCurrent();
        SceneObject* cam = scene.CreateObject("Main Camera");
        cam->transform()->SetLocalPosition(Vector3(0, 0, 10));
        cam->AddComponent<Camera>();
    }
    SceneObject* AddBox(const char* name, Vector3 position) {
        SceneObject* o = scene.CreateObject(name);
        o->transform()->SetLocalPosition(position);
        o->AddComponent<BoxCollider>();
        o->AddComponent<Touchable>()->journal = &journal;
        return o;
    }
    Vector2 ScreenOf(Vector3 world) {
        return Vector2(scene.FindObjectOfType<Camera>()->WorldToScreenPoint(world));
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(journal);
        return out;
    }

    Scene scene;
    FingerInput finger;
    std::vector<std::string> journal;
};

using Lines = std::vector<std::string>;

TEST_F(FingerInputTest, APressGoesToTheNearestHitAndTheReleaseToTheSameObject) {
    AddBox("Back", Vector3(0, 0, -2));
    AddBox("Front", Vector3(0, 0, 0));
    AddBox("Side", Vector3(2, 0, 0));

    finger.Press(ScreenOf(Vector3(0.2f, 0.2f, 0)));
    EXPECT_TRUE(Take().empty()) << "nothing happens before the frame";
    Frame(scene, 1.0f / 60.0f, &finger, nullptr);
    EXPECT_EQ(Take(), (Lines{"Front down"}));
    EXPECT_TRUE(finger.isDown());
    EXPECT_EQ(finger.heldObject(), scene.Find("Front"));

    // A second press while the finger is down is the same finger: ignored.
    finger.Press(ScreenOf(Vector3(2, 0, 0)));
    // Lifted over another object: the release still goes where the press went.
    finger.Release(ScreenOf(Vector3(2, 0, 0)));
    Frame(scene, 1.0f / 60.0f, &finger, nullptr);
    EXPECT_EQ(Take(), (Lines{"Front up"}));
    EXPECT_FALSE(finger.isDown());

    // A tap within one frame: down and up in order.
    finger.Press(ScreenOf(Vector3(2, 0, 0)));
    finger.Release(ScreenOf(Vector3(2, 0, 0)));
    finger.Deliver(scene);
    EXPECT_EQ(Take(), (Lines{"Side down", "Side up"}));
}

TEST_F(FingerInputTest, MissesHiddenObjectsDisabledCollidersTheBarsAndDestroyedTargets) {
    SceneObject* hidden = AddBox("Hidden", Vector3(0, 0, 1));
    hidden->SetActive(false);
    SceneObject* off = AddBox("Off", Vector3(0, 0, 0.5f));
    off->GetComponent<BoxCollider>()->SetEnabled(false);
    SceneObject* box = AddBox("Box", Vector3(0, 0, 0));

    EXPECT_EQ(FingerInput::Raycast(scene, ScreenOf(Vector3(0, 0, 0))), box);
    float distance = 0;
    EXPECT_EQ(FingerInput::Raycast(scene, ScreenOf(Vector3(0, 3, 0)), &distance), nullptr);
    EXPECT_LT(distance, 0.0f);

    // A press on nothing holds nothing; its release reaches nobody.
    finger.Press(ScreenOf(Vector3(0, 3, 0)));
    finger.Release(ScreenOf(Vector3(0, 0, 0)));
    finger.Deliver(scene);
    EXPECT_TRUE(Take().empty());

    // Off the reference screen (on a bar beside it), even where a ray would hit.
    finger.Press(Vector2(-20.0f, 960.0f));
    finger.Release(Vector2(-20.0f, 960.0f));
    finger.Deliver(scene);
    EXPECT_TRUE(Take().empty());

    // The held object goes before the finger is lifted: the release is dropped.
    finger.Press(ScreenOf(Vector3(0, 0, 0)));
    finger.Deliver(scene);
    EXPECT_EQ(Take(), (Lines{"Box down"}));
    scene.Destroy(box);
    scene.FlushDestroyed();
    finger.Release(ScreenOf(Vector3(0, 0, 0)));
    finger.Deliver(scene);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(finger.isDown());
}

TEST_F(FingerInputTest, TheInterfaceTakesPressesBeforeTheSceneAndAShownAdBeforeBoth) {
    InstallLocalServices("");
    AddBox("Box", Vector3(0, 0, 0));
    const Vector2 onBox = ScreenOf(Vector3(0, 0, 0));
    UICanvas* canvas = UICanvas::Create(scene, "Canvas", nullptr);
    UIRect* e = UIRect::Create(scene, "button", canvas->sceneObject());
    e->Place({0.0f, 0.0f}, {onBox.x - 50, onBox.y - 50}, {100, 100});
    e->sceneObject()->AddComponent<Image>();
    auto* button = e->sceneObject()->AddComponent<Button>();
    button->onPress.AddListener([&] { journal.push_back("button press"); });
    button->onClick.AddListener([&] { journal.push_back("button click"); });

    finger.Press(onBox);
    finger.Release(onBox);
    finger.Deliver(scene);
    EXPECT_EQ(Take(), (Lines{"button press", "button click"}));

    // Without the button the same press reaches the box.
    e->sceneObject()->SetActive(false);
    finger.Press(onBox);
    finger.Release(onBox);
    finger.Deliver(scene);
    EXPECT_EQ(Take(), (Lines{"Box down", "Box up"}));

    // A full-screen ad swallows every press; its close control closes it once closing is allowed.
    LocalAdNetwork* ads = AdOverlay::Network();
    ASSERT_NE(ads, nullptr);
    ads->SetInterstitialFill(true);
    ads->ShowInterstitial();
    ASSERT_TRUE(ads->screen().visible);
    const Vector2 close = AdOverlay::CloseButton().center();
    finger.Press(onBox);
    finger.Release(onBox);
    finger.Press(close);
    finger.Release(close);
    finger.Deliver(scene);
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(ads->screen().visible) << "the close control shows only after a few seconds";
    for (int i = 0; i < 600 && !ads->screen().canClose(); ++i) ads->Update(1.0f / 60.0f);
    finger.Press(close);
    finger.Release(close);
    finger.Deliver(scene);
    EXPECT_FALSE(ads->screen().visible);
    EXPECT_TRUE(Take().empty());
    InstallLocalServices("");
}

TEST(PortraitViewTest, FitsTheReferenceAspectAndMapsWindowPointsBack) {
    struct Case {
        int w, h;
        PortraitView expected;  // with the screen's height in reference units
    };
    // Portrait shapes from 4:3 to 21:9 fill the framebuffer with a screen 1080 wide; a taller one
    // is shown at 21:9 with bars above and below; landscape, square and shapes short of 4:3 show
    // the reference screen with bars beside it.
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960, 1920}},    {1200, 960, {330, 0, 540, 960, 1920}},
        {540, 1200, {0, 0, 540, 1200, 2400}},  {1080, 1920, {0, 0, 1080, 1920, 1920}},
        {900, 1200, {0, 0, 900, 1200, 1440}},  {1000, 1200, {162, 0, 675, 1200, 1920}},
        {540, 1400, {0, 70, 540, 1260, 2520}}, {0, 960, {0, 0, 0, 0, 1920}},
    };
    for (const Case& c : cases) {
        const PortraitView v = PortraitView::Fit(c.w, c.h);
        EXPECT_EQ(v.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(v.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(v.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(v.height, c.expected.height) << c.w << "x" << c.h;
        EXPECT_NEAR(v.screenHeight, c.expected.screenHeight, 0.5f) << c.w << "x" << c.h;
    }
    // The safe-area insets, in reference units; only what reaches past a bar onto the game counts.
    const PortraitView notched = PortraitView::Fit(1080, 2400, 100.0f, 50.0f);
    EXPECT_NEAR(notched.insetTop, 100.0f, 1e-3f);
    EXPECT_NEAR(notched.insetBottom, 50.0f, 1e-3f);
    const PortraitView barred = PortraitView::Fit(540, 1400, 100.0f, 50.0f);
    EXPECT_NEAR(barred.insetTop, 60.0f, 1e-3f);
    EXPECT_NEAR(barred.insetBottom, 0.0f, 1e-3f);
    // Window points are from the top-left; screen points from the bottom-left of the reference.
    const PortraitView wide = PortraitView::Fit(1200, 960);
    const Vector2 topLeft = wide.WindowToScreen(Vector2(330.0f, 0.0f), 960);
    EXPECT_NEAR(topLeft.x, 0.0f, 1e-3f);
    EXPECT_NEAR(topLeft.y, 1920.0f, 1e-3f);
    // A high-density display: window units are half the framebuffer's pixels.
    const PortraitView dense = PortraitView::Fit(1080, 1920);
    const Vector2 mid = dense.WindowToScreen(Vector2(270.0f, 480.0f), 1920, 2.0f);
    EXPECT_NEAR(mid.x, 540.0f, 1e-3f);
    EXPECT_NEAR(mid.y, 960.0f, 1e-3f);
    const Vector2 back = wide.ScreenToFramebuffer(Vector2(540.0f, 960.0f));
    EXPECT_NEAR(back.x, 600.0f, 1e-3f);
    EXPECT_NEAR(back.y, 480.0f, 1e-3f);
    EXPECT_FALSE(PortraitView::OnScreen(Vector2(-1.0f, 5.0f)));
    EXPECT_TRUE(PortraitView::OnScreen(Vector2(1080.0f, 1920.0f)));
}

}  // namespace
