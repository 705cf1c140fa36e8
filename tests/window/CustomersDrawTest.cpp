// The customers as the window build draws them: the game scene rendered offscreen (under
// xvfb-run). A customer appears at the table only once it has walked in, its face changes with its
// expression, and the finished customer's stand-in is drawn beside the incoming one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "TempPrefs.h"
#include "core/BusSystem.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "flow/Client.h"
#include "flow/CustomerController.h"
#include "flow/GameManager.h"
#include "render/GLCapture.h"
#include "render/GLRenderer.h"
#include "scene/GameScene.h"
#include "support/DrawCapture.h"
#include "window/TestContext.h"

namespace {

// Steps the built game scene in fixed 60ths of a second, renders it into a 540 x 960 target and
// judges the picture by counting pixels. The fixture builds scene, renderer and target anew for
// each test. World points are projected to pixels, and the square around each is compared either
// with the camera's background colour or with another picture. The tests advance time first and
// then draw, since drawing does not step the scene.
constexpr float kFrame = 1.0f / 60.0f;

class CustomersDrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Checked before anything is built; TearDown still runs after a skip and then finds both
        // pointers null.
        if (!teststage::SharedContext()) GTEST_SKIP() << "no display or no OpenGL ES 3.0 context";
        BusSystem::ClearAll();
        Time::Reset();
        scene = std::make_unique<Scene>();
        BuildGameScene(*scene);
        customers = scene->FindObjectOfType<CustomerController>(true);
        camera = scene->FindObjectOfType<Camera>(true);
        ASSERT_NE(customers, nullptr);
        ASSERT_NE(camera, nullptr);
        renderer = std::make_unique<GLRenderer>();
        ASSERT_TRUE(renderer->Initialize());
        ASSERT_TRUE(target.Create(540, 960));
        // Same size as the target: PixelOf maps through the renderer's view but flips rows by the
        // target's height.
        renderer->SetFramebufferSize(540, 960);
    }
    void TearDown() override {
        // The renderer goes before the scene, and the bus is cleared last, so no subscription
        // carries over to the next test.
        renderer.reset();
        scene.reset();
        BusSystem::ClearAll();
    }

    void Seconds(float s) {
        // Rounds up to whole frames: 3.0 s is 180 steps.
        for (int i = 0; i < static_cast<int>(std::ceil(s / kFrame)); ++i) scene->Step(kFrame);
    }
    PixelImage Draw() {
        // The running number keeps one test's pictures apart, as each call would otherwise give
        // the same file name.
        return knit_test::Draw(*renderer, *scene, target, target.width(), target.height(),
                               knit_test::ShotName() + std::to_string(shots++));
    }
    glm::ivec2 PixelOf(const Vector3& world) const {
        const Vector3 s = camera->WorldToScreenPoint(world);
        const Vector2 f = renderer->view().ScreenToFramebuffer(Vector2(s));
        // Framebuffer rows count from the bottom and image rows from the top, so f.y = 0 becomes
        // row 959.
        return glm::ivec2(static_cast<int>(f.x), target.height() - 1 - static_cast<int>(f.y));
    }
    // Pixels of a square around a world point that are not the background.
    int Covered(const PixelImage& image, const Vector3& world, int half = 12) const {
        const glm::ivec2 c = PixelOf(world);
        const Color bg = camera->backgroundColor;
        int n = 0;
        for (int y = c.y - half; y <= c.y + half; ++y)
            for (int x = c.x - half; x <= c.x + half; ++x) {
                // Pixels outside the picture count as not covered.
                if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
                const uint8_t* p = image.At(x, y);
                const float d = std::fabs(p[0] / 255.0f - bg.r) + std::fabs(p[1] / 255.0f - bg.g) +
                                std::fabs(p[2] / 255.0f - bg.b);
                // The three channel differences are summed, so 0.08 is about 20 steps of 255 in
                // all. The default square is 25 x 25, which makes 625 the highest count.
                n += d > 0.08f;
            }
        return n;
    }
    // Nothing is clipped here, unlike in Covered: the square must lie inside both pictures, which
    // must be of equal size.
    static int Differing(const PixelImage& a, const PixelImage& b, glm::ivec2 c, int half) {
        int n = 0;
        for (int y = c.y - half; y <= c.y + half; ++y)
            for (int x = c.x - half; x <= c.x + half; ++x) {
                const uint8_t *p = a.At(x, y), *q = b.At(x, y);
                n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30;
            }
        return n;
    }
    Vector3 HeadOf(const SceneObject& model) const {
        return model.FindChild("Rig/Head/Face")->transform()->position();
    }

    // Declared ahead of the scene, so it is constructed before it and outlives it.
    TempPrefs prefs;
    LogCapture log;
    std::unique_ptr<Scene> scene;
    CustomerController* customers = nullptr;
    Camera* camera = nullptr;
    std::unique_ptr<GLRenderer> renderer;
    GLRenderTarget target;
    int shots = 0;
};

TEST_F(CustomersDrawTest, TheCustomerIsDrawnAtTheTableWithTheFaceOfItsMood) {
    const Vector3 tableHead = customers->walkInToPosition + Vector3(0.0f, 1.2f, 0.0f);
    scene->Step(kFrame);
    EXPECT_EQ(Covered(Draw(), tableHead), 0) << "nobody at the table before the walk";

    Seconds(3.0f);
    Client* client = customers->clientList[static_cast<size_t>(customers->currentCustomer)];
    const Vector3 head = HeadOf(*client->sceneObject());
    const PixelImage ok = Draw();
    // At most 24 of the 625 pixels may show background.
    EXPECT_GT(Covered(ok, head), 600) << "the head covers the spot";

    // The scene is not stepped between the three pictures, so the pose stays put and the
    // expression accounts for the difference.
    client->SetClientExpression(Client::ClientExpression::Happy);
    const PixelImage happy = Draw();
    client->SetClientExpression(Client::ClientExpression::Sad);
    const PixelImage sad = Draw();
    const glm::ivec2 face = PixelOf(head);
    // More than 40 of the 81 x 81 = 6561 pixels must change.
    EXPECT_GT(Differing(ok, happy, face, 40), 40) << "the happy face shows";
    EXPECT_GT(Differing(ok, sad, face, 40), 40) << "the sad face shows";
    EXPECT_GT(Differing(happy, sad, face, 40), 40);
}

TEST_F(CustomersDrawTest, TheFinishedCustomerReactsBesideTheIncomingOne) {
    Seconds(3.0f);
    // Set before the event, so that its handlers find this result.
    GameManager::Instance()->currentLevelResult = 0.2f;
    BusSystem::CallClientDone();
    Seconds(0.9f);
    ASSERT_NE(customers->leavingClient(), nullptr);
    const PixelImage image = Draw();
    EXPECT_GT(Covered(image, HeadOf(*customers->leavingClient())), 300) << "the stand-in is drawn";
    // Looked up after the event, when currentCustomer is the index of the incoming customer.
    const SceneObject* incoming =
        customers->clientList[static_cast<size_t>(customers->currentCustomer)]->sceneObject();
    EXPECT_GT(Covered(image, HeadOf(*incoming)), 300) << "the incoming customer is drawn";
}

}  // namespace
