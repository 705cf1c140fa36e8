// The interface over the scene: images (colour, sprite, fills, rounded corners), texts in the
// baked font, hierarchy order, scroll clipping, and the offline ad network's banner and ad.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/MeshRenderer.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIRect.h"
#include "ports/AdOverlay.h"
#include "ports/Services.h"
#include "render/GLCapture.h"
#include "render/GLRenderer.h"
#include "render/GLUIPainter.h"
#include "scene/Primitives.h"
#include "support/DrawCapture.h"
#include "window/StitchScene.h"
#include "window/TestContext.h"

namespace {

// Paints small interfaces with the real renderer into an offscreen picture and judges them by its
// pixels and the renderer's counts. Elements are placed in units of the 1080 x 1920 reference
// screen with y going up, while the picture is 540 x 960 with its rows going down; At and
// DarkPixels convert between the two. A test adds its elements, calls Draw and then samples
// points, and the renderer's stats are read after the Draw they belong to.
class InterfacePaintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip leaves SetUp here, but TearDown still runs, with the pointers empty.
        if (!teststage::SharedContext()) GTEST_SKIP() << "no display or no OpenGL ES 3.0 context";
        Time::Reset();
        InstallLocalServices("");
        scene = std::make_unique<Scene>();
        scene->MakeCurrent();
        renderer = std::make_unique<GLRenderer>();
        ASSERT_TRUE(renderer->Initialize());
        target = std::make_unique<GLRenderTarget>();
        ASSERT_TRUE(target->Create(540, 960));
        renderer->SetFramebufferSize(540, 960);
        // White like kWhite, so a sample that finds kWhite means nothing was drawn there, and bare
        // background adds nothing to DarkPixels.
        teststage::AddCamera(*scene)->backgroundColor = Color(1, 1, 1, 1);
        canvas = UICanvas::Create(*scene, "Canvas", nullptr);
    }
    void TearDown() override {
        renderer.reset();
        target.reset();
        scene.reset();
        // Replaces the services again so that a banner or ad still showing does not reach the next
        // test.
        InstallLocalServices("");
    }

    // An element at a rectangle of its parent (x, y from the parent's bottom-left; the canvas is the
    // reference screen).
    UIRect* Element(const char* name, Rect r, SceneObject* parent = nullptr) {
        UIRect* e = UIRect::Create(*scene, name, parent ? parent : canvas->sceneObject());
        e->Place({0.0f, 0.0f}, {r.x, r.y}, {r.width, r.height});
        return e;
    }
    Image* Picture(const char* name, Rect r, Color color, SceneObject* parent = nullptr) {
        Image* image = Element(name, r, parent)->sceneObject()->AddComponent<Image>();
        image->color = color;
        return image;
    }

    PixelImage Draw() { return knit_test::Draw(*renderer, *scene, *target, 540, 960, knit_test::ShotName()); }

    // The colour at a point of the reference screen.
    static Color At(const PixelImage& image, float x, float y) {
        // Halves the units and flips y: the point (400, 1550) is read at column 200, row 959 - 775
        // = 184. The clamp keeps points on the far edges inside the picture, so y = 1920 gives row
        // 0 rather than -1.
        const int px = std::clamp(static_cast<int>(x * 0.5f), 0, 539);
        const int py = std::clamp(959 - static_cast<int>(y * 0.5f), 0, 959);
        const uint8_t* c = image.At(px, py);
        return Color(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
    }
    // Compares channel by channel and ignores alpha; the default tolerance allows about 7 steps of
    // 255 in each channel.
    static bool Near(Color a, Color b, float tolerance = 0.03f) {
        return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
               std::fabs(a.b - b.b) <= tolerance;
    }
    // Pixels of the rectangle darker than half grey.
    static int DarkPixels(const PixelImage& image, Rect r) {
        // There is no clamping here, so the rectangle must lie within the reference screen. kRed
        // and kBlue also fall under the limit of 384 (their channels add up to about 332 and 358),
        // so a count stands for glyphs only where the ground is light.
        int n = 0;
        for (int y = static_cast<int>(r.y * 0.5f); y < static_cast<int>(r.yMax() * 0.5f); ++y)
            for (int x = static_cast<int>(r.x * 0.5f); x < static_cast<int>(r.xMax() * 0.5f); ++x) {
                const uint8_t* c = image.At(x, 959 - y);
                if (c[0] + c[1] + c[2] < 3 * 128) ++n;
            }
        return n;
    }

    std::unique_ptr<Scene> scene;
    std::unique_ptr<GLRenderer> renderer;
    std::unique_ptr<GLRenderTarget> target;
    UICanvas* canvas = nullptr;
};

const Color kRed(0.9f, 0.2f, 0.2f, 1.0f), kBlue(0.2f, 0.3f, 0.9f, 1.0f), kWhite(1, 1, 1, 1);

TEST_F(InterfacePaintTest, ImagesShowTheirColourSpriteFillAndRoundedCorners) {
    Image* panel = Picture("panel", {100, 1400, 400, 300}, kRed);
    panel->cornerRadius = 80.0f;
    // A child is drawn over its parent; a later sibling over an earlier one.
    Picture("badge", {50, 50, 100, 100}, kBlue, panel->sceneObject());

    auto sprite = std::make_shared<Texture>("Sprite", 2, 2, Color(0, 1, 0, 1));
    sprite->SetPixel(0, 0, Color(0, 0, 0, 1));  // top-left texel black
    sprite->SetPixel(1, 0, Color(0, 0, 0, 1));
    sprite->nearestFilter = true;
    Image* picture = Picture("picture", {600, 1400, 300, 300}, kWhite);
    picture->sprite = sprite;

    Image* bar = Picture("bar", {100, 1000, 800, 100}, kBlue);
    bar->fillMethod = Image::FillMethod::Horizontal;
    bar->fillAmount = 0.5f;
    Image* dial = Picture("dial", {300, 400, 400, 400}, kRed);
    dial->fillMethod = Image::FillMethod::Radial;
    dial->fillOrigin = 2;  // from the top, clockwise: a quarter covers the top-right
    dial->fillAmount = 0.25f;
    Image* hidden = Picture("hidden", {800, 200, 100, 100}, kRed);
    hidden->SetEnabled(false);

    const PixelImage image = Draw();
    EXPECT_TRUE(Near(At(image, 400, 1550), kRed));
    EXPECT_TRUE(Near(At(image, 104, 1404), kWhite)) << "the rounded corner leaves the corner empty";
    EXPECT_TRUE(Near(At(image, 104, 1550), kRed)) << "the straight edge reaches the side";
    EXPECT_TRUE(Near(At(image, 200, 1500), kBlue)) << "the child over its parent";
    EXPECT_TRUE(Near(At(image, 750, 1650), Color(0, 0, 0, 1))) << "the sprite's top row at the top";
    EXPECT_TRUE(Near(At(image, 750, 1450), Color(0, 1, 0, 1)));
    EXPECT_TRUE(Near(At(image, 300, 1050), kBlue)) << "the filled half";
    EXPECT_TRUE(Near(At(image, 700, 1050), kWhite)) << "the empty half";
    EXPECT_TRUE(Near(At(image, 600, 700), kRed)) << "top-right quarter of the dial";
    EXPECT_TRUE(Near(At(image, 400, 700), kWhite));
    EXPECT_TRUE(Near(At(image, 600, 500), kWhite));
    EXPECT_TRUE(Near(At(image, 850, 250), kWhite)) << "a disabled image is not drawn";
    // One call per run of one program and texture: the rounded panel, the flat badge, the sprite,
    // the flat bar and the dial; never one per piece.
    EXPECT_LE(renderer->stats().drawCalls, 5);
}

// Square pieces that no viewport cuts are drawn by cheaper programs (flat colours sample nothing,
// opaque ones are not blended); inside its corners a rounded piece is drawn by the full program.
// Both must give the same pixels, over a background that shows through where they are see-through.
// In the first frame flat colours are drawn by the full program (the flat one is made after it, so
// that the first frame comes sooner): it too must give the pixels of the later frames.
TEST_F(InterfacePaintTest, SquarePiecesGiveThePixelsOfTheFullProgram) {
    auto sprite = std::make_shared<Texture>("Sprite", 2, 2, Color(0.2f, 0.7f, 0.4f, 1.0f));
    sprite->SetPixel(0, 0, Color(0.9f, 0.1f, 0.3f, 1.0f));
    sprite->nearestFilter = true;
    auto seeThrough = std::make_shared<Texture>("SeeThrough", 2, 2, Color(0.1f, 0.5f, 0.9f, 0.4f));
    seeThrough->nearestFilter = true;
    struct Case {
        const char* what;
        Color color;
        TexturePtr texture;
    };
    const Case cases[] = {
        {"an opaque flat colour", Color(0.2f, 0.3f, 0.9f, 1.0f), nullptr},
        {"a see-through flat colour", Color(0.9f, 0.4f, 0.1f, 0.45f), nullptr},
        {"an opaque picture", Color(1.0f, 0.8f, 0.6f, 1.0f), sprite},
        {"a picture of see-through texels", Color(1.0f), seeThrough},
        {"an opaque picture tinted see-through", Color(1.0f, 1.0f, 1.0f, 0.6f), sprite},
    };
    // Under each pair, a striped backdrop for what shows through.
    for (int i = 0; i < 5; ++i)
        Picture("stripe", {0, 1700.0f - i * 360.0f, 1080, 100}, Color(0.1f, 0.6f, 0.3f, 1));
    for (int i = 0; i < 5; ++i) {
        const float y = 1600.0f - i * 360.0f;
        for (int rounded = 0; rounded < 2; ++rounded) {
            Image* piece = Picture("piece", {100.0f + rounded * 500.0f, y, 300, 300}, cases[i].color);
            piece->sprite = cases[i].texture;
            piece->cornerRadius = rounded ? 60.0f : 0.0f;
        }
    }
    const PixelImage first = Draw();
    EXPECT_EQ(renderer->ui()->programCount(), 2) << "the first frame needs the full and the plain program";
    const PixelImage image = Draw();
    EXPECT_EQ(renderer->ui()->programCount(), 3) << "the flat program, made for the second frame";
    ASSERT_EQ(first.width, image.width);
    ASSERT_EQ(first.height, image.height);
    int differing = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            differing += !std::equal(first.At(x, y), first.At(x, y) + 3, image.At(x, y));
    EXPECT_EQ(differing, 0) << "pixels of the first frame that the cheaper programs draw otherwise";
    for (int i = 0; i < 5; ++i) {
        const float y = 1600.0f - i * 360.0f;
        for (float dy : {50.0f, 150.0f, 250.0f}) {  // on the stripe and beside it
            const int py = 959 - static_cast<int>((y + dy) * 0.5f);
            for (float dx : {100.0f, 200.0f}) {
                const uint8_t* square = image.At(static_cast<int>((100.0f + dx) * 0.5f), py);
                const uint8_t* round = image.At(static_cast<int>((600.0f + dx) * 0.5f), py);
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(square[c], round[c]) << cases[i].what << " at " << dx << ", " << dy;
            }
        }
    }
}

TEST_F(InterfacePaintTest, ARadialFillFirstShownInALaterFrameIsDrawnWhereItsTurnSays) {
    Picture("panel", {100, 1400, 400, 300}, kBlue);
    EXPECT_TRUE(Near(At(Draw(), 300, 1550), kBlue));
    // The radial fills' program is made for the frame that first draws one.
    Image* dial = Picture("dial", {300, 400, 400, 400}, kRed);
    dial->fillMethod = Image::FillMethod::Radial;
    dial->fillOrigin = 0;  // from the bottom, counter-clockwise: a quarter covers the bottom-right
    // The direction decides the side: clockwise from the bottom would fill the bottom-left
    // quarter, where the sample at (400, 500) expects white.
    dial->fillClockwise = false;
    dial->fillAmount = 0.25f;
    const PixelImage image = Draw();
    EXPECT_TRUE(Near(At(image, 600, 500), kRed)) << "bottom-right quarter of the dial";
    EXPECT_TRUE(Near(At(image, 400, 500), kWhite));
    EXPECT_TRUE(Near(At(image, 600, 700), kWhite));
    EXPECT_TRUE(Near(At(image, 300, 1550), kBlue)) << "the panel beside it as before";
}

TEST_F(InterfacePaintTest, TextsAreDrawnInTheirRectanglesAndScrollViewportsClip) {
    // Checked first, so that a missing font is reported as such and not as too few dark pixels.
    ASSERT_TRUE(renderer->ui()->font().isLoaded()) << "DejaVu Sans is needed (fonts-dejavu-core)";
    Picture("card", {100, 1300, 880, 300}, Color(0.95f, 0.95f, 0.9f, 1.0f));
    Text* title = Element("title", {100, 1300, 880, 300})->sceneObject()->AddComponent<Text>();
    title->text = "87% Match";
    title->fontSize = 96.0f;
    title->color = Color(0.1f, 0.1f, 0.1f, 1.0f);
    Text* left = Element("left", {100, 900, 880, 200})->sceneObject()->AddComponent<Text>();
    left->text = "Coins";
    left->alignment = Text::Alignment::MiddleLeft;
    left->color = Color(0, 0, 0, 1);

    // A clipping viewport: the part of its child outside it stays hidden.
    UIRect* viewport = Element("viewport", {100, 300, 400, 200});
    viewport->clipsChildren = true;
    // The row reaches from x 100 to 900 but the viewport ends at 500. The sample at 700 is
    // therefore inside the row and outside the viewport, and only clipping can leave it white.
    Picture("row", {0, 0, 800, 200}, kBlue, viewport->sceneObject());

    const PixelImage image = Draw();
    const int inTitle = DarkPixels(image, {100, 1300, 880, 300});
    EXPECT_GT(inTitle, 1500) << "the title's glyphs";
    EXPECT_EQ(DarkPixels(image, {100, 1620, 880, 200}), 0) << "nothing above the card";
    // Centred: glyphs on both sides of the middle; left-aligned: only on the left.
    EXPECT_GT(DarkPixels(image, {100, 1300, 440, 300}), 200);
    EXPECT_GT(DarkPixels(image, {540, 1300, 440, 300}), 200);
    EXPECT_GT(DarkPixels(image, {100, 900, 300, 200}), 100);
    EXPECT_EQ(DarkPixels(image, {540, 900, 440, 200}), 0);
    EXPECT_TRUE(Near(At(image, 300, 400), kBlue));
    EXPECT_TRUE(Near(At(image, 700, 400), kWhite)) << "clipped by the viewport";
}

TEST_F(InterfacePaintTest, TheAdNetworksBannerAndFullScreenAdCoverTheInterface) {
    Picture("hud", {0, 0, 1080, 1920}, kBlue);
    LocalAdNetwork* ads = AdOverlay::Network();
    ASSERT_NE(ads, nullptr);
    ads->LoadBanner(BannerSize::Standard, BannerPosition::Bottom);
    // The banner is expected to show after a single step of the network.
    ads->Update(1.0f / 60.0f);
    ASSERT_TRUE(ads->banner().visible);
    PixelImage image = Draw();
    // A wide tolerance makes this check stricter: a colour merely close to the interface's blue
    // does not pass as the banner.
    EXPECT_FALSE(Near(At(image, 20, 20), kBlue, 0.2f)) << "the banner along the bottom";
    EXPECT_TRUE(Near(At(image, 20, 400), kBlue));

    ads->ShowRewardedVideo("EndCoins");
    ASSERT_TRUE(ads->screen().visible);
    image = Draw();
    EXPECT_FALSE(Near(At(image, 20, 400), kBlue, 0.2f)) << "the ad covers the screen";
    EXPECT_FALSE(Near(At(image, 20, 1900), kBlue, 0.2f));
    // The cover checks above need no font; only the count of the ad's dark pixels depends on one.
    if (renderer->ui()->font().isLoaded()) {
        EXPECT_GT(DarkPixels(image, {0, 0, 1080, 1920}), 1000);
    }
}

// The overlay is opaque, so what it covers is left undrawn: the scene under the banner's strip
// (up to the strip's edge and no further) and everything under a full-screen ad.
TEST_F(InterfacePaintTest, NothingIsDrawnBeneathTheAdNetworksOverlay) {
    MaterialPtr red = MakeMaterial("Red", kRed);
    // Without lighting the wall keeps the plain kRed that the samples beside the strip are
    // compared with.
    red->unlit = true;
    teststage::AddRenderer(*scene, "Wall", Primitives::Quad(Vector2(40.0f)), red, Vector3(0.0f));
    Picture("badge", {400, 800, 280, 280}, kBlue);
    LocalAdNetwork* ads = nullptr;
    // Both edges are tried, as the uncovered part of the scene lies below the strip in one case
    // and above it in the other. After the loop, ads is the bottom banner's network, which then
    // shows the full-screen ad.
    for (BannerPosition position : {BannerPosition::Top, BannerPosition::Bottom}) {
        InstallLocalServices("");  // a fresh network: it loads one banner only
        ads = AdOverlay::Network();
        ASSERT_NE(ads, nullptr);
        ads->LoadBanner(BannerSize::Standard, position);
        ads->Update(1.0f / 60.0f);
        ASSERT_TRUE(ads->banner().visible);
        const Rect strip = AdOverlay::Banner(ads->banner());
        const PixelImage image = Draw();
        // The wall is the scene's only object and still counts once, since the strip hides just a
        // part of it; the badge is not counted among the instances.
        EXPECT_EQ(renderer->stats().instances, 1);
        // The rows right beside the strip still show the scene.
        const float beside = position == BannerPosition::Bottom ? strip.yMax() + 1.0f : strip.y - 1.0f;
        EXPECT_TRUE(Near(At(image, 540, beside), kRed, 0.05f));
        EXPECT_FALSE(Near(At(image, 540, strip.center().y), kRed, 0.3f)) << "the banner is on top";
    }

    ads->ShowRewardedVideo("EndCoins");
    ASSERT_TRUE(ads->screen().visible);
    // The picture is not needed here, but the stats change only by drawing.
    Draw();
    EXPECT_EQ(renderer->stats().instances, 0) << "the scene is hidden by the ad";
    // The ad's own calls serve as the baseline, so the check holds however many the ad takes.
    const int adCalls = renderer->stats().drawCalls;
    Picture("more", {100, 100, 200, 200}, kWhite);
    Draw();
    EXPECT_EQ(renderer->stats().drawCalls, adCalls) << "interface elements under the ad are not drawn";
}

}  // namespace
