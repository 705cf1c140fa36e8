#pragma once
// The whole game scene drawn as the window draws it (540 x 960, half the reference screen), with
// helpers to play it as a player does and to read regions of the picture. Set KNIT_TEST_SHOTS to a
// directory to keep every drawn picture there, named after the test and the shot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/SimInput.h"
#include "board/NodeMatrix.h"
#include "board/Pattern.h"
#include "content/PatternManager.h"
#include "core/BusSystem.h"
#include "engine/Camera.h"
#include "engine/MeshRenderer.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIRect.h"
#include "flow/GameManager.h"
#include "ports/AdNetworkPort.h"
#include "ports/AppData.h"
#include "ports/FrameLoop.h"
#include "ports/LocalAdNetwork.h"
#include "ports/OutputEvents.h"
#include "render/GLCapture.h"
#include "render/GLRenderer.h"
#include "scene/GameScene.h"
#include "support/DrawCapture.h"
#include "ui/UIManager.h"
#include "window/TestContext.h"

namespace screentest {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

/// A picture's pixel box (x0, y0 from the top-left, x1, y1 exclusive) of a reference-screen rect.
struct PixelBox {
    int x0, y0, x1, y1;
    static PixelBox Of(const Rect& r) {
        return {static_cast<int>(r.min().x * 0.5f), kHeight - static_cast<int>(r.max().y * 0.5f),
                static_cast<int>(r.max().x * 0.5f), kHeight - static_cast<int>(r.min().y * 0.5f)};
    }
};

/// A phone or tablet's shape for the window: its framebuffer height (at the window's width) and
/// its safe-area insets in framebuffer pixels (a notch or status bar at the top, a home bar at the
/// bottom).
struct Shape {
    const char* name;
    int height;
    float insetTop, insetBottom;
};
inline void PrintTo(const Shape& shape, std::ostream* out) {
    *out << shape.name;
}
/// 540 pixels wide: 2 reference units a pixel. The insets are those of common phones scaled to that
/// width (a notch of 47 points and a home bar of 34 on a 390-point-wide phone; a status bar of 24 dp
/// on a 360 dp phone; 24 and 20 points on a 768-point tablet).
inline const Shape kPhoneShapes[] = {{"16x9", 960, 0.0f, 0.0f},      {"16x9_statusbar", 960, 36.0f, 0.0f},
                                     {"19_5x9", 1170, 65.0f, 47.0f}, {"20x9", 1200, 36.0f, 0.0f},
                                     {"21x9", 1260, 36.0f, 0.0f},    {"4x3", 720, 17.0f, 14.0f}};
/// The shape of that name in kPhoneShapes.
inline const Shape& ShapeNamed(std::string_view name) {
    for (const Shape& shape : kPhoneShapes)
        if (shape.name == name) return shape;
    ADD_FAILURE() << "no shape " << name;
    return kPhoneShapes[0];
}
inline std::string ShapeName(const ::testing::TestParamInfo<Shape>& info) {
    return info.param.name;
}

inline float Distance(Color a, Color b) {
    return glm::length(Vector3(a) - Vector3(b));
}

inline bool Overlap(const Rect& a, const Rect& b) {
    return a.min().x < b.max().x && b.min().x < a.max().x && a.min().y < b.max().y && b.min().y < a.max().y;
}

class ScreenFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!teststage::SharedContext()) GTEST_SKIP() << "no display or no OpenGL ES 3.0 context";
        previousOutput = SetOutputSink([](const OutputLine&) {});
        UseDataDir("", nullptr);
        Prefs().DeleteAll();
        SetAdNetwork(std::make_unique<LocalAdNetwork>());
        Time::Reset();
        Random::InitState(1);
        BusSystem::ClearAll();
        scene = std::make_unique<Scene>();
        BuildGameScene(*scene);
        renderer = std::make_unique<GLRenderer>();
        ASSERT_TRUE(renderer->Initialize());
        ASSERT_TRUE(target.Create(kWidth, kHeight));
        renderer->SetFramebufferSize(kWidth, kHeight);
        game = GameManager::Instance();
        ui = scene->FindObjectOfType<UIManager>();
        engine = scene->FindObjectOfType<NodeMatrix>();
        ASSERT_NE(ui, nullptr);
        ASSERT_NE(engine, nullptr);
        // No interstitials: one after CONTINUE would cover the screen until closed, and these tests
        // look at the game. Switched off once the game has heard what the network offers.
        Frame(*scene, kFrameStep);
        if (auto* ads = dynamic_cast<LocalAdNetwork*>(&AdNetwork())) ads->SetInterstitialFill(false);
    }
    void TearDown() override {
        Screen::Reset();
        renderer.reset();
        scene.reset();
        BusSystem::ClearAll();
        // What the game saved and the banner it showed stay out of the next test.
        Prefs().DeleteAll();
        SetAdNetwork(std::make_unique<LocalAdNetwork>());
        if (previousOutput) SetOutputSink(std::move(previousOutput));
    }

    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) Frame(*scene, kFrameStep);
    }
    /// Runs frames until `done` holds, at most `seconds`; false when it never did.
    template <class F>
    bool RunUntil(F done, float seconds = 60.0f) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            if (done()) return true;
            Frame(*scene, kFrameStep);
        }
        return done();
    }

    /// The window takes a phone's shape from now on (Draw draws at that shape).
    void UseShape(const Shape& shape) {
        ASSERT_TRUE(shapeTarget.Create(kWidth, shape.height));
        renderer->SetSafeInsets(shape.insetTop, shape.insetBottom);
        renderer->SetFramebufferSize(kWidth, shape.height);
        shaped = true;
        Draw();  // the interface follows the screen when it is drawn
    }
    PixelImage Draw(const std::string& shot = "") {
        const GLRenderTarget& into = shaped ? shapeTarget : target;
        return knit_test::Draw(*renderer, *scene, into, into.width(), into.height(),
                               knit_test::ShotName(shot));
    }
    /// The colour drawn at a point of the screen, at any shape.
    Color ColorAt(const PixelImage& image, Vector2 point) const {
        const Vector2 f = renderer->view().ScreenToFramebuffer(point);
        const uint8_t* c =
            image.At(std::clamp(static_cast<int>(f.x), 0, image.width - 1),
                     std::clamp(image.height - 1 - static_cast<int>(f.y), 0, image.height - 1));
        return Color(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
    }
    static Color At(const PixelImage& image, int x, int y) {
        const uint8_t* c = image.At(std::clamp(x, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1));
        return Color(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
    }

    SceneObject* Find(const std::string& name) const { return scene->Find(name); }
    static bool Shown(const SceneObject* object) { return object && object->activeInHierarchy(); }
    static Rect ScreenRectOf(const SceneObject* object) {
        const UIRect* rect = object->GetComponent<UIRect>();
        return rect ? rect->screenRect() : Rect();
    }
    void Tap(const std::string& name) {
        SceneObject* object = Find(name);
        ASSERT_NE(object, nullptr) << name;
        SimInput(*scene).Click(*object);
    }

    /// The menu of a fresh run at `level`: the customer has told the request.
    void OpenMenu(int level = 0) {
        game->currentLevel = level;
        game->isFirstTime = false;
        ASSERT_TRUE(RunUntil([&] { return Shown(Find("startButton")); }, 20.0f)) << "the menu opens";
    }
    /// Start pressed and the board zoomed onto the first item.
    void StartLevel(int level = 0) {
        OpenMenu(level);
        Tap("startButton");
        Run(3.0f);
    }

    /// Knits the current item as a player holding the right balls, until its last stitch.
    void KnitCurrentItem(bool correctly = true) {
        int held = -1;
        ASSERT_TRUE(RunUntil(
            [&] {
                const IntGrid* target = engine->refferencePattern;
                if (!target) return false;
                std::optional<std::pair<int, int>> next;
                for (int x = 0; x < static_cast<int>(target->size()) && !next; ++x) {
                    const int columns = static_cast<int>((*target)[static_cast<size_t>(x)].size());
                    for (int i = 0; i < columns && !next; ++i) {
                        const int y = x % 2 == 0 ? i : columns - 1 - i;
                        if ((*target)[x][y] != 0 && engine->gridOfBallIndex[x][y] == 0) next = {{x, y}};
                    }
                }
                if (!next) return true;
                if (!game->isPlaying) return false;
                int want = (*target)[next->first][next->second] - 1;
                if (!correctly) want = (want + 1) % std::max(1, ColorCount());
                if (want != held) {
                    if (held >= 0) scene->FingerUp(Find("Ball" + std::to_string(held)));
                    held = want;
                    scene->FingerDown(Find("Ball" + std::to_string(held)));
                }
                return false;
            },
            120.0f))
            << "the item is knitted";
        if (held >= 0) scene->FingerUp(Find("Ball" + std::to_string(held)));
    }
    /// The reference-screen box of what is drawn of an item holder's stitches (their bounds' corners
    /// through the camera).
    Rect ItemBox(const Transform* holder) const {
        std::vector<MeshRenderer*> stitches;
        holder->sceneObject()->GetComponentsInChildren<MeshRenderer>(stitches);
        const Camera* camera = Camera::main();
        Vector2 lo(1e9f), hi(-1e9f);
        for (const MeshRenderer* r : stitches) {
            const Bounds b = r->bounds();
            for (int corner = 0; corner < 8; ++corner) {
                const Vector3 p((corner & 1) ? b.max().x : b.min().x, (corner & 2) ? b.max().y : b.min().y,
                                (corner & 4) ? b.max().z : b.min().z);
                const Vector3 s = camera->WorldToScreenPoint(p);
                lo = glm::min(lo, Vector2(s));
                hi = glm::max(hi, Vector2(s));
            }
        }
        if (stitches.empty()) return Rect();
        return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    /// Knits every item of the current customer and passes the end-of-item panels (the gift box
    /// left), until the end-of-customer screen is open.
    /// Knits every item of the current customer, continuing past each end-of-item panel (and its
    /// gift box); `atItemPanel`, when given, is called with the item's slot once its panel shows.
    void KnitWholeCustomer(const std::function<void(int)>& atItemPanel = {}) {
        const int items =
            static_cast<int>(PatternManager::clientWishList[static_cast<size_t>(game->currentLevel)].size());
        for (int i = 0; i < items; ++i) {
            KnitCurrentItem();
            if (i + 1 == items) break;
            ASSERT_TRUE(RunUntil([&] { return Shown(ui->endClientPanel); }, 10.0f));
            if (atItemPanel) atItemPanel(i);
            ASSERT_TRUE(RunUntil(
                [&] {
                    if (Shown(ui->boxPanel)) ui->LoseGiftBox();
                    return ui->canContinueBox && !Shown(ui->boxPanel);
                },
                10.0f));
            ui->ContinueNewClient();
            ASSERT_TRUE(RunUntil([&] { return game->isPlaying; }, 5.0f));
            Run(0.6f);
        }
        ASSERT_TRUE(RunUntil([&] { return Shown(ui->skipUI); }, 10.0f)) << "the end-of-customer screen";
    }
    int ColorCount() const {
        int n = 0;
        for (int k = 0; k < 3; ++k) n += Shown(Find("Ball" + std::to_string(k)));
        return n;
    }

    OutputSink previousOutput;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<GLRenderer> renderer;
    GLRenderTarget target;
    GLRenderTarget shapeTarget;
    bool shaped = false;
    GameManager* game = nullptr;
    UIManager* ui = nullptr;
    NodeMatrix* engine = nullptr;
};

}  // namespace screentest
