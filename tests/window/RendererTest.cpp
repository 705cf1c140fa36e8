// The GL renderer, drawn offscreen in an invisible window (run under xvfb-run): what appears where,
// portrait framing, instancing bounds, re-uploads, transparency and particles. Scenes are small and
// built here; each test checks regions of the picture, never exact pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/UIOverlay.h"
#include "render/GLCapture.h"
#include "render/GLRenderer.h"
#include "render/GLTextureUpload.h"
#include "scene/Primitives.h"
#include "support/DrawCapture.h"
#include "window/StitchScene.h"
#include "window/TestContext.h"

namespace {

using namespace teststage;

class RendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!teststage::SharedContext()) GTEST_SKIP() << "no display or no OpenGL ES 3.0 context";
        Time::Reset();
        scene = std::make_unique<Scene>();
        scene->MakeCurrent();
        renderer = std::make_unique<GLRenderer>();
        ASSERT_TRUE(renderer->Initialize());
        Resize(540, 960);
    }
    void TearDown() override {
        renderer.reset();
        target.reset();
        scene.reset();
    }

    void Resize(int width, int height) {
        target = std::make_unique<GLRenderTarget>();
        ASSERT_TRUE(target->Create(width, height));
        renderer->SetFramebufferSize(width, height);
    }

    PixelImage Draw() {
        return knit_test::Draw(*renderer, *scene, *target, target->width(), target->height(),
                               knit_test::ShotName());
    }

    // The picture's pixel where a world point appears.
    glm::ivec2 PixelOf(const Vector3& world) const {
        const Camera* camera = scene->FindObjectOfType<Camera>();
        const Vector3 s = camera->WorldToScreenPoint(world);
        const Vector2 f = renderer->view().ScreenToFramebuffer(Vector2(s));
        return glm::ivec2(static_cast<int>(f.x), target->height() - 1 - static_cast<int>(f.y));
    }
    static Color ColorAt(const PixelImage& image, glm::ivec2 p) {
        const uint8_t* c = image.At(p.x, p.y);
        return Color(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
    }
    Color ColorOf(const PixelImage& image, const Vector3& world) const {
        return ColorAt(image, PixelOf(world));
    }

    std::unique_ptr<Scene> scene;
    std::unique_ptr<GLRenderer> renderer;
    std::unique_ptr<GLRenderTarget> target;
};

// r, g, b dominant: that channel clearly above the two others.
::testing::AssertionResult Dominant(const Color& c, int channel) {
    const float own = c[channel], a = c[(channel + 1) % 3], b = c[(channel + 2) % 3];
    if (own > 0.25f && own > a * 1.6f && own > b * 1.6f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "colour (" << c.r << ", " << c.g << ", " << c.b << ") is not mostly "
           << "rgb"[channel];
}

TEST_F(RendererTest, ObjectsAppearWhereTheCameraSeesThemInTheirColours) {
    AddCamera(*scene);
    const MaterialPtr lit = MakeMaterial("Lit", Color(1.0f));
    MeshRenderer* red =
        AddRenderer(*scene, "Red", Primitives::Cube(Vector3(1.2f)), lit, Vector3(-1.5f, 2.0f, 0));
    red->SetColor(Color(0.9f, 0.1f, 0.1f, 1.0f));
    AddRenderer(*scene, "Green", Primitives::Sphere(0.8f, 16, 10),
                MakeMaterial("Green", Color(0.1f, 0.8f, 0.2f, 1.0f)), Vector3(1.5f, 2.0f, 0));
    // An own material of another colour replaces the shared one for this renderer only.
    MeshRenderer* blue =
        AddRenderer(*scene, "Blue", Primitives::Cube(Vector3(1.2f)), lit, Vector3(0, -2.0f, 0));
    blue->material()->color = Color(0.1f, 0.2f, 0.9f, 1.0f);
    // Hidden objects and disabled renderers draw nothing.
    MeshRenderer* hidden =
        AddRenderer(*scene, "Hidden", Primitives::Cube(Vector3(1.2f)), lit, Vector3(1.5f, -2, 0));
    hidden->SetColor(Color(1, 1, 0, 1));
    hidden->sceneObject()->SetActive(false);
    MeshRenderer* off =
        AddRenderer(*scene, "Off", Primitives::Cube(Vector3(1.2f)), lit, Vector3(-1.5f, -2, 0));
    off->SetColor(Color(1, 1, 0, 1));
    off->SetEnabled(false);

    const PixelImage image = Draw();
    EXPECT_TRUE(Dominant(ColorOf(image, Vector3(-1.5f, 2.0f, 0.6f)), 0));
    EXPECT_TRUE(Dominant(ColorOf(image, Vector3(1.5f, 2.0f, 0.8f)), 1));
    EXPECT_TRUE(Dominant(ColorOf(image, Vector3(0, -2.0f, 0.6f)), 2));
    EXPECT_EQ(ColorOf(image, Vector3(1.5f, -2.0f, 0.6f)), Color(0, 0, 0, 1));
    EXPECT_EQ(ColorOf(image, Vector3(-1.5f, -2.0f, 0.6f)), Color(0, 0, 0, 1));
    EXPECT_EQ(lit->color, Color(1.0f)) << "the shared material stays white";
    // The lit cube is brighter on its top face (towards the light) than its bottom face: it is shaded.
    MeshRenderer* shaded = red;
    shaded->transform()->SetLocalEulerAngles(Vector3(35, 0, 0));
    const PixelImage tilted = Draw();
    const Color top = ColorOf(tilted, Vector3(-1.5f, 2.55f, 0.3f)),
                bottom = ColorOf(tilted, Vector3(-1.5f, 1.4f, 0.6f));
    EXPECT_TRUE(Dominant(top, 0));
    EXPECT_NE(top.r, bottom.r);
}

TEST_F(RendererTest, AWideWindowKeepsThePortraitFramingWithBars) {
    Resize(1200, 960);
    renderer->barColor = Color(0.0f, 0.0f, 1.0f, 1.0f);
    Camera* camera = AddCamera(*scene);
    camera->backgroundColor = Color(0.0f, 1.0f, 0.0f, 1.0f);
    MeshRenderer* box = AddRenderer(*scene, "Box", Primitives::Cube(Vector3(1.0f)),
                                    MakeMaterial("Red", Color(1, 0, 0, 1)), Vector3(0.0f));
    box->sharedMaterial->unlit = true;

    const PixelImage image = Draw();
    const PortraitView& v = renderer->view();
    EXPECT_EQ(v.height, 960);
    EXPECT_EQ(v.width, 540);
    EXPECT_EQ(v.x, 330);
    EXPECT_EQ(ColorAt(image, {10, 480}), Color(0, 0, 1, 1)) << "bar on the left";
    EXPECT_EQ(ColorAt(image, {1190, 480}), Color(0, 0, 1, 1)) << "bar on the right";
    EXPECT_EQ(ColorAt(image, {340, 10}), Color(0, 1, 0, 1)) << "the view starts after the bar";
    EXPECT_EQ(ColorAt(image, {600, 480}), Color(1, 0, 0, 1))
        << "the centre of the view is the window's centre";
    // A point on the reference screen maps back to the same spot in the window.
    const Vector2 centre = v.WindowToScreen(Vector2(600.0f, 480.0f), 960);
    EXPECT_NEAR(centre.x, 540.0f, 2.0f);
    EXPECT_NEAR(centre.y, 960.0f, 2.0f);
    EXPECT_FALSE(PortraitView::OnScreen(v.WindowToScreen(Vector2(10.0f, 480.0f), 960)));

    // A taller window shows more of the scene, not bars, with the same horizontal framing: the box
    // is as wide as in a window of the reference shape.
    auto boxWidth = [](const PixelImage& picture, int row) {
        int width = 0;
        for (int x = 0; x < picture.width; ++x) width += ColorAt(picture, {x, row}) == Color(1, 0, 0, 1);
        return width;
    };
    Resize(540, 960);
    const int referenceWidth = boxWidth(Draw(), 480);
    Resize(540, 1200);
    const PixelImage tall = Draw();
    EXPECT_EQ(ColorAt(tall, {270, 5}), Color(0, 1, 0, 1));
    EXPECT_EQ(ColorAt(tall, {270, 600}), Color(1, 0, 0, 1));
    EXPECT_GT(referenceWidth, 20);
    EXPECT_NEAR(boxWidth(tall, 600), referenceWidth, 2);
    Screen::Reset();
}

TEST_F(RendererTest, TheLargestItemAndThePoolDrawInAFewInstancedCalls) {
    AddCamera(*scene, Vector3(0, 0, 6));
    // The largest item: 229 stitches with a translucent target stitch behind each.
    StitchGrid item = AddStitchGrid(*scene, 15, 16, true);
    for (size_t i = 229; i < item.stitches.size(); ++i) {
        item.stitches[i]->sceneObject()->SetActive(false);
        item.targets[i]->sceneObject()->SetActive(false);
    }
    // The rest of the pool of 500, parked inactive as the pool keeps them.
    StitchGrid pool = AddStitchGrid(*scene, 10, 27, false);
    pool.holder->SetActive(false);

    const PixelImage image = Draw();
    const RenderStats& stats = renderer->stats();
    EXPECT_EQ(stats.instances, 2 * 229);
    EXPECT_LE(stats.drawCalls, 3) << "stitches and target stitches: one instanced call each";
    // Every stitch keeps its own colour: red and blue alternate across the item.
    EXPECT_TRUE(Dominant(ColorOf(image, item.CellPosition(0, 0) + Vector3(0.04f, 0, 0.03f)), 2));
    EXPECT_TRUE(Dominant(ColorOf(image, item.CellPosition(0, 1) + Vector3(0.04f, 0, 0.03f)), 0));
    EXPECT_TRUE(Dominant(ColorOf(image, item.CellPosition(7, 8) + Vector3(0.04f, 0, 0.03f)), 0));

    // The whole pool visible at once, with each stitch's own material: still a few calls.
    pool.holder->SetActive(true);
    for (MeshRenderer* s : pool.stitches) s->material()->color = Color(0.5f, 0.5f, 0.5f, 1.0f);
    Draw();
    // The pool's tall grid reaches past the top and bottom of the view: those stitches are culled.
    EXPECT_EQ(renderer->stats().instances + renderer->stats().culled, 2 * 229 + 270);
    EXPECT_GE(renderer->stats().instances, 2 * 229 + 200);
    EXPECT_LE(renderer->stats().drawCalls, 4);
}

TEST_F(RendererTest, ChangedMeshesAndTexturesAreUploadedAgainOnlyWhenTheirVersionMoves) {
    AddCamera(*scene);
    MeshPtr mesh = Primitives::Quad(Vector2(2.0f));
    auto texture = std::make_shared<Texture>("Swatch", 4, 4, Color(1, 0, 0, 1));
    MaterialPtr material = MakeMaterial("Swatch", Color(1.0f));
    material->mainTexture = texture;
    material->unlit = true;
    AddRenderer(*scene, "Swatch", mesh, material, Vector3(0.0f));

    PixelImage image = Draw();
    EXPECT_EQ(renderer->stats().meshUploads, 1);
    EXPECT_EQ(renderer->stats().textureUploads, 1);
    EXPECT_EQ(ColorOf(image, Vector3(0.0f)), Color(1, 0, 0, 1));

    image = Draw();
    EXPECT_EQ(renderer->stats().meshUploads, 0);
    EXPECT_EQ(renderer->stats().textureUploads, 0);

    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) texture->SetPixel(x, y, Color(0, 1, 0, 1));
    texture->Touch();
    for (Vertex& v : mesh->vertices) v.position.x += 1.5f;
    mesh->Finish();
    image = Draw();
    EXPECT_EQ(renderer->stats().meshUploads, 1);
    EXPECT_EQ(renderer->stats().textureUploads, 1);
    EXPECT_EQ(ColorOf(image, Vector3(1.5f, 0.0f, 0.0f)), Color(0, 1, 0, 1));
    EXPECT_EQ(ColorOf(image, Vector3(-0.8f, 0.0f, 0.0f)), Color(0, 0, 0, 1)) << "the quad moved right";

    // A texture's rows run from the top: the top row shows at the top of the quad.
    for (int x = 0; x < 4; ++x) texture->SetPixel(x, 0, Color(0, 0, 1, 1));
    texture->nearestFilter = true;
    texture->Touch();
    image = Draw();
    EXPECT_EQ(ColorOf(image, Vector3(1.5f, 0.9f, 0.0f)), Color(0, 0, 1, 1));
    EXPECT_EQ(ColorOf(image, Vector3(1.5f, -0.9f, 0.0f)), Color(0, 1, 0, 1));
}

// Untextured and textured surfaces are drawn by two programs: a white texture must look exactly
// like none, lit and tinted alike, and a texture without mipmaps must still be sampled (a mipmapped
// filter without its levels would read black).
TEST_F(RendererTest, TexturedAndPlainSurfacesAreLitAlikeAndTexturesWithoutMipmapsShowTheirTexels) {
    AddCamera(*scene, Vector3(0, 0, 6));
    auto white = std::make_shared<Texture>("White", 4, 4, Color(1.0f));
    auto halves = std::make_shared<Texture>("Halves", 8, 8, Color(1.0f, 0.0f, 0.0f, 1.0f));
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x) halves->SetPixel(x, y, Color(0.0f, 0.0f, 1.0f, 1.0f));
    halves->mipmaps = false;
    const Color tint(0.25f, 0.8f, 0.3f, 1.0f);
    const MeshPtr ball = Primitives::Sphere(0.9f, 16, 10);
    MaterialPtr plain = MakeMaterial("Plain", tint);
    MaterialPtr textured = MakeMaterial("Textured", tint);
    textured->mainTexture = white;
    for (const MaterialPtr& m : {plain, textured}) m->softness = 0.8f;  // the sheen shows at the rims
    AddRenderer(*scene, "Plain", ball, plain, Vector3(-1.1f, 1.2f, 0));
    AddRenderer(*scene, "Textured", ball, textured, Vector3(1.1f, 1.2f, 0));
    MaterialPtr board = MakeMaterial("Board", Color(1.0f));
    board->mainTexture = halves;
    board->unlit = true;
    AddRenderer(*scene, "Halves", Primitives::Quad(Vector2(2.0f)), board, Vector3(0, -1.5f, 0));

    renderer->lightDirection = Vector3(0.0f, 1.0f, 0.3f);  // symmetric across x = 0
    const PixelImage image = Draw();
    // Mirrored points of the two balls see the camera and the light alike.
    for (const Vector3& p :
         {Vector3(1.1f, 1.2f, 0.9f), Vector3(1.6f, 1.7f, 0.55f), Vector3(0.3f, 1.0f, 0.3f)}) {
        const Color a = ColorOf(image, Vector3(-p.x, p.y, p.z)), b = ColorOf(image, p);
        EXPECT_LT(glm::length(Vector3(a) - Vector3(b)), 0.02f) << p.x << " " << p.y;
        EXPECT_TRUE(Dominant(a, 1)) << p.x << " " << p.y;
    }
    EXPECT_EQ(ColorOf(image, Vector3(-0.5f, -1.5f, 0)), Color(1, 0, 0, 1));
    EXPECT_EQ(ColorOf(image, Vector3(0.5f, -1.5f, 0)), Color(0, 0, 1, 1));
}

// Mipmap levels are computed by the renderer: a fine pattern drawn small shows its average, also
// after the texture changed in place (every level is replaced, not just the first).
TEST_F(RendererTest, AMipmappedTextureDrawnSmallShowsTheAverageOfItsTexels) {
    AddCamera(*scene, Vector3(0, 0, 6));
    auto checks = std::make_shared<Texture>("Checks", 64, 64);
    auto paint = [&](Color a, Color b) {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) checks->SetPixel(x, y, (x + y) % 2 ? a : b);
        checks->Touch();
    };
    paint(Color(1, 0, 0, 1), Color(0, 0, 1, 1));
    MaterialPtr material = MakeMaterial("Checks", Color(1.0f));
    material->mainTexture = checks;
    material->unlit = true;
    AddRenderer(*scene, "Small", Primitives::Quad(Vector2(0.12f)), material, Vector3(0.0f));
    auto near = [](Color c, Color want) { return glm::length(Vector3(c) - Vector3(want)) < 0.08f; };
    Color seen = ColorOf(Draw(), Vector3(0.0f));
    EXPECT_TRUE(near(seen, Color(0.5f, 0.0f, 0.5f, 1.0f))) << seen.r << " " << seen.g << " " << seen.b;
    paint(Color(0, 1, 0, 1), Color(1, 1, 1, 1));
    seen = ColorOf(Draw(), Vector3(0.0f));
    EXPECT_EQ(renderer->stats().textureUploads, 1);
    EXPECT_TRUE(near(seen, Color(0.5f, 1.0f, 0.5f, 1.0f))) << seen.r << " " << seen.g << " " << seen.b;
}

// A deferred texture is drawn for its upload, and its CPU copy freed afterwards.
TEST_F(RendererTest, ADeferredTextureIsDrawnForItsUploadAndFreedAfterIt) {
    AddCamera(*scene, Vector3(0, 0, 6));
    int drawn = 0;
    const TexturePtr later = Texture::Deferred("later", 4, 4, [&drawn] {
        ++drawn;
        return std::make_shared<Texture>("drawn", 4, 4, Color(0.0f, 1.0f, 0.0f, 1.0f));
    });
    MaterialPtr material = MakeMaterial("Later", Color(1.0f));
    material->mainTexture = later;
    material->unlit = true;
    AddRenderer(*scene, "Later", Primitives::Quad(Vector2(2.0f)), material, Vector3(0.0f));
    EXPECT_EQ(ColorOf(Draw(), Vector3(0.0f)), Color(0, 1, 0, 1));
    EXPECT_TRUE(later->pixels.empty());
    EXPECT_EQ(ColorOf(Draw(), Vector3(0.0f)), Color(0, 1, 0, 1));
    EXPECT_EQ(drawn, 1) << "the uploaded copy serves every later frame";
    later->Touch();
    Draw();
    EXPECT_EQ(drawn, 2);
}

TEST(MipmapLevels, EachLevelAveragesTwoByTwoTexelsAndAnOddEdgeCountsTwice) {
    struct Case {
        int width, height;
        std::vector<uint8_t> pixels;  // one channel
        std::vector<uint8_t> half;
    };
    const Case cases[] = {
        {2, 2, {0, 255, 255, 255}, {191}},                   // (765 + 2) / 4, rounded
        {4, 2, {10, 20, 30, 40, 30, 40, 50, 60}, {25, 45}},  // two blocks side by side
        {3, 1, {0, 100, 200}, {50}},                         // 3 x 1 halves to 1 x 1: the last column goes
        {1, 3, {0, 100, 200}, {50}},
        {1, 1, {77}, {77}},  // the smallest level halves to itself
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        HalveImage(c.pixels.data(), c.width, c.height, 1, out);
        EXPECT_EQ(out, c.half) << c.width << " x " << c.height;
    }
    // Channels are averaged on their own.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255};
    std::vector<uint8_t> out;
    HalveImage(rgba.data(), 2, 2, 4, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{128, 0, 128, 255}));
    // And an odd edge of four channels: 3 x 3 halves to the average of its top-left block.
    std::vector<uint8_t> odd(3 * 3 * 4, 9);
    for (int k = 0; k < 4; ++k) odd[static_cast<size_t>(k)] = odd[4 + static_cast<size_t>(k)] = 200;
    HalveImage(odd.data(), 3, 3, 4, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{105, 105, 105, 105}));  // (200 + 200 + 9 + 9 + 2) / 4
    // Three channels go their own way too.
    const std::vector<uint8_t> rgb = {10, 20, 30, 50, 60, 70, 10, 20, 30, 50, 60, 70};
    HalveImage(rgb.data(), 2, 2, 3, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{30, 40, 50}));
    EXPECT_EQ(MipLevelCount(64, 64), 7);
    EXPECT_EQ(MipLevelCount(1024, 2048), 12);
    EXPECT_EQ(MipLevelCount(5, 1), 3);  // 5, 2, 1
}

TEST_F(RendererTest, TransparentAndAdditiveSurfacesBlendOverWhatIsBehind) {
    AddCamera(*scene);
    MaterialPtr red = MakeMaterial("Red", Color(1, 0, 0, 1));
    red->unlit = true;
    AddRenderer(*scene, "Back", Primitives::Quad(Vector2(6.0f)), red, Vector3(0, 0, -1));
    MaterialPtr glass = MakeMaterial("Glass", Color(0, 0, 1, 0.5f), BlendMode::Transparent);
    glass->unlit = true;
    AddRenderer(*scene, "Glass", Primitives::Quad(Vector2(1.0f)), glass, Vector3(-1, 0, 0));
    MaterialPtr glow = MakeMaterial("Glow", Color(0, 1, 0, 1), BlendMode::Additive);
    glow->unlit = true;
    AddRenderer(*scene, "Glow", Primitives::Quad(Vector2(1.0f)), glow, Vector3(1, 0, 0));
    // A transparent surface behind an opaque one stays hidden.
    AddRenderer(*scene, "Hidden glass", Primitives::Quad(Vector2(1.0f)), glass, Vector3(0, 2, -2));

    const PixelImage image = Draw();
    const Color mixed = ColorOf(image, Vector3(-1, 0, 0));
    EXPECT_NEAR(mixed.r, 0.5f, 0.02f);
    EXPECT_NEAR(mixed.b, 0.5f, 0.02f);
    const Color added = ColorOf(image, Vector3(1, 0, 0));
    EXPECT_NEAR(added.r, 1.0f, 0.01f);
    EXPECT_NEAR(added.g, 1.0f, 0.01f);
    EXPECT_EQ(ColorOf(image, Vector3(0, 2, -1)), Color(1, 0, 0, 1));
}

// The surface behind everything (the table) is drawn without writing depth when nothing after it
// reads depth; that holds only for one instance of a convex mesh, which never covers itself. A
// built mesh whose near part comes first in its triangles must still hide its far part.
TEST_F(RendererTest, TheLastSurfaceHidesItsOwnFarPartsAndWhatIsBlendedBehindIt) {
    AddCamera(*scene);
    auto chart = std::make_shared<Texture>("Chart", 2, 1, Color(0, 1, 0, 1));
    chart->SetPixel(1, 0, Color(1, 0, 0, 1));
    chart->nearestFilter = true;
    MaterialPtr look = MakeMaterial("Chart", Color(1, 1, 1, 1));
    look->unlit = true;
    look->mainTexture = chart;
    // One mesh: a small near square showing the green texel, then a large far one the red texel.
    const auto square = [](float size, float u) {
        Mesh part = *Primitives::Quad(Vector2(size));
        for (Vertex& v : part.vertices) v.uv = Vector2(u, 0.5f);
        return std::make_shared<Mesh>(part);
    };
    auto built = std::make_shared<Mesh>();
    built->name = "NearThenFar";
    Primitives::Append(*built, *square(1.0f, 0.25f), glm::mat4(1.0f));
    Primitives::Append(*built, *square(6.0f, 0.75f),
                       glm::translate(glm::mat4(1.0f), Vector3(0.0f, 0.0f, -2.0f)));
    built->Finish();
    ASSERT_FALSE(built->convex);
    AddRenderer(*scene, "Built", built, look, Vector3(0.0f));
    PixelImage image = Draw();
    EXPECT_EQ(ColorOf(image, Vector3(0, 0, 0)), Color(0, 1, 0, 1)) << "the near square";
    EXPECT_EQ(ColorOf(image, Vector3(1.5f, 1.5f, -2.0f)), Color(1, 0, 0, 1)) << "the far square";

    // A convex surface behind a see-through one that lies behind it: the latter stays hidden.
    scene->Find("Built")->SetActive(false);
    MaterialPtr red = MakeMaterial("Red", Color(1, 0, 0, 1));
    red->unlit = true;
    ASSERT_TRUE(Primitives::Quad(Vector2(6.0f))->convex);
    AddRenderer(*scene, "Back", Primitives::Quad(Vector2(6.0f)), red, Vector3(0, 0, -1));
    MaterialPtr glass = MakeMaterial("Glass", Color(0, 0, 1, 0.5f), BlendMode::Transparent);
    glass->unlit = true;
    AddRenderer(*scene, "Hidden glass", Primitives::Quad(Vector2(1.0f)), glass, Vector3(0, 0, -2));
    image = Draw();
    EXPECT_EQ(ColorOf(image, Vector3(0, 0, -1)), Color(1, 0, 0, 1));
}

TEST_F(RendererTest, LiveParticlesShowAsSparksAroundTheirEmitter) {
    AddCamera(*scene);
    SceneObject* emitter = scene->CreateObject("Sparks");
    auto* ps = emitter->AddComponent<ParticleSystem>();
    ps->startColor = ps->endColor = Color(1.0f, 0.85f, 0.1f, 1.0f);
    ps->burstCount = 40;
    ps->emissionRate = 0.0f;
    ps->speed = 0.0f;
    ps->gravity = Vector3(0.0f);
    ps->startSize = 0.6f;
    ps->lifetime = 5.0f;
    scene->Step(1.0f / 60.0f);
    // A frame without sparks first: their program is made when they are first drawn.
    EXPECT_EQ(ColorOf(Draw(), Vector3(0.0f)), Color(0, 0, 0, 1));
    ps->Play();
    scene->Step(1.0f / 60.0f);
    ASSERT_EQ(ps->liveParticles().size(), 40u);

    const PixelImage image = Draw();
    EXPECT_EQ(renderer->stats().particles, 40);
    EXPECT_EQ(renderer->stats().drawCalls, 1);
    const Color spark = ColorOf(image, Vector3(0.0f));
    EXPECT_GT(spark.r, 0.9f);
    EXPECT_GT(spark.g, 0.7f);
    EXPECT_LT(spark.b, 0.3f);
    EXPECT_EQ(ColorOf(image, Vector3(0, 2, 0)), Color(0, 0, 0, 1));
}

TEST_F(RendererTest, MeshesWhollyOutsideTheViewAreCulledAndOnesReachingIntoItAreDrawn) {
    AddCamera(*scene, Vector3(0, 0, 6));
    const MeshPtr cube = Primitives::Cube(Vector3(1.0f));
    const MaterialPtr red = MakeMaterial("Red", Color(1, 0, 0, 1));
    AddRenderer(*scene, "Behind", cube, red, Vector3(0, 0, 8));
    AddRenderer(*scene, "Far left", cube, red, Vector3(-40, 0, 0));
    AddRenderer(*scene, "Above", cube, red, Vector3(0, 20, 0));
    // Centred outside the top edge of the view, its lower half inside.
    const float top = 6.0f * std::tan(glm::radians(scene->FindObjectOfType<Camera>()->fieldOfView * 0.5f));
    AddRenderer(*scene, "Edge", cube, red, Vector3(0, top + 0.3f, 0));
    const PixelImage image = Draw();
    EXPECT_EQ(renderer->stats().culled, 3);
    EXPECT_EQ(renderer->stats().instances, 1);
    EXPECT_TRUE(Dominant(ColorAt(image, {270, 958}), 0) || Dominant(ColorAt(image, {270, 1}), 0))
        << "the edge cube shows at the border of the view";
}

// A solid (a rounded box, like the table) hides what lies wholly behind it from the camera, and
// what it hides is left out: the picture is the one drawn without it, pixel for pixel. What peeks
// past its edge, stands in front of it, or hides behind a wall whose front the near plane clips
// away is drawn. A wall reaching past the view on a side hides what reaches past its edge there
// out of view.
TEST_F(RendererTest, WhatASolidHidesIsLeftOutAndThePictureStaysTheSame) {
    struct Case {
        const char* what;
        Vector3 wallSize, wallAt;
        float cube;
        Vector3 cubeAt;
        bool hidden;
    };
    const Case cases[] = {
        {"behind the middle", {4, 4, 0.5f}, {0, 0, 0}, 0.5f, {0, 0, -2}, true},
        {"behind, just inside the edge", {4, 4, 0.5f}, {0, 0, 0}, 0.5f, {1.6f, 1.6f, -2}, true},
        {"peeking past the edge", {4, 4, 0.5f}, {0, 0, 0}, 0.5f, {2.6f, 0, -2}, false},
        {"in front", {4, 4, 0.5f}, {0, 0, 0}, 0.5f, {0, 0, 2}, false},
        {"behind a wall the near plane cuts", {4, 4, 0.5f}, {0, 0, 9.72f}, 0.5f, {0, 0, 5}, false},
        {"past the edge out of view", {7.2f, 14, 0.5f}, {0, 0, 0}, 1.0f, {-4.2f, 0, -2}, true},
    };
    AddCamera(*scene, Vector3(0, 0, 10));
    const MaterialPtr grey = MakeMaterial("Grey", Color(0.5f, 0.5f, 0.5f, 1));
    const MaterialPtr red = MakeMaterial("Red", Color(1, 0, 0, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene = std::make_unique<Scene>();
        scene->MakeCurrent();
        AddCamera(*scene, Vector3(0, 0, 10));
        AddRenderer(*scene, "Wall", Primitives::RoundedBox(c.wallSize, 0.1f), grey, c.wallAt);
        MeshRenderer* cube = AddRenderer(*scene, "Cube", Primitives::Cube(Vector3(c.cube)), red, c.cubeAt);
        const PixelImage with = Draw();
        EXPECT_EQ(renderer->stats().culled, 0);
        EXPECT_EQ(renderer->stats().hidden, c.hidden ? 1 : 0);
        cube->sceneObject()->SetActive(false);
        const PixelImage without = Draw();
        if (c.hidden)
            EXPECT_TRUE(with.pixels == without.pixels) << "what was left out would have shown";
        else
            EXPECT_FALSE(with.pixels == without.pixels) << "the cube shows";
    }
}

namespace {
// An overlay holding a strip along the bottom edge, as the ad banner does.
class BottomStrip final : public UIOverlay {
  public:
    bool CoversScreen() const override { return false; }
    std::optional<Rect> Strip() const override { return Rect{0, 0, 1080, 150}; }
    void Draw(std::vector<UIOverlayShape>&) const override {}
    void Press(const Vector2&) override {}
};
}  // namespace

// The scene is not drawn under a strip the overlay holds: what lies wholly there is culled, what
// reaches above it is drawn.
TEST_F(RendererTest, MeshesWhollyUnderTheOverlaysStripAreCulled) {
    BottomStrip strip;
    UIOverlay* const installed = CurrentUIOverlay();  // the game's ad layer, when one is installed
    SetUIOverlay(&strip);
    Camera* camera = AddCamera(*scene, Vector3(0, 0, 10));
    const MeshPtr cube = Primitives::Cube(Vector3(0.3f));
    const MaterialPtr red = MakeMaterial("Red", Color(1, 0, 0, 1));
    // The world height of the view's bottom edge and of the strip's top at the cubes' depth.
    const float half = 10.0f * std::tan(glm::radians(camera->fieldOfView * 0.5f));
    const float stripTop = -half + 2.0f * half * 150.0f / 1920.0f;
    AddRenderer(*scene, "Under", cube, red, Vector3(-1, stripTop - 0.4f, 0));
    AddRenderer(*scene, "Across", cube, red, Vector3(1, stripTop, 0));
    Draw();
    EXPECT_EQ(renderer->stats().culled, 1);
    EXPECT_EQ(renderer->stats().instances, 1);
    SetUIOverlay(nullptr);
    Draw();
    SetUIOverlay(installed);
    EXPECT_EQ(renderer->stats().culled, 0) << "without the strip both show";
}

// The backdrop, kept: drawn into its buffer once it has held still for a frame, copied in while
// nothing of it changes, drawn again when something does; every picture is the one a renderer
// that keeps nothing draws, pixel for pixel, with a cube moving in front. Where a part cuts into
// the backdrop, a pixel at the very depth of both may show the part instead (drawn after the
// backdrop, it wins the tie): a few pixels along the cut.
TEST_F(RendererTest, AKeptBackdropIsCopiedInWhileStillAndDrawnAgainWhenAnythingOfItChanges) {
    renderer->SetBackdropKept(true);
    GLRenderer reference;
    ASSERT_TRUE(reference.Initialize());
    reference.SetBackdropKept(false);
    reference.SetFramebufferSize(540, 960);
    Camera* camera = AddCamera(*scene, Vector3(0, 1, 10));
    auto chart = std::make_shared<Texture>("Chart", 2, 2, Color(0.9f, 0.8f, 0.3f, 1));
    chart->SetPixel(1, 0, Color(0.2f, 0.5f, 0.9f, 1));
    MaterialPtr wood = MakeMaterial("Wood", Color(1, 1, 1, 1));
    wood->mainTexture = chart;
    MeshRenderer* wall = AddRenderer(*scene, "Wall", Primitives::RoundedBox(Vector3(8, 8, 0.5f), 0.1f), wood,
                                     Vector3(0, 0, -1));
    wall->backdrop = true;
    const MaterialPtr red = MakeMaterial("Red", Color(1, 0, 0, 1));
    MeshRenderer* mover =
        AddRenderer(*scene, "Mover", Primitives::Cube(Vector3(1.0f)), red, Vector3(0, 0, 1));
    MeshRenderer* sunk = AddRenderer(*scene, "Sunk", Primitives::Sphere(0.6f), red, Vector3(2, 2, -1));
    sunk->sceneObject()->SetActive(false);
    float step = 0.0f;
    // A frame: the cube moves on; the picture is the reference's but for `ties` pixels.
    auto frame = [&](bool copied, int draws, size_t ties = 0) {
        mover->sceneObject()->transform()->SetLocalPosition(Vector3(-2.0f + 0.3f * step++, 0, 1));
        const PixelImage kept = Draw();
        EXPECT_EQ(renderer->stats().backdropCopied, copied);
        EXPECT_EQ(renderer->stats().backdropDraws, draws);
        const PixelImage drawn =
            knit_test::Draw(reference, *scene, *target, target->width(), target->height(), "");
        ASSERT_EQ(kept.pixels.size(), drawn.pixels.size());
        size_t differing = 0;
        for (size_t i = 0; i < kept.pixels.size(); i += 4)
            differing += !std::equal(&kept.pixels[i], &kept.pixels[i] + 4, &drawn.pixels[i]);
        EXPECT_LE(differing, ties) << "the kept backdrop's picture differs";
    };
    {
        SCOPED_TRACE("first frames");
        frame(false, 0);  // not yet still for a frame
        frame(true, 1);
        frame(true, 0);
        frame(true, 0);
    }
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"the camera moves",
         [&] { camera->sceneObject()->transform()->SetLocalPosition(Vector3(0.5f, 1, 10)); }},
        {"the backdrop moves",
         [&] { wall->sceneObject()->transform()->SetLocalPosition(Vector3(0, 0.2f, -1)); }},
        {"it is recoloured", [&] { wall->SetColor(Color(0.6f, 1, 0.6f, 1)); }},
        {"its texture is painted",
         [&] {
             chart->SetPixel(0, 1, Color(0.1f, 0.9f, 0.2f, 1));
             chart->Touch();
         }},
        {"the light turns",
         [&] { renderer->lightDirection = reference.lightDirection = Vector3(0.5f, 0.5f, 0.7f); }},
        {"the background changes", [&] { camera->backgroundColor = Color(0.2f, 0.2f, 0.3f, 1); }},
        {"the target is resized",
         [&] {
             Resize(400, 700);
             reference.SetFramebufferSize(400, 700);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        frame(false, 0);
        frame(true, 1);
        frame(true, 0);
    }
    {
        SCOPED_TRACE("a part cut into the backdrop");
        sunk->sceneObject()->SetActive(true);
        frame(true, 0, 4);
        frame(true, 0, 4);
        sunk->sceneObject()->SetActive(false);
    }
    // Moved every frame, it is drawn every frame and never kept.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("moving every frame");
        wall->sceneObject()->transform()->SetLocalPosition(Vector3(0, 0.05f * i, -1));
        frame(false, 0);
    }
    renderer->SetBackdropKept(false);
    frame(false, 0);
}

TEST_F(RendererTest, AMirroredOneSidedMeshShowsItsOutsideAsItsUnmirroredTwinDoes) {
    AddCamera(*scene, Vector3(0, 0, 6));
    // A box turned so that three faces show, each lit differently; the mirrored twin is its
    // reflection across x = 0, so mirrored points must match in colour.
    const MeshPtr cube = Primitives::Cube(Vector3(1.0f));
    const MaterialPtr lit = MakeMaterial("Lit", Color(0.9f, 0.9f, 0.9f, 1.0f));
    MeshRenderer* plain = AddRenderer(*scene, "Plain", cube, lit, Vector3(1.2f, 0, 0));
    plain->sceneObject()->transform()->SetLocalEulerAngles(Vector3(25.0f, 35.0f, 0.0f));
    SceneObject* mirror = scene->CreateObject("Mirror");
    mirror->transform()->SetLocalScale(Vector3(-1.0f, 1.0f, 1.0f));
    MeshRenderer* twin = AddRenderer(*scene, "Twin", cube, lit, Vector3(1.2f, 0, 0), mirror->transform());
    twin->sceneObject()->transform()->SetLocalEulerAngles(Vector3(25.0f, 35.0f, 0.0f));
    renderer->lightDirection = Vector3(0.0f, 1.0f, 0.3f);  // symmetric across x = 0
    const PixelImage image = Draw();
    EXPECT_EQ(renderer->stats().drawCalls, 2) << "the mirrored twin draws in its own call";
    for (const Vector3& p :
         {Vector3(1.2f, 0.0f, 0.6f), Vector3(1.0f, 0.3f, 0.6f), Vector3(1.4f, -0.2f, 0.6f)}) {
        const Color a = ColorOf(image, p), b = ColorOf(image, Vector3(-p.x, p.y, p.z));
        EXPECT_LT(glm::length(Vector3(a) - Vector3(b)), 0.06f) << p.x << " " << p.y;
        EXPECT_GT(a.r, 0.2f) << "the box is drawn";
    }
}

TEST_F(RendererTest, ASceneWithoutACameraShowsOnlyBarsAndBrokenMeshesAreSkipped) {
    renderer->barColor = Color(0, 0, 1, 1);
    PixelImage image = Draw();
    EXPECT_EQ(ColorAt(image, {270, 480}), Color(0, 0, 1, 1));

    AddCamera(*scene);
    auto broken = std::make_shared<Mesh>();
    broken->AddVertex(Vector3(0), Vector3(0, 0, 1), Vector2(0));
    broken->AddTriangle(0, 1, 2);  // indices past the vertices
    broken->Finish();
    AddRenderer(*scene, "Broken", broken, MakeMaterial("M", Color(1.0f)), Vector3(0.0f));
    AddRenderer(*scene, "Empty", std::make_shared<Mesh>(), MakeMaterial("M", Color(1.0f)), Vector3(0.0f));
    AddRenderer(*scene, "No mesh", nullptr, nullptr, Vector3(0.0f));
    LogCapture log;
    image = Draw();
    EXPECT_EQ(renderer->stats().drawCalls, 0);
    EXPECT_TRUE(log.Contains("index past its vertices"));
}

}  // namespace
