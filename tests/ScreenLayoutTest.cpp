// The screen's shape: a taller or shorter phone keeps the width and moves the canvases' edges, so
// elements anchored to an edge follow it and keep clear of the safe-area insets, while the camera
// keeps its horizontal framing on a taller screen and its vertical framing on a shorter one.
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIRect.h"

namespace {

class ScreenLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Screen::Reset();
        canvas = UICanvas::Create(scene, "Canvas", nullptr);
        top = UIRect::Create(scene, "Top", canvas->sceneObject());
        top->Place({0.0f, 1.0f}, {20.0f, -20.0f}, {100.0f, 50.0f});
        bottom = UIRect::Create(scene, "Bottom", canvas->sceneObject());
        bottom->Place({1.0f, 0.0f}, {-20.0f, 20.0f}, {100.0f, 50.0f});
        middle = UIRect::Create(scene, "Middle", canvas->sceneObject());
        middle->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {100.0f, 50.0f});
    }
    void TearDown() override { Screen::Reset(); }

    Scene scene;
    UICanvas* canvas = nullptr;
    UIRect *top = nullptr, *bottom = nullptr, *middle = nullptr;
};

TEST_F(ScreenLayoutTest, EdgeAnchoredElementsFollowTheEdgesOfATallerScreenAndItsInsets) {
    EXPECT_FLOAT_EQ(top->screenRect().yMax(), 1900.0f);
    struct Case {
        float height, insetBottom, insetTop;
    } cases[] = {
        {2400.0f, 0.0f, 0.0f}, {2400.0f, 60.0f, 120.0f}, {1440.0f, 0.0f, 0.0f}, {1920.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        Screen::Set(c.height, c.insetBottom, c.insetTop);
        UICanvas::FollowScreen(scene);
        EXPECT_FLOAT_EQ(top->screenRect().yMax(), c.height - c.insetTop - 20.0f) << c.height;
        EXPECT_FLOAT_EQ(top->screenRect().xMin(), 20.0f) << c.height;
        EXPECT_FLOAT_EQ(bottom->screenRect().yMin(), c.insetBottom + 20.0f) << c.height;
        EXPECT_FLOAT_EQ(bottom->screenRect().xMax(), 1060.0f) << c.height;
        EXPECT_FLOAT_EQ(middle->screenRect().center().y,
                        c.insetBottom + (c.height - c.insetBottom - c.insetTop) / 2)
            << c.height;
        // What is placed at a screen position through its transform is drawn there.
        middle->transform()->SetPosition({300.0f, 400.0f, 0.0f});
        EXPECT_NEAR(middle->screenRect().center().x, 300.0f, 1e-3f);
        EXPECT_NEAR(middle->screenRect().center().y, 400.0f, 1e-3f);
        middle->SetAnchoredPosition({0.0f, 0.0f});
    }
}

TEST_F(ScreenLayoutTest, ShapesOutsideThePhoneRangeAreClampedAndInsetsBounded) {
    Screen::Set(5000.0f);
    EXPECT_FLOAT_EQ(Screen::height(), 1080.0f * 21.0f / 9.0f);
    Screen::Set(100.0f);
    EXPECT_FLOAT_EQ(Screen::height(), 1440.0f);
    Screen::Set(2000.0f, 900.0f, -5.0f);
    EXPECT_FLOAT_EQ(Screen::safeBottom(), 200.0f);
    EXPECT_FLOAT_EQ(Screen::safeTop(), 0.0f);
}

TEST_F(ScreenLayoutTest, ATallerScreenKeepsTheHorizontalFramingAndAShorterOneTheVertical) {
    SceneObject* cameraObject = scene.CreateObject("Main Camera");
    Camera* camera = cameraObject->AddComponent<Camera>();
    cameraObject->transform()->SetPosition({0.0f, 0.0f, 10.0f});
    const Vector3 points[] = {{2.0f, 3.0f, 0.0f}, {-4.0f, -1.0f, 2.0f}};
    for (const Vector3& p : points) {
        Screen::Reset();
        const Vector3 onReference = camera->WorldToScreenPoint(p);
        Screen::Set(2400.0f);
        const Vector3 onTall = camera->WorldToScreenPoint(p);
        EXPECT_NEAR(onTall.x, onReference.x, 0.01f);
        // Vertically the same distance from the middle: the extra height is extra view.
        EXPECT_NEAR(onTall.y - 1200.0f, onReference.y - 960.0f, 0.01f);
        // And a finger there points back at it.
        Vector3 origin, direction;
        camera->ScreenPointToRay(Vector2(onTall), origin, direction);
        const Vector3 toPoint = glm::normalize(p - origin);
        EXPECT_GT(glm::dot(toPoint, direction), 0.9999f);
        EXPECT_NEAR(glm::distance(Camera::ReferenceViewToScreen(Vector2(onReference)), Vector2(onTall)), 0.0f,
                    0.01f);
        // A tablet's shorter screen shows the whole reference view, smaller, and more at the sides.
        Screen::Set(1440.0f);
        const Vector3 onShort = camera->WorldToScreenPoint(p);
        EXPECT_NEAR(onShort.x - 540.0f, (onReference.x - 540.0f) * 0.75f, 0.01f);
        EXPECT_NEAR(onShort.y - 720.0f, (onReference.y - 960.0f) * 0.75f, 0.01f);
        EXPECT_NEAR(glm::distance(Camera::ReferenceViewToScreen(Vector2(onReference)), Vector2(onShort)),
                    0.0f, 0.01f);
        camera->ScreenPointToRay(Vector2(onShort), origin, direction);
        EXPECT_GT(glm::dot(glm::normalize(p - origin), direction), 0.9999f);
    }
}

}  // namespace
