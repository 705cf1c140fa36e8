// The game scene as the window draws it: the menu, knitting the largest item (its stitch colours
// where the board is, in a bounded number of draw calls) and the shop covering the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/SimInput.h"
#include "board/Pattern.h"
#include "content/PatternManager.h"
#include "core/BusSystem.h"
#include "engine/Camera.h"
#include "engine/MeshRenderer.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "flow/GameManager.h"
#include "ports/AppData.h"
#include "ports/FrameLoop.h"
#include "ports/OutputEvents.h"
#include "render/GLCapture.h"
#include "render/GLRenderer.h"
#include "scene/GameScene.h"
#include "support/DrawCapture.h"
#include "ui/UIManager.h"
#include "window/TestContext.h"

namespace {

class GameRenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!teststage::SharedContext()) GTEST_SKIP() << "no display or no OpenGL ES 3.0 context";
        previousOutput = SetOutputSink([](const OutputLine&) {});
        UseDataDir("", nullptr);
        Time::Reset();
        Random::InitState(1);
        BusSystem::ClearAll();
        scene = std::make_unique<Scene>();
        BuildGameScene(*scene);
        renderer = std::make_unique<GLRenderer>();
        ASSERT_TRUE(renderer->Initialize());
        ASSERT_TRUE(target.Create(540, 960));
        renderer->SetFramebufferSize(540, 960);
        game = GameManager::Instance();
    }
    void TearDown() override {
        renderer.reset();
        scene.reset();
        BusSystem::ClearAll();
        if (previousOutput) SetOutputSink(std::move(previousOutput));
    }

    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) Frame(*scene, kFrameStep);
    }
    PixelImage Draw() { return knit_test::Draw(*renderer, *scene, target, 540, 960, knit_test::ShotName()); }
    static Color At(const PixelImage& image, int x, int y) {
        const uint8_t* c = image.At(std::clamp(x, 0, 539), std::clamp(y, 0, 959));
        return Color(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
    }
    // The picture's pixel where a world point appears.
    glm::ivec2 PixelOf(const Vector3& world) const {
        const Vector3 s = scene->FindObjectOfType<Camera>()->WorldToScreenPoint(world);
        return glm::ivec2(static_cast<int>(s.x * 0.5f), 959 - static_cast<int>(s.y * 0.5f));
    }
    void StartLargestItem() {
        const int best = PatternManager::LargestChallengeLevel();
        game->isChallengeLevel = true;
        game->challengeLevelSelected = best;
        game->isPlaying = true;
        BusSystem::CallLevelStart(best);
    }

    OutputSink previousOutput;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<GLRenderer> renderer;
    GLRenderTarget target;
    GameManager* game = nullptr;
};

float Distance(Color a, Color b) {
    return glm::length(Vector3(a) - Vector3(b));
}

TEST_F(GameRenderTest, KnittingTheLargestItemShowsItsStitchesInAFewDrawCalls) {
    ASSERT_NE(scene->FindObjectOfType<Camera>(), nullptr) << "the game scene has a camera";
    StartLargestItem();
    ASSERT_NE(game->currentPattern, nullptr);
    ASSERT_EQ(game->currentPattern->GetTotalNodes(), 229);
    Run(2.5f);  // the zoom onto the item
    SceneObject* ball = scene->Find("Ball0");
    ASSERT_NE(ball, nullptr);
    scene->FingerDown(ball);
    Run(4.0f);
    scene->FingerUp(ball);

    const PixelImage image = Draw();
    const RenderStats& stats = renderer->stats();
    // The unknitted ones are painted on the board under the item, not drawn one by one.
    int knitted = 0;
    for (const auto& row : game->currentPattern->objectMatrix[0])
        for (SceneObject* stitch : row)
            if (stitch && stitch->GetComponent<MeshRenderer>()->color().a >= 1.0f) ++knitted;
    ASSERT_GT(knitted, 10);
    EXPECT_GE(stats.instances, knitted) << "every knitted stitch of the item is drawn";
    EXPECT_LE(stats.drawCalls, 20) << "stitches share their calls; what is out of the view is culled";

    // Where each stitch of the item appears, the picture is nearer its colour than the background.
    const Color background = At(image, 5, 600);
    std::vector<MeshRenderer*> stitches;
    game->currentPattern->sceneObject()->GetComponentsInChildren<MeshRenderer>(stitches);
    int checked = 0, matching = 0;
    for (MeshRenderer* r : stitches) {
        const Color wanted = r->color();
        if (wanted.a < 1.0f || Distance(wanted, background) < 0.3f) continue;  // unknitted, or like the table
        const glm::ivec2 p = PixelOf(r->bounds().center);
        if (p.x < 0 || p.y < 0 || p.x >= 540 || p.y >= 960) continue;
        ++checked;
        if (Distance(At(image, p.x, p.y), wanted) < Distance(At(image, p.x, p.y), background)) ++matching;
    }
    ASSERT_GT(checked, 10) << "some stitches were knitted";
    EXPECT_GE(matching, checked * 8 / 10) << matching << " of " << checked << " stitches show their colour";
}

TEST_F(GameRenderTest, TheMenuShowsItsButtonsAndTheShopCoversTheTable) {
    Run(2.0f);
    const PixelImage menu = Draw();
    SceneObject* shopButton = scene->Find("shopButton");
    ASSERT_NE(shopButton, nullptr);
    // The shop button's label is text over its face: dark and light pixels both in its rectangle.
    int light = 0, other = 0;
    for (int y = 50; y < 180; ++y)
        for (int x = 20; x < 105; ++x) {
            const Color c = At(menu, x, y);
            (c.r + c.g + c.b > 2.7f ? light : other)++;
        }
    EXPECT_GT(light, 50) << "the label";
    EXPECT_GT(other, 2000) << "the button";

    SimInput(*scene).Click(*shopButton);
    Run(1.0f);
    const PixelImage shop = Draw();
    // The table's colour filled the middle of the menu; the shop's panel covers it.
    const Color table = At(menu, 270, 600);
    int covered = 0;
    for (int y = 300; y < 800; y += 10)
        for (int x = 40; x < 500; x += 10) covered += Distance(At(shop, x, y), table) > 0.1f;
    EXPECT_GT(covered, 46 * 50 * 7 / 10);
}

}  // namespace

namespace {

// The end-of-customer screen: the result's card covers the table, and the customer's average match
// is drawn as text inside the result's rectangle.
TEST_F(GameRenderTest, TheEndOfCustomerScreenCoversTheTableAndShowsTheAverage) {
    Run(3.0f);
    SceneObject* start = scene->Find("startButton");
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->activeInHierarchy()) << "the customer has told the request";
    const PixelImage menu = Draw();
    SimInput(*scene).Click(*start);
    Run(1.0f);
    // Three items knitted perfectly; the board lays them out and offers the skip screen.
    game->currentClientPercentage = 3.0f;
    BusSystem::CallClientCanSkip();
    Run(0.5f);
    UIManager* ui = scene->FindObjectOfType<UIManager>();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(ui->skipUI && ui->skipUI->activeInHierarchy());
    ASSERT_NE(ui->finalTotalPercentage, nullptr);
    EXPECT_EQ(ui->finalTotalPercentage->text, "100%");
    const PixelImage end = Draw();

    // The result's card covers what the menu showed in its place.
    auto pixelBox = [](const Rect& r) {
        return glm::ivec4(static_cast<int>(r.min().x * 0.5f), static_cast<int>(960 - r.max().y * 0.5f),
                          static_cast<int>(r.max().x * 0.5f), static_cast<int>(960 - r.min().y * 0.5f));
    };
    const glm::ivec4 card =
        pixelBox(ui->finalTotalPercentage->sceneObject()->parent()->GetComponent<UIRect>()->screenRect());
    int covered = 0, total = 0;
    for (int y = card.y; y < card.w; y += 4)
        for (int x = card.x; x < card.z; x += 4, ++total)
            covered += Distance(At(end, x, y), At(menu, x, y)) > 0.1f;
    ASSERT_GT(total, 100);
    EXPECT_GT(covered, total * 7 / 10) << "the result's card covers the table";

    // Text: the glyphs' colour and the background's both appear inside the result's rectangle.
    const glm::ivec4 r =
        pixelBox(ui->finalTotalPercentage->sceneObject()->GetComponent<UIRect>()->screenRect());
    const Color textColor = ui->finalTotalPercentage->color;
    int glyph = 0, ground = 0;
    for (int y = r.y; y < r.w; ++y)
        for (int x = r.x; x < r.z; ++x) (Distance(At(end, x, y), textColor) < 0.2f ? glyph : ground)++;
    EXPECT_GT(glyph, 30) << "glyphs of \"100%\"";
    EXPECT_GT(ground, 30) << "the panel around them";
}

}  // namespace
