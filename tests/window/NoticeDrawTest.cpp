// The notice that a run keeps no progress can stay up a whole session (a browser that keeps
// nothing, a second window on the save, a disk that filled), so it hides nothing a player needs:
// on every screen it can show over (the menu, the first item with its hint, the end of an item and
// of a customer, the shop, the settings), at the shapes of phones and tablets, it lies over none of
// their buttons, labels, bars, yarn balls, items or the customer, and inside the safe part of the
// screen, clear of the banner.
#include "engine/ui/UICanvas.h"
#include "flow/CustomerController.h"
#include "ports/AdOverlay.h"
#include "scene/HudScene.h"
#include "ui/ItemRequest.h"
#include "window/ScreenFixture.h"

namespace {

using screentest::Overlap;

class NoticeDrawTest : public screentest::ScreenFixture,
                       public ::testing::WithParamInterface<screentest::Shape> {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        if (IsSkipped()) return;
        UseShape(GetParam());
        BuildNotice(*scene, "Save in use");
    }
    /// The sorting order of the canvas an interface piece is drawn on.
    static int CanvasOrder(const SceneObject* object) {
        for (; object; object = object->parent())
            if (const UICanvas* canvas = object->GetComponent<UICanvas>()) return canvas->sortingOrder;
        return 0;
    }

    /// What the notice lies over on this screen (the names of the pieces shown that it overlaps and
    /// that are drawn under it: a panel on a canvas above the HUD covers the notice instead), or
    /// that it is out of the safe part of the screen; empty when nothing.
    std::string Covered(std::initializer_list<const char*> names, const std::vector<Rect>& drawn = {},
                        const char* drawnWhat = "") {
        SceneObject* strip = Find("noticeStrip");
        if (!Shown(strip)) return " not shown";
        const Rect notice = ScreenRectOf(strip);
        std::string problems;
        float bottom = Screen::safeBottom();
        if (const LocalAdNetwork* ads = AdOverlay::Network(); ads && ads->banner().visible)
            bottom = AdOverlay::Banner(ads->banner()).yMax();
        if (notice.xMin() < 0.0f || notice.xMax() > Screen::width() || notice.yMin() < bottom ||
            notice.yMax() > Screen::height() - Screen::safeTop())
            problems += " out of sight";
        for (const char* name : names) {
            SceneObject* object = Find(name);
            if (!object) {
                problems += std::string(" (no ") + name + ")";
                continue;
            }
            if (Shown(object) && CanvasOrder(object) <= CanvasOrder(strip) &&
                Overlap(notice, ScreenRectOf(object)))
                problems += std::string(" ") + name;
        }
        for (const Rect& box : drawn)
            if (Overlap(notice, box))
                problems += std::string(" ") + drawnWhat + " (y " + std::to_string(box.yMin()) + ".." +
                            std::to_string(box.yMax()) + " x " + std::to_string(box.xMin()) + ".." +
                            std::to_string(box.xMax()) + ")";
        return problems;
    }
    /// The screen box of the customer at the table, as drawn.
    std::vector<Rect> Customer() const {
        auto* customers = scene->FindObjectOfType<CustomerController>();
        if (!customers || !customers->thisT) return {};
        return {ItemBox(customers->thisT)};
    }
    /// The screen boxes of the yarn balls shown, as drawn.
    std::vector<Rect> Balls() const {
        std::vector<Rect> boxes;
        for (int k = 0; k < 3; ++k)
            if (SceneObject* ball = Find("Ball" + std::to_string(k)); Shown(ball))
                boxes.push_back(ItemBox(ball->transform()));
        return boxes;
    }
    std::vector<Rect> RequestIcons() const {
        std::vector<Rect> boxes;
        for (ItemRequest* icon : ui->reqList)
            if (Shown(icon->sceneObject())) boxes.push_back(ScreenRectOf(icon->sceneObject()));
        return boxes;
    }
};

TEST_P(NoticeDrawTest, TheNoticeHidesNothingOnAnyScreenItShowsOver) {
    ASSERT_TRUE(game->isFirstTime) << "a fresh install: the first item shows the hint";
    ASSERT_TRUE(RunUntil([&] { return Shown(Find("startButton")); }, 20.0f)) << "the menu opens";
    Run(0.5f);
    const char* top[] = {"settingsButton", "shopButton", "topBarCoinsHolder"};
    EXPECT_EQ(Covered({top[0], top[1], top[2], "startButton", "challengeButton", "challengeNewImg"},
                      Customer(), "customer"),
              "")
        << "menu";
    Draw("menu");

    Tap("settingsButton");
    Run(0.5f);
    EXPECT_EQ(Covered({"settingsCard", "settingsTitle", "settingsCloseButton", "soundToggle", "musicToggle",
                       "vibrationToggle", "colorAssistToggle"}),
              "")
        << "settings";
    Draw("settings");
    Tap("settingsCloseButton");
    Run(0.5f);

    Tap("shopButton");
    Run(0.5f);
    EXPECT_EQ(Covered({"shopPanel", "shopTitle", "shopCloseButton", "shopTab0", "shopTab2", "shopCell0",
                       "shopCell2", "shopUnlockButton", "shopRewardedButton"}),
              "")
        << "shop";
    Draw("shop");
    Tap("shopCloseButton");
    Run(0.5f);

    // The first item with the hint to hold a yarn ball; the item and the customer's others.
    Tap("startButton");
    Run(3.0f);
    ASSERT_TRUE(Shown(Find("tutorialHand")));
    // (The customer is out of the view, above the table.)
    std::vector<Rect> models = Balls();
    for (const Transform* holder : game->currentPattern->oldPatterns) models.push_back(ItemBox(holder));
    const std::vector<Rect> icons = RequestIcons();
    models.insert(models.end(), icons.begin(), icons.end());
    EXPECT_EQ(Covered({top[0], top[1], top[2], "tutorialHand", "undoButton", "restartButton", "pBHolder",
                       "streakLabel", "itemRequestContainer"},
                      models, "an item, a ball or a request icon"),
              "")
        << "knitting";
    Draw("knitting");

    // The end of each item, its result above the panel; then the end of the customer.
    KnitWholeCustomer([&](int slot) {
        Run(0.6f);
        if (slot != 0) return;
        EXPECT_EQ(Covered({top[0], top[1], top[2], "endCard", "continueButton", "resultHolder"}), "")
            << "end of item";
        Draw("end of item");
    });
    // The end of the customer: the average's card with its ribbon, the two claims.
    Run(1.0f);
    EXPECT_EQ(Covered({top[0], top[1], top[2], "skipPanel", "endGameWinContainer", "claimButton",
                       "claimRewardedButton"}),
              "")
        << "end of customer";
    Draw("end of customer");
}

INSTANTIATE_TEST_SUITE_P(Shapes, NoticeDrawTest, ::testing::ValuesIn(screentest::kPhoneShapes),
                         screentest::ShapeName);

}  // namespace
