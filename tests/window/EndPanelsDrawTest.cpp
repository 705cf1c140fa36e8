// The end-of-item panel and the gift box as they are drawn and touched: the gift panel that opens
// over CONTINUE puts none of its buttons where the finger is already going and takes no touch for
// its first moments; CONTINUE looks disabled for as long as it ignores taps.
#include "engine/ui/Image.h"
#include "engine/ui/UIInput.h"
#include "window/ScreenFixture.h"

namespace {

using screentest::Distance;
using screentest::Overlap;
using screentest::PixelBox;

class EndPanelsDrawTest : public screentest::ScreenFixture {
  protected:
    void OpenItemPanel(int analyticsLevel) {
        game->currentLevel = 0;
        game->currentClientItem = 1;
        game->currentAnalyticsLevel = analyticsLevel;
        BusSystem::CallItemDoneViewProgress();
    }
    Rect ContinueRect() const { return ScreenRectOf(Find("continueButton")); }
    /// The gift panel's pieces that lie where a finger aimed at CONTINUE lands (within about a
    /// fingertip of it), by name.
    std::string InContinuesReach() const {
        const Rect next = ContinueRect();
        const Rect reach{next.x - 60.0f, next.y - 60.0f, next.width + 120.0f, next.height + 120.0f};
        std::string found;
        for (const char* name : {"loseItButton", "requestBoxGiftButton", "equipButton", "boxGiftNameText"})
            if (Overlap(ScreenRectOf(Find(name)), reach)) found += std::string(" ") + name;
        return found;
    }
    /// A finger's tap at a point of the reference screen, through the interface's hit-testing.
    void FingerTap(Vector2 point) {
        UIInput input(*scene);
        input.PointerDown(point);
        input.PointerUp(point);
    }
    /// Mean colour of a picture's box.
    Color Mean(const PixelImage& image, const PixelBox& box) const {
        Vector3 sum(0.0f);
        int n = 0;
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x, ++n) sum += Vector3(At(image, x, y));
        return Color(sum / static_cast<float>(std::max(1, n)), 1.0f);
    }
};

TEST_F(EndPanelsDrawTest, TheGiftPanelPutsNoButtonWhereContinueIs) {
    OpenItemPanel(4);  // the fifth item fills the box
    ASSERT_TRUE(RunUntil([&] { return Shown(ui->boxPanel); }, 3.0f)) << "the box is offered";
    const Rect next = ContinueRect();
    EXPECT_EQ(InContinuesReach(), "") << "lies where CONTINUE is";

    // Drawn: at CONTINUE's place the gift panel shows only its dimmed backdrop over the panel below.
    Run(0.6f);
    const PixelImage over = Draw();
    ui->boxPanel->SetActive(false);
    const PixelImage below = Draw("below");
    ui->boxPanel->SetActive(true);
    const Color backdrop = ui->boxPanel->GetComponent<Image>()->color;
    const PixelBox box = PixelBox::Of(next);
    int off = 0, total = 0;
    for (int y = box.y0; y < box.y1; y += 2)
        for (int x = box.x0; x < box.x1; x += 2, ++total) {
            const Color dimmed(glm::mix(Vector3(At(below, x, y)), Vector3(backdrop), backdrop.a), 1.0f);
            off += Distance(At(over, x, y), dimmed) > 0.1f;
        }
    EXPECT_LT(off, total / 50) << "something of the gift panel is drawn over CONTINUE";

    // The tap meant for CONTINUE loses nothing.
    FingerTap(next.center());
    EXPECT_TRUE(Shown(ui->boxPanel)) << "the box is still offered";
    EXPECT_TRUE(Shown(ui->endClientPanel));
}

TEST_F(EndPanelsDrawTest, APanelThatOpensOverAnotherTakesNoTouchAtFirst) {
    OpenItemPanel(4);
    ASSERT_TRUE(RunUntil([&] { return Shown(ui->boxPanel); }, 3.0f));
    const Vector2 lose = ScreenRectOf(ui->loseItButton).center();
    FingerTap(lose);
    EXPECT_TRUE(Shown(ui->boxPanel)) << "a tap in the panel's first moments does nothing";
    auto* button = ui->loseItButton->GetComponent<Button>();
    EXPECT_FALSE(button->IsInteractive());
    Run(0.6f);
    EXPECT_TRUE(button->IsInteractive());
    FingerTap(lose);
    EXPECT_FALSE(Shown(ui->boxPanel)) << "afterwards the panel's buttons work";
    EXPECT_TRUE(ui->canContinueBox);
}

TEST_F(EndPanelsDrawTest, ContinueLooksDisabledWhileItIgnoresTaps) {
    OpenItemPanel(2);
    Run(0.6f);
    auto* button = Find("continueButton")->GetComponent<Button>();
    EXPECT_FALSE(ui->canContinueBox) << "the unlock fill runs";
    EXPECT_FALSE(button->interactable()) << "shown as not yet interactable";
    const PixelBox box = PixelBox::Of(ContinueRect());
    const Color closed = Mean(Draw("closed"), box);
    FingerTap(ContinueRect().center());
    EXPECT_TRUE(Shown(ui->endClientPanel));

    ASSERT_TRUE(RunUntil([&] { return ui->canContinueBox; }, 3.0f));
    EXPECT_TRUE(button->interactable());
    const Color open = Mean(Draw("open"), box);
    EXPECT_GT(Distance(open, closed), 0.1f) << "the button's look changes when it starts taking taps";
    FingerTap(ContinueRect().center());
    EXPECT_FALSE(Shown(ui->endClientPanel));
}

// At every phone's shape, and after the window changes shape under the open panels, the gift panel
// keeps its buttons away from CONTINUE, takes no touch at first, and a tap meant for CONTINUE loses
// nothing.
class EndPanelsShapeTest : public EndPanelsDrawTest,
                           public ::testing::WithParamInterface<screentest::Shape> {};

TEST_P(EndPanelsShapeTest, TheGiftPanelKeepsClearOfContinueAtEveryShapeAndAfterAResize) {
    UseShape(GetParam());
    OpenItemPanel(4);
    ASSERT_TRUE(RunUntil([&] { return Shown(ui->boxPanel); }, 3.0f));
    EXPECT_EQ(InContinuesReach(), "") << "lies where CONTINUE is";
    FingerTap(ScreenRectOf(ui->loseItButton).center());
    EXPECT_TRUE(Shown(ui->boxPanel)) << "a tap in the panel's first moments does nothing";

    // Turned to the other extreme while both panels are open.
    const bool tall = GetParam().height > screentest::kHeight;
    UseShape(screentest::ShapeNamed(tall ? "4x3" : "21x9"));
    Frame(*scene, kFrameStep);
    Draw("resized");
    EXPECT_EQ(InContinuesReach(), "") << "after the resize, lies where CONTINUE is";
    Run(0.6f);
    FingerTap(ContinueRect().center());
    EXPECT_TRUE(Shown(ui->boxPanel)) << "the box is still offered";
    EXPECT_TRUE(Shown(ui->endClientPanel));
}

INSTANTIATE_TEST_SUITE_P(Aspects, EndPanelsShapeTest, ::testing::ValuesIn(screentest::kPhoneShapes),
                         screentest::ShapeName);

}  // namespace
