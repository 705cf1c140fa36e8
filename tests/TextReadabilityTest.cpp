// Every text of the interface reads on a phone held at arm's length: big enough, with a WCAG AA
// contrast (4.5:1) against what is drawn behind it, and with its letters inside its rectangle and
// the plate it is drawn on, clear of the other texts beside it. Checked over every text of the built
// scene, each shown in turn with its panel (menu, HUD, end screens, gift box, settings, shop with each
// tab open, challenge panel, notices), and over the labels of the ad network's full-screen ad and
// banner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MetaSceneFixture.h"
#include "content/ColorVision.h"
#include "engine/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIOverlay.h"
#include "meta/ChallengeManager.h"
#include "meta/ShopManager.h"
#include "render/FontAtlas.h"
#include "scene/HudScene.h"

namespace {

using meta_test::MetaSceneFixture;

// The smallest text: 12 pt on a 6-inch phone, measured on its em. The reference screen is 1080 x 1920,
// 9:16; a 6-inch diagonal at 9:16 is 6 * 9 / sqrt(9^2 + 16^2) = 2.94 inches wide, so the 1080
// reference pixels of a row span 2.94 inches: 367 reference pixels an inch. 12 pt is 12/72 = 1/6
// inch, an em of 61.2 reference pixels. A text's size (font size times the element's scale on
// screen) is the height of its line, ascender to descender (stb's pixel height), which for DejaVu
// Sans is (1901 + 483) / 2048 = 1.164 em: read from the face itself, so the smallest size is
// 61.2 x 1.164 = 71.2.
float InterfaceLineHeightInEms() {
    std::vector<uint8_t> regular, bold;
    ReadFontFaces(regular, bold);
    const float ems = LineHeightInEms(regular);
    if (ems <= 0.0f) {
        ADD_FAILURE() << "no interface font";
        return 1.0f;
    }
    return ems;
}
// The smallest text (12 pt on the em) on a screen of a shape (height over width) and diagonal: the
// screen's 1080 reference units span its width.
float MinTextSize(float aspect, float inches) {
    const float inchesWide = inches / std::sqrt(1.0f + aspect * aspect);
    return Screen::referenceWidth / inchesWide * 12.0f / 72.0f * InterfaceLineHeightInEms();
}
const float kMinTextSize = MinTextSize(16.0f / 9.0f, 6.0f);
constexpr float kMinContrast = 4.5f;
// Letters of two texts side by side keep apart by at least this much of their size, about a space
// (lines above each other may come as close as the lines of a paragraph).
constexpr float kWordGap = 0.2f;

Color Over(const Color& top, const Color& below) {
    const float a = std::clamp(top.a, 0.0f, 1.0f);
    return Color(top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a), top.b * a + below.b * (1 - a),
                 1.0f);
}

// One layer that may lie under a point: its colour there, and whether it may be missing (a bar's
// fill can be empty there).
struct Layer {
    Color color;
    bool mayBeMissing;
};

// The colours a point of a text may sit on, from layers listed topmost first. Translucent layers
// are laid over what is below them down to the first opaque one. A layer that may be missing gives
// both the colour with it and the colour without it. Where no opaque layer lies below, the point is
// over the 3D scene, whose colour changes with the level and the camera: black and white stand for
// its two extremes.
std::vector<Color> Backgrounds(const std::vector<Layer>& layers, size_t from = 0) {
    if (from == layers.size()) return {Color(0, 0, 0, 1), Color(1, 1, 1, 1)};
    const Layer& layer = layers[from];
    std::vector<Color> out;
    if (layer.color.a >= 0.999f) {
        out.push_back(Color(layer.color.r, layer.color.g, layer.color.b, 1));
    } else {
        for (const Color& below : Backgrounds(layers, from + 1)) out.push_back(Over(layer.color, below));
    }
    if (layer.mayBeMissing)
        for (const Color& below : Backgrounds(layers, from + 1)) out.push_back(below);
    return out;
}

struct Finding {
    std::string name, text;
    float size;
    float contrast;     // the worst over its backgrounds
    std::string spill;  // where its letters leave their rectangle or plate; empty when they do not
};

std::string Describe(const Finding& f) {
    char line[200];
    std::snprintf(line, sizeof line, "%s \"%s\": size %.1f, contrast %.2f", f.name.c_str(), f.text.c_str(),
                  f.size, f.contrast);
    return line + f.spill;
}

// The interface's font as the renderer lays texts out with it (baked here, leaving the user's cache
// of the atlas alone).
const FontAtlas& Font() {
    static FontAtlas atlas;
    if (!atlas.isLoaded()) {
        const char* cache = std::getenv("KNIT_FONT_CACHE");
        const std::string saved = cache ? cache : "";
        ::setenv("KNIT_FONT_CACHE", "", 1);
        EXPECT_TRUE(atlas.Load()) << "no interface font";
        if (cache)
            ::setenv("KNIT_FONT_CACHE", saved.c_str(), 1);
        else
            ::unsetenv("KNIT_FONT_CACHE");
    }
    return atlas;
}

// The box the letters of a text take on the screen, laid out as the renderer lays it out; empty
// for a text with nothing to draw.
Rect InkBox(const Text& text, const Rect& screen, float size) {
    std::vector<FontAtlas::Quad> quads;
    Font().Layout(text.text, size, text.bold, text.wrap, screen,
                  Vector2(text.horizontalAlign(), text.verticalAlign()), quads);
    if (quads.empty()) return Rect{screen.center().x, screen.center().y, 0, 0};
    Vector2 lo = quads[0].screen.min(), hi = quads[0].screen.max();
    for (const FontAtlas::Quad& q : quads) {
        lo = glm::min(lo, q.screen.min());
        hi = glm::max(hi, q.screen.max());
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Whether a point lies inside a rectangle with rounded corners (the radius clamped to half the
// shorter side, as drawn), give or take a pixel.
bool InsideRounded(Vector2 p, const Rect& r, float radius) {
    constexpr float kSlack = 1.0f;
    radius = std::min(radius, std::min(r.width, r.height) * 0.5f);
    const Vector2 inner = glm::clamp(p, r.min() + radius, r.max() - radius);
    return glm::distance(p, inner) <= radius + kSlack;
}

float WorstContrast(const Color& text, const std::vector<Color>& backgrounds) {
    float worst = 21.0f;
    for (const Color& b : backgrounds) worst = std::min(worst, ColorVision::ContrastRatio(Over(text, b), b));
    return worst;
}

// Texts that the game fills in while playing, judged at the widest they get: a wallet of six digits
// (the bot has over 80,000 coins after one round of the campaign), full marks, the longest messages
// and gift names, a bonus level's coins. The other texts are judged as built ("0" where empty).
const std::map<std::string, std::string>& WidestTexts() {
    static const std::map<std::string, std::string> widest = {
        {"topBarCoinsText", "999999"},
        {"coinsText", "999999"},
        {"unlockButtonText", "2000"},
        {"finalPercentageText", "100% Match"},
        {"finalTotalPercentage", "100%"},
        {"finalTotalWorldPercentage", "Better than 100% of the players!"},
        {"boxProgressText", "100%"},
        {"progressText", "99%"},
        {"endItemText", "New Item Unlocked!"},
        {"boxGiftNameText", "NEW BACKGROUND!"},
        {"bonusTextUI", "9999"},
    };
    return widest;
}

// Whether an object woken to show a text lies between it and the lowest object it shares with
// another: the text is then shown in a state of their panel that the other is not part of.
bool ShownInAnotherState(SceneObject* text, SceneObject* other, const std::vector<SceneObject*>& woken) {
    std::set<SceneObject*> theirs;
    for (SceneObject* o = other; o; o = o->parent()) theirs.insert(o);
    for (SceneObject* o = text; o && !theirs.count(o); o = o->parent())
        if (std::find(woken.begin(), woken.end(), o) != woken.end()) return true;
    return false;
}

class TextReadabilityTest : public MetaSceneFixture {
  protected:
    // The colour of an image at a point of the screen: its colour times its sprite's texel there.
    static Color ImageColorAt(const UIDrawItem& item, Vector2 p) {
        Color c = item.image->drawColor();
        if (const TexturePtr& sprite = item.image->sprite) {
            sprite->Ready();
            const float u = (p.x - item.screen.x) / item.screen.width;
            const float v = 1.0f - (p.y - item.screen.y) / item.screen.height;
            const Color texel =
                sprite->GetPixel(std::clamp(static_cast<int>(u * sprite->width), 0, sprite->width - 1),
                                 std::clamp(static_cast<int>(v * sprite->height), 0, sprite->height - 1));
            c = c * texel;
        }
        return c;
    }

    // Shows the text as it is shown in the game, with every object above it active, judges it and
    // puts everything back.
    Finding Judge(Text* text) {
        std::vector<SceneObject*> woken;
        for (SceneObject* o = text->sceneObject(); o; o = o->parent())
            if (!o->activeSelf()) woken.push_back(o);
        for (auto it = woken.rbegin(); it != woken.rend(); ++it) (*it)->SetActive(true);
        const bool wasEnabled = text->enabled();
        text->SetEnabled(true);
        const std::string was = text->text;
        if (const auto widest = WidestTexts().find(text->sceneObject()->name); widest != WidestTexts().end())
            text->text = widest->second;
        else if (text->text.empty())
            text->text = "0";  // filled in while playing

        SceneObject* parent = text->sceneObject()->parent();
        Finding finding{(parent ? parent->name + "/" : std::string()) + text->sceneObject()->name,
                        text->text,
                        0.0f,
                        0.0f,
                        {}};
        list.Build(*scene);
        const auto& items = list.items();
        const auto at =
            std::find_if(items.begin(), items.end(), [&](const UIDrawItem& i) { return i.text == text; });
        EXPECT_NE(at, items.end()) << finding.name << " is never drawn";
        if (at != items.end()) {
            finding.size = text->fontSize * at->rect->screenScale().y;
            // The background: the images drawn before the text whose rectangle holds the middle of
            // the text's rectangle, topmost first. A scroll list's clip is left out: scrolled into
            // view, a cell shows the text on the same images.
            const Vector2 p = at->screen.center();
            std::vector<Layer> layers;
            for (auto below = std::make_reverse_iterator(at); below != items.rend(); ++below) {
                if (!below->image || !below->screen.Contains(p)) continue;
                const bool filled = below->image->fillMethod != Image::FillMethod::None;
                layers.push_back({ImageColorAt(*below, p), filled});
                if (!filled && layers.back().color.a >= 0.999f) break;
            }
            finding.contrast = WorstContrast(text->drawColor(), Backgrounds(layers));
            // Its letters stay inside its rectangle and inside the plate it is drawn on (the topmost
            // flat, mostly opaque image under its middle), rounded corners and all.
            const Rect ink = InkBox(*text, at->screen, finding.size);
            const UIDrawItem* plate = nullptr;
            for (auto below = std::make_reverse_iterator(at); below != items.rend() && !plate; ++below)
                if (below->image && !below->image->sprite && below->rotation == 0.0f &&
                    below->image->drawColor().a > 0.5f && below->screen.Contains(p))
                    plate = &*below;
            const Vector2 corners[] = {
                ink.min(), ink.max(), {ink.xMin(), ink.yMax()}, {ink.xMax(), ink.yMin()}};
            for (const Vector2& corner : corners) {
                if (!InsideRounded(corner, at->screen, 0.0f) &&
                    finding.spill.find("rect") == std::string::npos)
                    finding.spill += ", letters outside its rectangle";
                if (plate &&
                    !InsideRounded(corner, plate->screen,
                                   plate->image->cornerRadius * plate->rect->screenScale().y) &&
                    finding.spill.find("plate") == std::string::npos)
                    finding.spill += ", letters outside its plate " + plate->object->name;
            }
            // Its letters run into no other text shown with it on its screen (as drawn: a scroll
            // list's cell only inside its viewport). A text shown in another state of their panel
            // than the other one (the gift box's EQUIP in place of its OPEN) is never seen with it.
            const float gap = kWordGap * finding.size;
            Rect mine{ink.x - gap, ink.y, ink.width + 2 * gap, ink.height};
            if (at->clip) mine = mine.Intersect(*at->clip);
            for (const UIDrawItem& other : items) {
                if (!other.text || other.text == text || other.canvas != at->canvas ||
                    ShownInAnotherState(text->sceneObject(), other.object, woken))
                    continue;
                Rect theirs =
                    InkBox(*other.text, other.screen, other.text->fontSize * other.rect->screenScale().y);
                if (other.clip) theirs = theirs.Intersect(*other.clip);
                const Rect common = mine.Intersect(theirs);
                if (common.width > 0 && common.height > 0)
                    finding.spill += ", letters on those of " + other.object->name;
            }
            // Nothing of its own screen hides it: no opaque image drawn after it over its middle (a
            // list's cell scrolled out of its viewport is not shown at all).
            const bool inView = !at->clip || at->clip->Contains(p);
            for (auto above = std::next(at); inView && above != items.end(); ++above)
                if (above->image && above->canvas == at->canvas && above->screen.Contains(p) &&
                    above->image->drawColor().a > 0.5f)
                    ADD_FAILURE() << finding.name << " is under " << above->object->name;
        }

        text->text = was;
        text->SetEnabled(wasEnabled);
        for (SceneObject* o : woken) o->SetActive(false);
        return finding;
    }

    void Check(Text* text) {
        ASSERT_NE(text, nullptr);
        const Finding f = Judge(text);
        EXPECT_GE(f.size, minTextSize) << Describe(f);
        EXPECT_GE(f.contrast, kMinContrast) << Describe(f);
        EXPECT_TRUE(f.spill.empty()) << Describe(f);
    }
    /// Checks every text of the scene not seen yet.
    void CheckEveryText(std::set<std::string>& seen) {
        std::vector<Text*> texts;
        scene->ForEachObject([&](SceneObject& o) {
            for (const auto& c : o.components())
                if (auto* t = dynamic_cast<Text*>(c.get())) texts.push_back(t);
        });
        for (Text* text : texts)
            if (seen.insert(text->sceneObject()->parent()->name + "/" + text->sceneObject()->name).second)
                Check(text);
    }

    float minTextSize = kMinTextSize;

    UIDrawList list;
};

TEST_F(TextReadabilityTest, EveryTextOfTheSceneIsBigEnoughAndStandsOutFromWhatIsBehindIt) {
    std::set<std::string> seen;
    auto judgeAll = [&] { CheckEveryText(seen); };
    // The challenge list as a player sees it, every level unlocked, new or scored (a completed one
    // shows stars, no score), so that each score stands on the frame it is shown on.
    std::vector<int>& levels = game->challengeLevels;
    for (size_t i = 0; i < levels.size(); ++i) levels[i] = i % 2 == 0 ? 0 : 99;
    auto* challenges = scene->FindObjectOfType<ChallengeManager>(true);
    ASSERT_NE(challenges, nullptr);
    challenges->OpenChallenges(false);
    challenges->CloseChallenges();
    judgeAll();
    // The shop with each of its tabs open: the open tab's plate is another colour.
    ShopManager* shop = ShopManager::Instance();
    for (int tab = ShopManager::kCategoryCount - 1; tab >= 0; --tab) {
        shop->ChangeShopTab(tab);
        for (int i = 0; i < ShopManager::kCategoryCount; ++i)
            Check(Find("shopTab" + std::to_string(i) + "Label")->GetComponent<Text>());
    }
    // The notice that the run keeps no progress, in its longest words, on its plate at the top.
    BuildNotice(*scene, "Save in use");
    judgeAll();
    // One text of each panel at least, so that none was left out of the walk.
    for (const char* name : {"startButtonLabel", "streakLabel", "undoLabel", "topBarCoinsText", "claimLabel",
                             "continueButtonLabel", "boxTitle", "bonusEndTitle", "settingsTitle",
                             "colorAssistToggleLabel", "shopTitle", "unlockButtonText", "challengeTitle",
                             "progressText", "newChallengeTitle", "noticeText"})
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const std::string& s) {
            return s.substr(s.find('/') + 1) == name;
        })) << name;
    for (const auto& [name, widest] : WidestTexts())
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                                [&](const std::string& s) { return s.substr(s.find('/') + 1) == name; }))
            << name << " was not judged at \"" << widest << "\"";
}

// Other shapes of screen: taller phones (held to the reference's smallest size, as the interface is
// laid out on the same 1080 units across) and a 4:3 tablet, where the panels' cards are shrunk to
// fit and the smallest tablet is 7.9 inches (12 pt there is 44 units). Every text reads.
struct ScreenShape {
    const char* name;
    float height, insetBottom, insetTop, inches;
};

class TextReadabilityShapeTest : public TextReadabilityTest,
                                 public ::testing::WithParamInterface<ScreenShape> {
  protected:
    void BeforeBuild() override {
        Screen::Set(GetParam().height, GetParam().insetBottom, GetParam().insetTop);
        if (GetParam().height < Screen::referenceHeight)
            minTextSize = MinTextSize(GetParam().height / Screen::referenceWidth, GetParam().inches);
    }
    void TearDown() override {
        TextReadabilityTest::TearDown();
        Screen::Reset();
    }
};

TEST_P(TextReadabilityShapeTest, EveryTextReads) {
    std::set<std::string> seen;
    CheckEveryText(seen);
    EXPECT_GT(seen.size(), 100u);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TextReadabilityShapeTest,
                         ::testing::Values(ScreenShape{"19_5x9", 2340.0f, 94.0f, 130.0f, 6.0f},
                                           ScreenShape{"21x9", 2520.0f, 0.0f, 72.0f, 6.0f},
                                           ScreenShape{"4x3", 1440.0f, 28.0f, 34.0f, 7.9f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextReadabilityTest, TheAdLabelsAreBigEnoughAndStandOutFromTheirCard) {
    // The labels of the ad layer sit on its flat shapes: the background of a label is the shapes
    // drawn before it that hold the middle of its rectangle, topmost first.
    auto judge = [](const char* state) {
        std::vector<UIOverlayShape> shapes;
        ASSERT_NE(CurrentUIOverlay(), nullptr);
        CurrentUIOverlay()->Draw(shapes);
        int labels = 0;
        for (size_t i = 0; i < shapes.size(); ++i) {
            if (shapes[i].label.empty()) continue;
            ++labels;
            const Vector2 p = shapes[i].rect.center();
            std::vector<Layer> layers;
            for (size_t j = i; j-- > 0;) {
                if (!shapes[j].label.empty() || !shapes[j].rect.Contains(p)) continue;
                layers.push_back({shapes[j].color, false});
                if (shapes[j].color.a >= 0.999f) break;
            }
            const Finding f{state,
                            shapes[i].label,
                            shapes[i].fontSize,
                            WorstContrast(shapes[i].color, Backgrounds(layers)),
                            {}};
            EXPECT_GE(f.size, kMinTextSize) << Describe(f);
            EXPECT_GE(f.contrast, kMinContrast) << Describe(f);
        }
        EXPECT_GT(labels, 0) << state;
    };
    network->LoadBanner(BannerSize::Standard, BannerPosition::Bottom);
    Seconds(2.0f);
    judge("banner");
    network->ShowInterstitial();
    Frames(1);
    judge("interstitial");
    Seconds(40.0f);
    judge("interstitial at its end");
    network->Close();
    network->ShowRewardedVideo("Shop");
    Frames(1);
    judge("rewarded");
    Seconds(40.0f);
    judge("rewarded at its end");
}

}  // namespace
