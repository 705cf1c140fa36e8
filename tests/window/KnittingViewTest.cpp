// The item being knitted is wholly on screen and clear of every piece of the HUD, for every item of
// every level, once the board has zoomed onto it, and the customer's other items beside it lie under
// none of the HUD either: on the reference screen and on the shapes of the
// phones and tablets the game is played on, with their safe-area insets.
#include <cstdio>

#include "board/BallBehaviour.h"
#include "engine/Camera.h"
#include "engine/Screen.h"
#include "engine/ui/Text.h"
#include "ports/AdNetworkPort.h"
#include "ports/AdOverlay.h"
#include "scene/BoardScene.h"
#include "ui/ItemRequest.h"
#include "window/ScreenFixture.h"

namespace {

using screentest::Overlap;

class KnittingViewTest : public screentest::ScreenFixture {
  protected:
    /// Screen boxes of what the HUD shows while knitting, by name.
    std::vector<std::pair<std::string, Rect>> HudBoxes() const {
        std::vector<std::pair<std::string, Rect>> boxes;
        auto add = [&](SceneObject* object) {
            if (Shown(object)) boxes.emplace_back(object->name, ScreenRectOf(object));
        };
        for (const char* name :
             {"pBHolder", "restartButton", "settingsButton", "shopButton", "topBarCoinsHolder", "undoButton",
              "undoLabelPlate", "coinBonusObject", "autoBonusObject", "tutorialHand"})
            add(Find(name));
        for (ItemRequest* icon : ui->reqList) add(icon->sceneObject());
        // The yarn balls, as drawn.
        for (BallBehaviour* ball : game->currentPattern->balls) {
            if (!Shown(ball->sceneObject())) continue;
            const Rect box = ItemBox(ball->transform());
            boxes.emplace_back(ball->sceneObject()->name, box);
        }
        if (const LocalAdNetwork* ads = AdOverlay::Network(); ads && ads->banner().visible)
            boxes.emplace_back("banner", AdOverlay::Banner(ads->banner()));
        return boxes;
    }

    /// What is wrong with where the item is: off the safe part of the screen, or the names of the
    /// HUD pieces it lies under; and pairs of HUD pieces that lie over each other. Empty when
    /// nothing is.
    std::string Problems(const Rect& item) const {
        std::string problems;
        if (item.xMin() < 0 || item.xMax() > Screen::width() || item.yMin() < Screen::safeBottom() ||
            item.yMax() > Screen::height() - Screen::safeTop())
            problems += " off-screen";
        const auto hud = HudBoxes();
        for (const auto& [name, box] : hud)
            if (Overlap(item, box)) problems += " " + name;
        // The unpick button's label band is part of it; the balls keep clear of the button as
        // drawn, which is checked on its own.
        auto isBall = [](const std::string& name) { return name.rfind("Ball", 0) == 0; };
        for (size_t a = 0; a < hud.size(); ++a)
            for (size_t b = a + 1; b < hud.size(); ++b)
                if (!isBall(hud[a].first) && !isBall(hud[b].first) && Overlap(hud[a].second, hud[b].second) &&
                    !(hud[a].first == "undoButton" && hud[b].first == "undoLabelPlate"))
                    problems += " " + hud[a].first + "/" + hud[b].first;
        return problems;
    }

    /// Zooms onto every item of every level in turn and checks it lies inside the safe part of the
    /// screen and under none of the HUD; the items at `shots` are drawn. The number of bad items.
    int CheckEveryItem(const std::vector<int>& shots, const std::string& shotPrefix = "") {
        OpenMenu(0);
        int bad = 0;
        for (int level = 0; level < static_cast<int>(PatternManager::clientWishList.size()); ++level) {
            const int items =
                static_cast<int>(PatternManager::clientWishList[static_cast<size_t>(level)].size());
            for (int slot = 0; slot < items; ++slot) {
                game->currentLevel = level;
                game->currentClientItem = slot;
                ui->StartLevel();
                for (int i = 0; i < slot; ++i) ui->reqList[static_cast<size_t>(i)]->Finish();
                Run(2.7f);  // the zoom onto the item
                const Rect item = ItemBox(game->currentPattern->thisT);
                const int itemIndex =
                    PatternManager::clientWishList[static_cast<size_t>(level)][static_cast<size_t>(slot)];
                std::string problems = Problems(item) + SizeProblems(item);
                // The other items beside it lie under nothing of the HUD either.
                const auto& holders = game->currentPattern->oldPatterns;
                for (size_t other = 0; other < holders.size(); ++other) {
                    if (static_cast<int>(other) == slot) continue;
                    const Rect beside = ItemBox(holders[other]);
                    for (const auto& [name, box] : HudBoxes())
                        if (Overlap(beside, box))
                            problems += " slot " + std::to_string(other) + " under " + name;
                }
                if (std::find(shots.begin(), shots.end(), itemIndex) != shots.end())
                    Shot("item" + std::to_string(itemIndex));
                if (!problems.empty()) {
                    ++bad;
                    std::printf("%slevel %d slot %d item %d box x %.0f..%.0f y %.0f..%.0f:%s\n",
                                shotPrefix.c_str(), level, slot, itemIndex, item.xMin(), item.xMax(),
                                item.yMin(), item.yMax(), problems.c_str());
                }
                EXPECT_TRUE(problems.empty())
                    << "level " << level << " item " << itemIndex << ":" << problems;
            }
        }
        std::printf("%s%d items with problems\n", shotPrefix.c_str(), bad);
        return bad;
    }
    virtual void Shot(const std::string& name) { Draw(name); }
    /// What is wrong with the item's size where it lies; empty when nothing is.
    virtual std::string SizeProblems(const Rect&) const { return ""; }
};

TEST_F(KnittingViewTest, EveryItemIsWhollyInSightAndClearOfTheHud) {
    CheckEveryItem({12, 3, 15, 1});
}

class KnittingAspectTest : public KnittingViewTest, public ::testing::WithParamInterface<screentest::Shape> {
  protected:
    void SetUp() override {
        KnittingViewTest::SetUp();
        if (IsSkipped()) return;
        UseShape(GetParam());
    }
    void Shot(const std::string& name) override { Draw(name); }
};

TEST_P(KnittingAspectTest, EveryItemIsWhollyInSightAndClearOfTheHud) {
    const float expected = std::clamp(1080.0f * GetParam().height / screentest::kWidth, 1440.0f, 2520.0f);
    ASSERT_NEAR(Screen::height(), expected, 1.0f) << "the screen takes the display's shape";
    CheckEveryItem({3, 15, 1, 40}, std::string(GetParam().name) + "-");
}

// The game view is drawn wherever the interface leaves it, above a banner that stands on a home
// bar's inset too: the item and the balls show, not the empty background.
TEST_P(KnittingAspectTest, TheItemAndTheBallsAreDrawnWhereTheyAre) {
    StartLevel(1);
    const PixelImage image = Draw("drawn");
    const Color background = Camera::main()->backgroundColor;
    std::vector<std::pair<std::string, Vector2>> points{
        {"item", ItemBox(game->currentPattern->thisT).center()}};
    for (BallBehaviour* ball : game->currentPattern->balls)
        if (Shown(ball->sceneObject()))
            points.emplace_back(ball->sceneObject()->name, ItemBox(ball->transform()).center());
    ASSERT_GE(points.size(), 3u);
    for (const auto& [what, point] : points)
        EXPECT_GT(screentest::Distance(ColorAt(image, point), background), 0.1f) << what << " is not drawn";

    // The balls keep clear of the interface at the bottom (the round unpick button as a circle, the
    // band of its label as a band with round ends), inside the safe part of the screen.
    for (BallBehaviour* ball : game->currentPattern->balls) {
        if (!Shown(ball->sceneObject())) continue;
        const Rect box = ItemBox(ball->transform());
        const Vector2 centre = box.center();
        const float radius = std::min(box.width, box.height) * 0.5f;
        EXPECT_GE(centre.y - radius, Screen::safeBottom()) << ball->sceneObject()->name;
        for (const auto& [name, hud] : HudBoxes()) {
            if (name == "undoButton") {
                EXPECT_GT(glm::distance(centre, hud.center()), radius + hud.width * 0.5f)
                    << ball->sceneObject()->name << " under " << name;
            } else if (name == "undoLabelPlate") {
                const float end = hud.height * 0.5f;
                const Vector2 nearest = glm::clamp(centre, hud.min() + end, hud.max() - end);
                EXPECT_GT(glm::distance(centre, nearest) - end, radius)
                    << ball->sceneObject()->name << " under " << name;
            } else if (name == "tutorialHand" || name == "banner") {
                const Vector2 nearest = glm::clamp(centre, hud.min(), hud.max());
                EXPECT_GT(glm::distance(centre, nearest), radius)
                    << ball->sceneObject()->name << " under " << name;
            }
        }
    }
}

// A fresh install's first item shows the hint to hold a yarn ball: it lies over none of the items
// (on a tablet's shorter screen the knitting window otherwise reaches below its top), and when it
// goes at the first stitch the item being knitted stays as it is.
TEST_P(KnittingAspectTest, TheFirstPlayHintLiesOverNoneOfTheItems) {
    ASSERT_TRUE(game->isFirstTime) << "a fresh install";
    ASSERT_TRUE(RunUntil([&] { return Shown(Find("startButton")); }, 20.0f));
    Tap("startButton");
    Run(3.0f);
    SceneObject* hint = Find("tutorialHand");
    ASSERT_TRUE(Shown(hint));
    const Rect item = ItemBox(game->currentPattern->thisT);
    EXPECT_EQ(Problems(item), "");
    const auto& holders = game->currentPattern->oldPatterns;
    for (size_t slot = 1; slot < holders.size(); ++slot)
        EXPECT_FALSE(Overlap(ItemBox(holders[slot]), ScreenRectOf(hint)))
            << "slot " << slot << " under the hint";
    Draw("hint");

    SceneObject* ball = Find("Ball0");
    scene->FingerDown(ball);
    Run(0.5f);
    scene->FingerUp(ball);
    ASSERT_FALSE(Shown(hint)) << "the hint goes at the first stitch";
    Run(1.0f);
    const Rect after = ItemBox(game->currentPattern->thisT);
    EXPECT_NEAR(after.height, item.height, 1.0f) << "the item keeps its size";
    EXPECT_NEAR(after.y, item.y, 1.0f);
}

// The money bag starts and ends its flight out of sight, however wide the view.
TEST_P(KnittingAspectTest, TheMoneyBagStartsAndEndsOutOfSight) {
    StartLevel(1);  // item 3 shows the bag
    SceneObject* bag = Find("moneyBag");
    ASSERT_TRUE(Shown(bag));
    auto outOfSight = [&] {
        const Rect box = ItemBox(bag->transform());
        return box.xMax() < 0.0f || box.xMin() > Screen::width();
    };
    EXPECT_TRUE(outOfSight()) << "waiting to start";
    Run(6.0f);
    EXPECT_FALSE(outOfSight()) << "flying";
    Run(6.0f);
    EXPECT_TRUE(outOfSight()) << "at the end of its flight";
}

// A tablet's shorter screen shows the 3D view smaller, and the HUD keeps its distances from the
// edges: the item takes the room down to just above the hint there (left of the unpick button's
// column), so that it is not knitted smaller than the gap between the bars and the HUD's bottom
// pieces would leave it. Every item fills that room across or up, unless it is already at the
// most the board enlarges, and still lies under none of the HUD.
class TabletKnittingTest : public KnittingViewTest {
  protected:
    void SetUp() override {
        KnittingViewTest::SetUp();
        if (IsSkipped()) return;
        UseShape(screentest::ShapeNamed("4x3"));
    }
    std::string SizeProblems(const Rect& item) const override {
        const float bottom = Screen::safeBottom() + BoardLayout::kKnitShortBottom;
        const float top =
            Screen::height() - Screen::safeTop() -
            (Screen::referenceHeight - BoardLayout::kKnitScreen[1] - BoardLayout::kKnitScreen[3]);
        const float across = BoardLayout::kKnitShortRight - BoardLayout::kKnitScreen[0];
        const float fill = std::max(item.height / (top - bottom), item.width / across);
        tallest = std::max(tallest, item.height);
        const float scale = game->currentPattern->transform()->localScale().x;
        if (scale >= game->currentPattern->maxKnitScale - 0.01f || fill >= 0.78f) return "";
        char text[96];
        std::snprintf(text, sizeof text, " small: %.0f x %.0f in a room of %.0f x %.0f", item.width,
                      item.height, across, top - bottom);
        return text;
    }
    mutable float tallest = 0.0f;
};

TEST_F(TabletKnittingTest, EveryItemTakesTheRoomDownToTheHintAndStaysClearOfTheHud) {
    ASSERT_NEAR(Screen::height(), 1440.0f, 1.0f);
    CheckEveryItem({3, 1}, "4x3-");
    // The gap between the HUD's pieces alone (from above the unpick button's label to below the
    // streak bar) is about 240 units there; the tallest items take well over that.
    EXPECT_GT(tallest, 300.0f);
}

INSTANTIATE_TEST_SUITE_P(Aspects, KnittingAspectTest, ::testing::ValuesIn(screentest::kPhoneShapes),
                         screentest::ShapeName);

// The window changes shape while the game runs (a phone turned and back, a browser's canvas
// resized): the board is fitted to the new shape on the next frame, whatever it is doing, and the
// game goes on as it was.
struct Resize {
    const char* name;
    screentest::Shape from, to;
};
void PrintTo(const Resize& resize, std::ostream* out) {
    *out << resize.name;
}
using screentest::ShapeNamed;
const Resize kResizes[] = {
    {"16x9_to_4x3", ShapeNamed("16x9"), ShapeNamed("4x3")},
    {"4x3_to_21x9", ShapeNamed("4x3"), ShapeNamed("21x9")},
    {"21x9_to_4x3", ShapeNamed("21x9"), ShapeNamed("4x3")},
    {"16x9_to_19_5x9", ShapeNamed("16x9"), ShapeNamed("19_5x9")},
};

class ResizeTest : public KnittingViewTest, public ::testing::WithParamInterface<Resize> {
  protected:
    void SetUp() override {
        KnittingViewTest::SetUp();
        if (IsSkipped()) return;
        UseShape(GetParam().from);
    }
    Transform* BoardTransform() const { return game->currentPattern->transform(); }
    bool Zooming() const { return scene->tweens().CountOnTarget(BoardTransform()) > 0; }
};

TEST_P(ResizeTest, MidKnitTheItemIsFittedAgainAtOnce) {
    StartLevel(2);  // the sock
    ASSERT_FALSE(Zooming());
    ASSERT_TRUE(Problems(ItemBox(game->currentPattern->thisT)).empty()) << "in sight before the resize";
    SceneObject* ball = Find("Ball0");
    scene->FingerDown(ball);
    Run(1.0f);
    const int knitted = engine->currentNode;
    ASSERT_GT(knitted, 0) << "the needles are knitting";

    UseShape(GetParam().to);
    Frame(*scene, kFrameStep);
    const std::string problems = Problems(ItemBox(game->currentPattern->thisT));
    Draw("after");
    EXPECT_TRUE(problems.empty()) << "right after the resize:" << problems;
    EXPECT_LE(engine->currentNode - knitted, 1) << "the knitting goes on where it was";
    EXPECT_TRUE(game->isPlaying);
    Run(0.5f);
    EXPECT_GT(engine->currentNode, knitted) << "and keeps going under the finger";
    scene->FingerUp(ball);
}

TEST_P(ResizeTest, MidZoomTheZoomLandsOnTheNewFit) {
    OpenMenu(2);
    Tap("startButton");
    ASSERT_TRUE(RunUntil([&] { return Zooming(); }, 5.0f)) << "the zoom onto the first item";
    Run(0.2f);
    UseShape(GetParam().to);
    Frame(*scene, kFrameStep);
    EXPECT_TRUE(Zooming()) << "the zoom keeps its time";
    ASSERT_TRUE(RunUntil([&] { return !Zooming(); }, 2.0f));
    const std::string problems = Problems(ItemBox(game->currentPattern->thisT));
    EXPECT_TRUE(problems.empty()) << "where the zoom landed:" << problems;
}

INSTANTIATE_TEST_SUITE_P(Shapes, ResizeTest, ::testing::ValuesIn(kResizes),
                         [](const ::testing::TestParamInfo<Resize>& info) { return info.param.name; });

}  // namespace

namespace {

// What the HUD says: the streak bar is labelled, the two power-up badges never lie on each other or
// on the item, and a failed item's TRY AGAIN says what passes.
TEST_F(KnittingViewTest, TheHudSaysWhatEachBarMeansAndWhatPasses) {
    StartLevel(1);  // item 3: two yarns
    SceneObject* label = Find("streakLabel");
    ASSERT_TRUE(Shown(label));
    EXPECT_EQ(label->GetComponent<Text>()->text, "STREAK");
    ui->coinBonusObject->SetActive(true);
    ui->autoBonusObject->SetActive(true);
    const Rect rush = ScreenRectOf(ui->coinBonusObject), autoKnit = ScreenRectOf(ui->autoBonusObject);
    const Rect item = ItemBox(game->currentPattern->thisT);
    EXPECT_FALSE(Overlap(rush, autoKnit)) << "the badges lie on each other";
    EXPECT_FALSE(Overlap(rush, item));
    EXPECT_FALSE(Overlap(autoKnit, item));
    EXPECT_FALSE(Overlap(rush, ScreenRectOf(ui->pBHolder)));
    Draw("badges");
    ui->coinBonusObject->SetActive(false);
    ui->autoBonusObject->SetActive(false);

    KnitCurrentItem(false);  // every stitch in the wrong yarn
    ASSERT_TRUE(RunUntil([&] { return Shown(ui->restartForceButton); }, 5.0f));
    Run(1.6f);
    SceneObject* need = Find("restartForceNeedLabel");
    ASSERT_TRUE(Shown(need));
    EXPECT_EQ(need->GetComponent<Text>()->text, "60% Match needed");
    EXPECT_FALSE(Overlap(ScreenRectOf(ui->restartForceButton), item)) << "TRY AGAIN hides the item";
    EXPECT_FALSE(Overlap(ScreenRectOf(ui->resultHolder()), item)) << "the result hides the item";
    Draw("failed");
}

}  // namespace
