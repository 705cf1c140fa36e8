// The interface toolkit: layout rectangles, grid and scroll views, hit-testing and button bindings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ExtensionMethods.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/TouchGuard.h"
#include "engine/ui/Button.h"
#include "engine/ui/FitInScreen.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIOverlay.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIState.h"
#include "support/AddressReuse.h"

namespace {

// Each side is compared to within a thousandth, since scaled and anchored layouts are float sums
// that need not come out exact. The four checks are EXPECTs, so one wrong side does not hide the
// others. A failure is reported at these lines rather than at the caller, which is why callers
// that loop add a SCOPED_TRACE.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

// Googletest builds a new fixture for each test, so every test starts with an empty scene and one
// canvas. The raw pointers handed out by the helpers belong to the scene and go stale once their
// object is destroyed and flushed.
class UIToolkitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scene.MakeCurrent();
        canvas = UICanvas::Create(scene, "Canvas", nullptr);
    }
    // Without a parent the element goes straight under the canvas, so its anchors are fractions of
    // the 1080 x 1920 screen.
    UIRect* Element(const std::string& name, UIRect* parent = nullptr) {
        return UIRect::Create(scene, name, parent ? parent : canvasRect());
    }
    UIRect* canvasRect() { return canvas->sceneObject()->GetComponent<UIRect>(); }
    // A button with an image over the given screen rectangle (anchored at the canvas's bottom-left).
    Button* MakeButton(const std::string& name, Rect r, UIRect* parent = nullptr) {
        UIRect* e = Element(name, parent);
        // Place uses the anchor as the pivot too. With both at (0, 0) the position is the
        // rectangle's bottom-left corner, so r can be passed on unchanged.
        e->Place({0.0f, 0.0f}, {r.x, r.y}, {r.width, r.height});
        // The image is the part a touch lands on. With it disabled, a hit test goes through the
        // button to whatever lies below.
        e->sceneObject()->AddComponent<Image>();
        return e->sceneObject()->AddComponent<Button>();
    }
    Scene scene;
    UICanvas* canvas = nullptr;
};

TEST_F(UIToolkitTest, CanvasIsTheWholeReferenceScreen) {
    // The origin is the bottom-left corner and y grows upwards, so the top edge of the screen is
    // at 1920 in all the sums below.
    ExpectRect(canvasRect()->screenRect(), 0, 0, 1080, 1920);
    // World positions under a canvas are screen positions.
    UIRect* e = Element("e");
    // The transform's position is the pivot point of the element and not a corner, hence the
    // comparison with screenPivot().
    e->transform()->SetPosition({100.0f, 200.0f, 0.0f});
    EXPECT_NEAR(e->screenPivot().x, 100.0f, 1e-3f);
    EXPECT_NEAR(e->screenPivot().y, 200.0f, 1e-3f);
}

// On each axis the size is the parent's size times the anchor span, plus sizeDelta. The pivot
// lands at the pivot's fraction between the two anchors, plus the position. In the last case the
// width is 1080 * 0.5 + 0 = 540 and the left edge is 270 + 5 = 275, because the pivot is on that
// edge. The height is 100 around y = 960, which gives 910.
TEST_F(UIToolkitTest, AnchorsPivotAndPositionGiveTheScreenRectangle) {
    struct Case {
        Vector2 anchorMin, anchorMax, pivot, pos, sizeDelta;
        Rect expected;
    };
    const Case cases[] = {
        // Centred 100 x 100.
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {490, 910, 100, 100}},
        // Top-left corner, pivot at its own top-left, moved in by 20 / 30.
        {{0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 80}, {20, 1810, 200, 80}},
        // Bottom-right, pivot bottom-right.
        {{1, 0}, {1, 0}, {1, 0}, {-10, 10}, {300, 50}, {770, 10, 300, 50}},
        // Stretched across the width, 150 high, on the bottom edge.
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 150}, {0, 0, 1080, 150}},
        // Stretched both ways with a 40 px margin all round.
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-80, -80}, {40, 40, 1000, 1840}},
        // Stretched, pivot off-centre, shifted.
        {{0.25f, 0.5f}, {0.75f, 0.5f}, {0, 0.5f}, {5, 0}, {0, 100}, {275, 910, 540, 100}},
    };
    for (const Case& c : cases) {
        // Elements from earlier rounds stay under the canvas with the same name. They do no harm
        // because the canvas does not arrange its children.
        UIRect* e = Element("e");
        e->SetAnchors(c.anchorMin, c.anchorMax);
        e->SetPivot(c.pivot);
        e->SetSizeDelta(c.sizeDelta);
        e->SetAnchoredPosition(c.pos);
        // All cases fail at the same lines inside ExpectRect, so the trace is what tells them
        // apart.
        SCOPED_TRACE(testing::Message() << "anchors " << c.anchorMin.x << "," << c.anchorMin.y << " pivot "
                                        << c.pivot.x << "," << c.pivot.y);
        ExpectRect(e->screenRect(), c.expected.x, c.expected.y, c.expected.width, c.expected.height);
        // The position must also read back as it was set, whatever the anchors, pivot and size
        // are.
        EXPECT_NEAR(e->anchoredPosition().x, c.pos.x, 1e-3f);
        EXPECT_NEAR(e->anchoredPosition().y, c.pos.y, 1e-3f);
    }
}

TEST_F(UIToolkitTest, NestedRectanglesFollowTheirParents) {
    UIRect* panel = Element("panel");
    panel->Stretch(100, 200, 100, 200);  // 880 x 1520 at (100, 200)
    ExpectRect(panel->screenRect(), 100, 200, 880, 1520);
    UIRect* bar = Element("bar", panel);
    bar->SetAnchors({0, 1}, {1, 1});  // along the panel's top
    bar->SetPivot({0.5f, 1});
    bar->SetSizeDelta({-40, 120});
    bar->SetAnchoredPosition({0, -10});
    // The bar is 880 - 40 = 840 wide and centred on x = 540, so it starts at 120. Its top is 10
    // below the panel's top of 1720, at 1710, and 120 lower is 1590.
    ExpectRect(bar->screenRect(), 120, 1590, 840, 120);
    UIRect* icon = Element("icon", bar);
    // Anchor and pivot are both the middle of the right edge. The icon's right side is at 960 - 5
    // = 955 and its left at 895; it is centred on the bar's middle, y = 1650.
    icon->Place({1, 0.5f}, {-5, 0}, {60, 60});
    ExpectRect(icon->screenRect(), 895, 1620, 60, 60);

    // Resizing the panel later keeps every anchored position: the children move with its edges.
    panel->Stretch(0, 0, 0, 0);
    // The panel now fills the screen, so the bar is 1080 - 40 = 1040 wide with its top at 1910.
    // The icon follows two levels down: its right side is at 1060 - 5 = 1055. Nothing was set on
    // either of them.
    ExpectRect(bar->screenRect(), 20, 1790, 1040, 120);
    ExpectRect(icon->screenRect(), 995, 1820, 60, 60);
    EXPECT_NEAR(icon->anchoredPosition().x, -5.0f, 1e-3f);
}

TEST_F(UIToolkitTest, TransformScaleAndMovesChangeWhatIsDrawn) {
    UIRect* parent = Element("parent");
    parent->Place({0.5f, 0.5f}, {0, 0}, {200, 200});
    UIRect* child = Element("child", parent);
    child->Place({0, 0}, {0, 0}, {50, 50});  // the parent's bottom-left corner
    // Scaling works about the pivot, here the centre (540, 960). The 200 px square from (440, 860)
    // grows to 400 px from (340, 760), and the child in its corner keeps to that corner while
    // doubling from 50 to 100.
    parent->transform()->SetLocalScale({2, 2, 1});
    ExpectRect(parent->screenRect(), 340, 760, 400, 400);
    ExpectRect(child->screenRect(), 340, 760, 100, 100);
    // A tween moving the transform moves the rectangle.
    parent->transform()->SetLocalPosition({100, 0, 0});
    ExpectRect(child->screenRect(), 440, 760, 100, 100);
    // Layout code and tweens see the same state: a move made through the transform shows up in the
    // anchored position.
    EXPECT_NEAR(parent->anchoredPosition().x, 100.0f, 1e-3f);
}

TEST_F(UIToolkitTest, GridPlacesActiveChildrenRowByRow) {
    UIRect* holder = Element("grid");
    // The pivot is the top-left corner as well, so later changes of height move only the bottom
    // edge.
    holder->Place({0, 1}, {0, 0}, {1000, 800});  // top-left of the screen
    auto* grid = holder->sceneObject()->AddComponent<GridLayout>();
    grid->cellSize = {200, 100};
    grid->spacing = {10, 20};
    grid->columns = 3;
    grid->paddingLeft = 5;
    grid->paddingTop = 7;
    std::vector<UIRect*> cells;
    for (int i = 0; i < 6; ++i) cells.push_back(Element("cell" + std::to_string(i), holder));
    cells[1]->sceneObject()->SetActive(false);  // skipped: the others close up
    // Called directly so that the result can be checked without running a frame. Columns start at
    // 5, 5 + 210 = 215 and 425; each row is 100 + 20 = 120 below the one before. The cells get
    // their size from the grid, as none was set on them.
    grid->LayoutChildren();
    // Laid-out order: 0, 2, 3 | 4, 5.
    ExpectRect(cells[0]->screenRect(), 5, 1920 - 7 - 100, 200, 100);
    ExpectRect(cells[2]->screenRect(), 215, 1813, 200, 100);
    ExpectRect(cells[3]->screenRect(), 425, 1813, 200, 100);
    ExpectRect(cells[4]->screenRect(), 5, 1813 - 120, 200, 100);
    ExpectRect(cells[5]->screenRect(), 215, 1693, 200, 100);

    // The 620 is 3 * 200 plus two gaps of 10, and the 995 is the holder's 1000 less the left
    // padding. The spare 375 is halved, so the first cell starts at 5 + 187.5 = 192.5.
    grid->childAlignment = GridLayout::Alignment::UpperCenter;  // block of 3 = 620 wide in 995
    grid->LayoutChildren();
    EXPECT_NEAR(cells[0]->screenRect().x, 5 + (995 - 620) / 2.0f, 1e-3f);

    // The height now comes from the content instead of the 800 given to Place. Five active cells
    // in three columns make two rows: 7 + 100 + 20 + 100 = 227.
    grid->fitHeight = true;
    grid->LayoutChildren();
    EXPECT_NEAR(holder->size().y, 7 + 100 + 20 + 100, 1e-3f);
    // The grid keeps its top edge while fitting (pivot at the top).
    EXPECT_NEAR(holder->screenRect().yMax(), 1920.0f, 1e-3f);
}

TEST_F(UIToolkitTest, GridRunsWhenEnabledAndEveryFrame) {
    UIRect* holder = Element("grid");
    holder->Place({0, 1}, {0, 0}, {600, 600});
    // The holder is hidden while the grid and its children are put together, so that switching it
    // on is what triggers the first layout.
    holder->sceneObject()->SetActive(false);
    auto* grid = holder->sceneObject()->AddComponent<GridLayout>();
    grid->cellSize = {100, 100};
    UIRect* a = Element("a", holder);
    UIRect* b = Element("b", holder);
    holder->sceneObject()->SetActive(true);
    // No frame has run yet. Cell b is already in the second column, so enabling alone must have
    // laid the grid out.
    ExpectRect(b->screenRect(), 100, 1820, 100, 100);
    a->sceneObject()->SetActive(false);
    // Hiding a child is not answered on the spot here; the grid closes the gap during the next
    // frame.
    scene.Step(1 / 60.0f);
    ExpectRect(b->screenRect(), 0, 1820, 100, 100);
}

TEST_F(UIToolkitTest, GridLaysOutAgainWheneverWhatItReadsChanged) {
    // The grid sits in a frame that stretches it, so resizing the frame resizes the grid.
    UIRect* frame = Element("frame");
    frame->Place({0, 1}, {0, 0}, {700, 700});
    UIRect* holder = Element("grid", frame);
    holder->Stretch(10, 10, 10, 10);
    auto* grid = holder->sceneObject()->AddComponent<GridLayout>();
    grid->cellSize = {100, 80};
    grid->columns = 3;
    grid->childAlignment = GridLayout::Alignment::MiddleCenter;
    std::vector<Ref<UIRect>> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(Element("cell" + std::to_string(i), holder));
    UIRect* visitor = Element("visitor", frame);
    UIRect* elsewhere = Element("elsewhere");
    scene.Step(1 / 60.0f);

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a child added", [&] { cells.push_back(Element("late", holder)); }},
        {"a child hidden", [&] { cells[1]->sceneObject()->SetActive(false); }},
        {"a child shown", [&] { cells[1]->sceneObject()->SetActive(true); }},
        {"a child destroyed", [&] { scene.Destroy(cells[0]->sceneObject()); }},
        {"the cell size",
         [&] {
             grid->cellSize = {120, 90};
         }},
        {"the columns", [&] { grid->columns = 2; }},
        {"the padding", [&] { grid->paddingTop = 30; }},
        {"the alignment", [&] { grid->childAlignment = GridLayout::Alignment::UpperLeft; }},
        {"fitting the height", [&] { grid->fitHeight = true; }},
        {"the frame resized",
         [&] {
             frame->SetSizeDelta({500, 900});
         }},
        {"the grid's pivot",
         [&] {
             holder->SetPivot({0.2f, 0.7f});
         }},
        {"a child moved by hand",
         [&] {
             cells[2]->transform()->SetLocalPosition({3, 4, 0});
         }},
        {"a child resized by hand",
         [&] {
             cells[3]->SetSizeDelta({10, 10});
         }},
        {"a child re-anchored by hand",
         [&] {
             cells[3]->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
         }},
        {"a child's pivot",
         [&] {
             cells[4]->SetPivot({0, 0});
         }},
        // Moves alone (nothing made or destroyed) change the grid only when they change its children.
        {"an object elsewhere moved", [&] { elsewhere->transform()->SetParent(frame->transform(), false); }},
        {"a child moved in from elsewhere",
         [&] {
             visitor->transform()->SetParent(holder->transform(), false);
             cells.push_back(visitor);
         }},
        {"the children reordered", [&] { cells[2]->transform()->SetParent(holder->transform(), false); }},
        {"a child moved out", [&] { cells[1]->transform()->SetParent(frame->transform(), false); }},
        {"nothing", [] {}},
    };
    for (const Case& c : cases) {
        c.change();
        scene.Step(1 / 60.0f);
        std::vector<Rect> after;
        for (UIRect* cell : cells)
            if (cell) after.push_back(cell->screenRect());
        // What a layout from scratch gives now.
        grid->LayoutChildren();
        size_t k = 0;
        for (UIRect* cell : cells) {
            if (!cell) continue;
            EXPECT_EQ(cell->screenRect(), after[k++]) << c.what << ", " << cell->name();
        }
    }
}

// A 400 x 600 viewport over a single column of twenty rows. Row i lies between 100 * i and 100 *
// (i + 1) below the content's top, which starts at y = 700, the viewport's top.
class ScrollFixture : public UIToolkitTest {
  protected:
    void SetUp() override {
        // The base set-up has to come first, because Element() needs the scene and the canvas.
        UIToolkitTest::SetUp();
        view = Element("view");
        view->Place({0, 0}, {100, 100}, {400, 600});  // viewport (100,100)-(500,700)
        scroll = view->sceneObject()->AddComponent<ScrollView>();
        content = Element("content", view);
        content->SetAnchors({0, 1}, {1, 1});
        // With anchors and pivot on the top edge, the content grows downwards when the grid fits
        // its height, and the first row stays at the viewport's top.
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 0});
        content->SetAnchoredPosition({0, 0});
        auto* grid = content->sceneObject()->AddComponent<GridLayout>();
        grid->cellSize = {400, 100};
        grid->columns = 1;
        grid->fitHeight = true;  // 20 rows: 2000 high, 1400 hidden
        for (int i = 0; i < 20; ++i) rows.push_back(Element("row" + std::to_string(i), content));
        scroll->content = content;
        // The content is 0 high until the grid has run. Doing it here gives the tests the full
        // scroll range of 2000 - 600 = 1400 from the start.
        grid->LayoutChildren();
    }
    UIRect* view = nullptr;
    UIRect* content = nullptr;
    ScrollView* scroll = nullptr;
    std::vector<UIRect*> rows;
};

TEST_F(ScrollFixture, NormalizedPositionMovesTheContent) {
    // The vertical scale runs from 1 at the top of the content to 0 at its bottom.
    EXPECT_NEAR(scroll->normalizedPosition().y, 1.0f, 1e-4f);  // top edges together
    scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_NEAR(content->screenRect().y, 100.0f, 1e-3f);  // bottom edges together
    scroll->SetVerticalNormalizedPosition(0.5f);
    // Half of the 1400 hidden pixels are now below the viewport, so the content's bottom edge is
    // 700 under the viewport's.
    EXPECT_NEAR(content->screenRect().y, 100.0f - 700.0f, 1e-3f);
    scroll->SetVerticalNormalizedPosition(3.0f);  // clamped
    EXPECT_NEAR(scroll->normalizedPosition().y, 1.0f, 1e-4f);
    // The horizontal axis does not scroll.
    EXPECT_NEAR(content->screenRect().x, 100.0f, 1e-3f);
}

TEST_F(ScrollFixture, CenterOnChildCentresAndClampsAtTheEnds) {
    // Row 10 has its centre 1050 below the content's top and the viewport's centre is 300 below
    // its own, so the content scrolls by 750, well inside the 1400 available. Row 0 would need 50
    // - 300 = -250 and row 19 would need 1950 - 300 = 1650, so those two stop at the ends.
    scroll->CenterOnChild(rows[10]);
    EXPECT_NEAR(rows[10]->screenRect().center().y, 400.0f, 1e-3f);  // the viewport's centre
    scroll->CenterOnChild(rows[0]);                                 // cannot scroll above the top
    EXPECT_NEAR(scroll->normalizedPosition().y, 1.0f, 1e-4f);
    EXPECT_NEAR(rows[0]->screenRect().yMax(), 700.0f, 1e-3f);
    scroll->CenterOnChild(rows[19]);
    EXPECT_NEAR(scroll->normalizedPosition().y, 0.0f, 1e-4f);
    EXPECT_NEAR(rows[19]->screenRect().y, 100.0f, 1e-3f);
}

TEST_F(ScrollFixture, ClippedRowsAreNotTouchedAndDragsScrollWithoutClicking) {
    rows[2]->sceneObject()->AddComponent<Image>();
    auto* visible = rows[2]->sceneObject()->AddComponent<Button>();
    rows[9]->sceneObject()->AddComponent<Image>();
    rows[9]->sceneObject()->AddComponent<Button>();
    UIInput input(scene);
    // Row 9 lies below the viewport at (.., -300..-200): the drawn list clips it away.
    EXPECT_EQ(input.HitTest({300, -250}), nullptr);
    // Row 2 covers y 400 to 500 before any scrolling, so 450 is its middle.
    EXPECT_EQ(input.HitTest({300, 450}), visible);

    int clicks = 0;
    visible->onClick.AddListener([&] { ++clicks; });
    EXPECT_TRUE(input.PointerDown({300, 450}));
    input.PointerMove({300, 500});
    // The content follows the finger up by 200, which brings row 2 to y 600 to 700. The finger is
    // therefore lifted over the very button it pressed, and only the drag keeps this from being a
    // click.
    input.PointerMove({300, 650});
    input.PointerUp({300, 650});
    EXPECT_EQ(clicks, 0);
    // The full 650 - 450 = 200 counts, including the first step of 50.
    EXPECT_NEAR(content->screenRect().yMax(), 700.0f + 200.0f, 1e-3f);  // followed the finger
}

TEST_F(UIToolkitTest, TheTopmostTouchableGraphicTakesTheTouch) {
    Button* under = MakeButton("under", {100, 100, 300, 300});
    Button* over = MakeButton("over", {200, 200, 300, 300});  // later sibling: on top
    UIInput input(scene);
    // The squares overlap from 200 to 400 on both axes, so (150, 150) is on the lower one alone,
    // (250, 250) is on both and (50, 50) is on neither.
    EXPECT_EQ(input.HitTest({150, 150}), under);
    EXPECT_EQ(input.HitTest({250, 250}), over);
    EXPECT_EQ(input.HitTest({50, 50}), nullptr);

    // A label on the upper button does not block it; a child image of a button belongs to it.
    UIRect* label = Element("label", over->sceneObject()->GetComponent<UIRect>());
    label->SetSize({300, 300});
    label->sceneObject()->AddComponent<Text>()->text = "Go";
    EXPECT_EQ(input.HitTest({250, 250}), over);
    // The label now has a touchable graphic of its own above the button's. It has no button, so
    // the hit goes to the one on its parent.
    label->sceneObject()->AddComponent<Image>();
    EXPECT_EQ(input.HitTest({350, 350}), over);

    // An image that is not a raycast target lets the touch through.
    over->sceneObject()->GetComponent<Image>()->raycastTarget = false;
    // Both images have to be switched off, since a hit on the label's image would still lead to
    // the upper button.
    label->sceneObject()->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(input.HitTest({250, 250}), under);
}

TEST_F(UIToolkitTest, HiddenDisabledAndNonInteractableButtons) {
    Button* under = MakeButton("under", {0, 0, 500, 500});
    Button* over = MakeButton("over", {0, 0, 500, 500});
    UIInput input(scene);
    Vector2 p{250, 250};

    over->sceneObject()->SetActive(false);  // hidden: not drawn, not touched
    EXPECT_EQ(input.HitTest(p), under);
    over->sceneObject()->SetActive(true);
    over->sceneObject()->GetComponent<Image>()->SetEnabled(false);  // its image hidden: same
    EXPECT_EQ(input.HitTest(p), under);
    over->sceneObject()->GetComponent<Image>()->SetEnabled(true);

    // Shown but not interactable: the touch stops there and does nothing.
    int underPresses = 0, overPresses = 0;
    under->onPress.AddListener([&] { ++underPresses; });
    over->onPress.AddListener([&] { ++overPresses; });
    over->SetInteractable(false);
    // HitTest gives null both for a blocked touch and for empty space. PointerDown tells them
    // apart: true means that the interface took the touch, even if no button reacts.
    EXPECT_EQ(input.HitTest(p), nullptr);
    EXPECT_TRUE(input.PointerDown(p));  // swallowed by the interface
    input.PointerUp(p);
    EXPECT_EQ(underPresses + overPresses, 0);
    // The refusal is in the button itself and not just in the input, so calls from code return
    // false and reach no listener.
    EXPECT_FALSE(over->Press());
    EXPECT_FALSE(over->Click());
    EXPECT_EQ(overPresses, 0);

    // A panel without a button also blocks what lies below.
    over->SetInteractable(true);
    UIRect* panel = Element("panel");
    panel->Stretch();
    panel->sceneObject()->AddComponent<Image>();
    EXPECT_EQ(input.HitTest(p), nullptr);
    EXPECT_TRUE(input.PointerDown(p));
    input.PointerUp(p);
    EXPECT_EQ(overPresses, 0);
}

TEST_F(UIToolkitTest, HigherSortingOrderCanvasIsOnTop) {
    // The last argument is the sorting order. It outranks creation order: the button on the main
    // canvas is made later and still ends up below.
    UICanvas* popups = UICanvas::Create(scene, "Popups", nullptr, 10);
    Button* onPopup = MakeButton("popup", {0, 0, 200, 200}, popups->sceneObject()->GetComponent<UIRect>());
    Button* onMain = MakeButton("main", {0, 0, 200, 200});
    UIInput input(scene);
    EXPECT_EQ(input.HitTest({100, 100}), onPopup);
    // The order is read anew at each hit test, so the same input object sees the change at once.
    popups->sortingOrder = -1;
    EXPECT_EQ(input.HitTest({100, 100}), onMain);

    UIDrawList list;
    list.Build(scene);
    ASSERT_EQ(list.items().size(), 2u);
    // The list runs from back to front, the reverse of the order in which a touch looks for its
    // target.
    EXPECT_EQ(list.items()[0].object, onPopup->sceneObject());  // drawn first, under
}

TEST_F(UIToolkitTest, PressReleaseAndClickBindings) {
    Button* b = MakeButton("b", {0, 0, 100, 100});
    std::vector<std::string> calls;
    b->onPress.AddListener([&] { calls.push_back("press"); });
    b->onRelease.AddListener([&] { calls.push_back("release"); });
    b->onClick.AddListener([&] { calls.push_back("click"); });
    b->onClick.AddListener([&] { calls.push_back("click2"); });

    EXPECT_TRUE(b->Click());
    // A click from code goes through the whole tap: press, then release, then the click listeners
    // in the order they were added.
    EXPECT_EQ(calls, (std::vector<std::string>{"press", "release", "click", "click2"}));
    calls.clear();
    EXPECT_TRUE(b->Press());
    EXPECT_TRUE(b->isPressed());
    EXPECT_TRUE(b->Release());
    // A press and release made separately do not add up to a click.
    EXPECT_EQ(calls, (std::vector<std::string>{"press", "release"}));
    calls.clear();

    // Through the input: down and up over the button is a click; lifted elsewhere only releases.
    UIInput input(scene);
    EXPECT_TRUE(input.PointerDown({50, 50}));
    EXPECT_EQ(input.pressedButton(), b);
    EXPECT_TRUE(input.PointerUp({60, 60}));
    EXPECT_EQ(calls, (std::vector<std::string>{"press", "release", "click", "click2"}));
    calls.clear();
    input.PointerDown({50, 50});
    // The release still reaches the button that was pressed, wherever the finger is, so a button
    // cannot stay pressed.
    input.PointerUp({500, 500});
    EXPECT_EQ(calls, (std::vector<std::string>{"press", "release"}));
    calls.clear();
    // A touch outside the interface falls through.
    EXPECT_FALSE(input.PointerDown({500, 500}));
    EXPECT_FALSE(input.PointerUp({500, 500}));

    // A press handler that hides the button ends the tap there.
    b->onPress.AddListener([&] { b->sceneObject()->SetActive(false); });
    EXPECT_TRUE(b->Click());
    EXPECT_EQ(calls, (std::vector<std::string>{"press"}));
    calls.clear();
    EXPECT_FALSE(b->Click());  // hidden now
    EXPECT_TRUE(calls.empty());
}

// The input keeps the pressed button across frames. Destroyed under the finger, it passes nothing
// to a new button that the allocator put at its address, in its place on the screen.
TEST_F(UIToolkitTest, AButtonDestroyedUnderTheFingerPassesNoTapToOneMadeAtItsAddress) {
    Button* old = MakeButton("old", {0, 0, 100, 100});
    UIInput input(scene);
    ASSERT_TRUE(input.PointerDown({50, 50}));
    ASSERT_EQ(input.pressedButton(), old);
    scene.Destroy(old->sceneObject());
    scene.FlushDestroyed();
    knit_test::LetFreedAddressesBeReused();

    Button* reused = nullptr;
    for (int i = 0; i < 1000 && !reused; ++i) {
        Button* b = MakeButton("new", {0, 0, 100, 100});
        if (static_cast<void*>(b) == static_cast<void*>(old))
            reused = b;
        else {
            scene.Destroy(b->sceneObject());
            scene.FlushDestroyed();
            knit_test::LetFreedAddressesBeReused();
        }
    }
    ASSERT_NE(reused, nullptr) << "the allocator never gave the button's address back";
    std::vector<std::string> calls;
    reused->onRelease.AddListener([&] { calls.push_back("release"); });
    reused->onClick.AddListener([&] { calls.push_back("click"); });
    EXPECT_EQ(input.pressedButton(), nullptr);
    EXPECT_TRUE(input.PointerUp({50, 50}));
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(reused->isPressed());
}

// Counts its calls per instance, which shows whether a call reached the original's component or
// the copy's.
class Counter : public ComponentBase<Counter> {
  public:
    int hits = 0;
    void Hit() { ++hits; }
};

TEST_F(UIToolkitTest, CopiedButtonsCallTheirOwnComponents) {
    Button* b = MakeButton("cell", {0, 0, 100, 100});
    auto* counter = b->sceneObject()->AddComponent<Counter>();
    // AddCall stores a component together with a member function, where AddListener takes a plain
    // callable. That lets a copied button point the call at the matching component on its own
    // object.
    b->onClick.AddCall(counter, &Counter::Hit);
    // Copied before anything was clicked, so both counters start at 0.
    SceneObject* copy = scene.Instantiate(*b->sceneObject(), canvasRect()->transform());
    copy->GetComponent<Button>()->Click();
    EXPECT_EQ(copy->GetComponent<Counter>()->hits, 1);
    EXPECT_EQ(counter->hits, 0);
    // The copy's target graphic is its own image.
    copy->GetComponent<Button>()->SetInteractable(false);
    // The state is shown through the image's tint. The original keeps its plain white one, so the
    // copy did not hold on to the original's image.
    EXPECT_EQ(b->sceneObject()->GetComponent<Image>()->tint, Color(1.0f));
    EXPECT_NE(copy->GetComponent<Image>()->tint, Color(1.0f));
    // A call into a destroyed component is skipped.
    SceneObject* other = scene.CreateObject("other");
    b->onClick.AddCall(other->AddComponent<Counter>(), &Counter::Hit);
    scene.Destroy(other);
    scene.FlushDestroyed();
    // The button has two calls now and the second has lost its component. The click still succeeds
    // and the first call runs as usual.
    EXPECT_TRUE(b->Click());
    EXPECT_EQ(counter->hits, 1);
}

TEST_F(UIToolkitTest, NotInteractableDimsTheTargetGraphicOnly) {
    Button* b = MakeButton("b", {0, 0, 100, 100});
    Image* image = b->sceneObject()->GetComponent<Image>();
    image->color = Color(1.0f, 0.5f, 0.5f, 1.0f);
    b->SetInteractable(false);
    EXPECT_LT(image->drawColor().a, 1.0f);
    // The dimming is kept apart from the colour, so a colour chosen by the game is not
    // overwritten.
    EXPECT_EQ(image->color, Color(1.0f, 0.5f, 0.5f, 1.0f));
    b->SetInteractable(true);
    // Exactly equal again: enabling the button leaves no trace of the dimming in the drawn colour.
    EXPECT_EQ(image->drawColor(), image->color);
}

TEST_F(UIToolkitTest, DrawListIsInHierarchyOrderWithHiddenPartsLeftOut) {
    UIRect* panel = Element("panel");
    panel->sceneObject()->AddComponent<Image>();
    UIRect* title = Element("title", panel);
    title->sceneObject()->AddComponent<Text>()->text = "Shop";
    UIRect* empty = Element("empty", panel);
    empty->sceneObject()->AddComponent<Text>();  // nothing to draw
    UIRect* hidden = Element("hidden", panel);
    hidden->sceneObject()->AddComponent<Image>()->SetEnabled(false);
    UIRect* icon = Element("icon");
    auto* fill = icon->sceneObject()->AddComponent<Image>();
    fill->fillMethod = Image::FillMethod::Radial;
    // Deliberately above the range. The stored amount may be anything; drawnFill() limits it to 1
    // when it is drawn.
    fill->fillAmount = 1.7f;
    UIDrawList list;
    list.Build(scene);
    // Six elements would be too many: only the panel, the title and the icon have something to
    // show. This is an ASSERT because the items are indexed next.
    ASSERT_EQ(list.items().size(), 3u);
    EXPECT_EQ(list.items()[0].object, panel->sceneObject());
    EXPECT_EQ(list.items()[1].text->text, "Shop");
    EXPECT_EQ(list.items()[2].image, fill);
    EXPECT_EQ(fill->drawnFill(), 1.0f);
    canvas->sceneObject()->SetActive(false);
    // Build replaces the previous items, so a list can be reused from frame to frame. With the
    // canvas inactive, everything below it drops out.
    list.Build(scene);
    EXPECT_TRUE(list.items().empty());
}

}  // namespace

namespace {
TEST_F(UIToolkitTest, DescribeListsOnlyTheMembersThatApply) {
    Button* b = MakeButton("claim", {0, 0, 100, 100});
    Image* image = b->sceneObject()->GetComponent<Image>();
    image->fillMethod = Image::FillMethod::Horizontal;
    image->fillAmount = 0.5f;
    b->SetInteractable(false);
    EXPECT_EQ(DescribeUI(*b->sceneObject()).dump(),
              R"({"active":true,"enabled":true,"fill":0.5,"interactable":false})");
    UIRect* label = Element("label");
    label->sceneObject()->AddComponent<Text>()->text = "87% Match";
    label->sceneObject()->SetActive(false);
    EXPECT_EQ(DescribeUI(*label->sceneObject()).dump(), R"({"active":false,"text":"87% Match"})");
    // All of them, in the order of their names whatever the order of the components.
    Button* both = MakeButton("both", {0, 0, 100, 100});
    both->sceneObject()->AddComponent<Text>()->text = "x2";
    both->sceneObject()->GetComponent<Image>()->fillMethod = Image::FillMethod::Radial;
    EXPECT_EQ(DescribeUI(*both->sceneObject()).dump(),
              R"({"active":true,"enabled":true,"fill":1.0,"interactable":true,"text":"x2"})");
}

// The play bot reads a button's state without its description: the two always agree, also for a
// button under a panel that has just opened (its guard blocks) and one whose parent is hidden.
TEST_F(UIToolkitTest, TouchStateAgreesWithTheDescription) {
    Button* plain = MakeButton("plain", {0, 0, 100, 100});
    Button* off = MakeButton("off", {0, 0, 100, 100});
    off->SetInteractable(false);
    UIRect* panel = Element("panel");
    panel->sceneObject()->AddComponent<TouchGuard>();
    Button* guarded = MakeButton("guarded", {0, 0, 100, 100}, panel);
    UIRect* hidden = Element("hidden");
    Button* under = MakeButton("under", {0, 0, 100, 100}, hidden);
    hidden->sceneObject()->SetActive(false);
    UIRect* label = Element("label");
    label->sceneObject()->AddComponent<Text>()->text = "Shop";
    struct Case {
        const SceneObject* object;
        UITouchState want;
    };
    const Case cases[] = {
        {plain->sceneObject(), {true, true, true}},    {off->sceneObject(), {true, true, false}},
        {guarded->sceneObject(), {true, true, false}}, {under->sceneObject(), {false, true, true}},
        {label->sceneObject(), {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object->name);
        const UITouchState state = TouchStateOf(*c.object);
        EXPECT_EQ(state.active, c.want.active);
        EXPECT_EQ(state.hasButton, c.want.hasButton);
        EXPECT_EQ(state.interactable, c.want.interactable);
        const nlohmann::ordered_json described = DescribeUI(*c.object);
        EXPECT_EQ(described["active"], state.active);
        EXPECT_EQ(described.contains("interactable"), state.hasButton);
        if (state.hasButton) {
            EXPECT_EQ(described["interactable"], state.interactable);
        }
    }
}
}  // namespace

namespace {
TEST_F(UIToolkitTest, RemoveAllChildrenOfAnElementIsDeferred) {
    UIRect* bar = Element("bar");
    Element("icon0", bar);
    Element("icon1", bar);
    ExtensionMethods::RemoveAllChildren(bar);
    EXPECT_NE(scene.Find("icon1"), nullptr);  // still found until the end of the frame
    // The end of the step carries out the removals, so code that runs later in the same frame may
    // still meet the children.
    scene.Step(1 / 60.0f);
    EXPECT_EQ(bar->sceneObject()->childCount(), 0);
    EXPECT_EQ(scene.Find("icon0"), nullptr);
    // A null element is accepted and nothing happens. The cast gives the null a pointer type to
    // resolve the call with.
    ExtensionMethods::RemoveAllChildren(static_cast<UIRect*>(nullptr));
}
}  // namespace

namespace {
TEST_F(UIToolkitTest, DrawListRectanglesMatchTheElements) {
    UIRect* panel = Element("panel");
    panel->Stretch(50, 100, 150, 200);
    // The scale differs per axis, so a mix-up of width and height in the list would show in the
    // bar and the icon below it.
    panel->transform()->SetLocalScale({0.5f, 2.0f, 1.0f});
    UIRect* bar = Element("bar", panel);
    bar->SetAnchors({0, 1}, {1, 1});
    bar->SetPivot({0.2f, 1});
    bar->SetSizeDelta({-40, 120});
    bar->SetAnchoredPosition({10, -30});
    // A plain object between two elements passes its placement through.
    SceneObject* plain = scene.CreateObject("plain", bar->transform());
    plain->transform()->SetLocalPosition({25, -5, 0});
    // The parent is a scene object without a UIRect, so the icon's placement has to pass through a
    // transform that is not an element.
    UIRect* icon = UIRect::Create(scene, "icon", plain);
    icon->Place({1, 0}, {-5, 7}, {60, 40});
    // Rotation under a uniform scale (a non-uniform one would shear it).
    UIRect* badge = Element("badge");
    badge->Place({0.5f, 0.5f}, {100, 50}, {200, 200});
    badge->transform()->SetLocalScale({1.5f, 1.5f, 1.0f});
    UIRect* turned = Element("turned", badge);
    turned->Place({1, 1}, {-20, -10}, {30, 40});
    turned->transform()->SetLocalEulerAngles({0, 0, 30});
    // The badge gets no image. It still scales and moves its child but adds no item, which leaves
    // four.
    for (UIRect* r : {panel, bar, icon, turned}) r->sceneObject()->AddComponent<Image>();

    UIDrawList list;
    list.Build(scene);
    ASSERT_EQ(list.items().size(), 4u);
    ASSERT_EQ(list.items()[3].object, turned->sceneObject());
    for (const UIDrawItem& item : list.items()) {
        SCOPED_TRACE(item.object->name);
        // The element's own answer is the reference, so drawing and hit-testing by the list cannot
        // drift away from what layout code reads.
        const Rect expected = item.rect->screenRect();
        ExpectRect(item.screen, expected.x, expected.y, expected.width, expected.height);
        EXPECT_NEAR(item.pivot.x, item.rect->screenPivot().x, 1e-2f);
        EXPECT_NEAR(item.pivot.y, item.rect->screenPivot().y, 1e-2f);
        EXPECT_NEAR(item.rotation, item.rect->screenRotation(), 1e-3f);
    }
    // The loop only shows that two results agree. This ties the rotation to the 30 degrees that
    // were set, as the badge itself is not turned.
    EXPECT_NEAR(list.items()[3].rotation, 30.0f, 1e-3f);
}
}  // namespace

namespace {

// A banner-like strip held by an overlay along the bottom edge.
class StripOverlay final : public UIOverlay {
  public:
    std::optional<Rect> strip;
    bool CoversScreen() const override { return false; }
    std::optional<Rect> Strip() const override { return strip; }
    void Draw(std::vector<UIOverlayShape>&) const override {}
    void Press(const Vector2&) override {}
};

// A card kept in sight: it stays where it was laid out while it fits, is moved in where it would
// stick out, shrunk where it does not fit, and keeps clear of a strip along an edge and of the
// elements it is told to stay above or below; it follows the screen and those elements.
class FitInScreenTest : public UIToolkitTest {
  protected:
    void SetUp() override {
        UIToolkitTest::SetUp();
        SetUIOverlay(&overlay);
    }
    void TearDown() override {
        SetUIOverlay(nullptr);
        Screen::Reset();
        UICanvas::FollowScreen(scene);
    }
    /// A card of `size` centred `pos` away from the screen's centre, under a backdrop filling it.
    FitInScreen* Card(Vector2 pos, Vector2 size) {
        UIRect* backdrop = Element("backdrop");
        backdrop->Stretch();
        UIRect* card = Element("card", backdrop);
        card->Place({0.5f, 0.5f}, pos, size);
        button = Element("button", card);
        button->Place({0.5f, 0.0f}, {0, 50}, {400, 100});
        return card->sceneObject()->AddComponent<FitInScreen>();
    }
    static Rect Of(const FitInScreen* fit) {
        return fit->sceneObject()->GetComponent<UIRect>()->screenRect();
    }
    StripOverlay overlay;
    UIRect* button = nullptr;
};

TEST_F(FitInScreenTest, ACardThatFitsStaysAndOneThatDoesNotIsMovedInAndShrunk) {
    struct Case {
        const char* what;
        float screenHeight;
        Vector2 pos, size;
        bool banner;
        Rect expected;
    };
    const Case cases[] = {
        {"fits where laid out", 1920.0f, {0, -40}, {900, 1200}, true, {90, 320, 900, 1200}},
        {"sticks out at the top: moved down", 1920.0f, {0, 400}, {900, 1200}, false, {90, 712, 900, 1200}},
        {"reaches into the banner: moved up", 1920.0f, {0, -300}, {900, 1200}, true, {90, 158, 900, 1200}},
        // 1440 - 2 x 8 - the banner's 150 leaves 1274 of the 1560: shrunk about its centre, then
        // moved in above the banner.
        {"too tall for a tablet",
         1440.0f,
         {0, 0},
         {980, 1560},
         true,
         {540.0f - 490.0f * 1274.0f / 1560.0f, 158, 980.0f * 1274.0f / 1560.0f, 1274}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen::Set(c.screenHeight);
        UICanvas::FollowScreen(scene);
        overlay.strip = c.banner ? std::optional<Rect>(Rect{0, 0, 1080, 150}) : std::nullopt;
        FitInScreen* fit = Card(c.pos, c.size);
        const Rect r = Of(fit);
        ExpectRect(r, c.expected.x, c.expected.y, c.expected.width, c.expected.height);
        // What is on the card shrinks and moves with it.
        const Rect b = button->screenRect();
        EXPECT_NEAR(b.width, 400.0f * fit->fittedScale(), 1e-3f);
        EXPECT_NEAR(b.y, r.y + 50.0f * fit->fittedScale(), 1e-3f);
        scene.Destroy(fit->sceneObject()->parent());
        scene.Step(1 / 60.0f);
    }
}

TEST_F(FitInScreenTest, ItFollowsTheScreenTheBannerAndTheElementsItKeepsClearOf) {
    UIRect* result = Element("result");
    result->Place({0.5f, 1.0f}, {0, -350}, {660, 120});  // 1450 .. 1570
    FitInScreen* fit = Card({0, -40}, {900, 1200});
    ExpectRect(Of(fit), 90, 320, 900, 1200);

    fit->keepBelow = result;
    scene.Step(1 / 60.0f);
    EXPECT_NEAR(Of(fit).yMax(), 1450.0f - fit->gap, 1e-3f) << "below the result";
    EXPECT_FLOAT_EQ(fit->fittedScale(), 1.0f);

    result->sceneObject()->SetActive(false);
    scene.Step(1 / 60.0f);
    ExpectRect(Of(fit), 90, 320, 900, 1200);  // back where it was laid out
    result->sceneObject()->SetActive(true);

    // A tablet with a banner: the room between the banner and the result is 1442 - 158 below a
    // screen 1440 tall (the result keeps its distance from the top edge).
    overlay.strip = Rect{0, 0, 1080, 150};
    Screen::Set(1440.0f);
    UICanvas::FollowScreen(scene);
    scene.Step(1 / 60.0f);
    const float room = (1440.0f - 470.0f - 8.0f) - 158.0f;
    EXPECT_NEAR(Of(fit).height, room, 1e-2f);
    EXPECT_NEAR(Of(fit).y, 158.0f, 1e-2f);
    EXPECT_NEAR(fit->fittedScale(), room / 1200.0f, 1e-4f);

    // Back on the reference screen it is its own size again.
    overlay.strip.reset();
    Screen::Reset();
    UICanvas::FollowScreen(scene);
    scene.Step(1 / 60.0f);
    EXPECT_FLOAT_EQ(fit->fittedScale(), 1.0f);

    // Above an element: a card laid out over it moves up from it.
    UIRect* other = Element("other");
    other->Place({0.5f, 0.0f}, {0, 300}, {620, 180});  // 300 .. 480
    fit->keepBelow = nullptr;
    fit->keepAbove = other;
    fit->gap = 40.0f;
    scene.Step(1 / 60.0f);
    EXPECT_NEAR(Of(fit).yMin(), 520.0f, 1e-3f);
    EXPECT_FLOAT_EQ(fit->fittedScale(), 1.0f);
    // The element moves: the card follows in the same frame's fit.
    other->SetAnchoredPosition({0, 500});
    scene.Step(1 / 60.0f);
    EXPECT_NEAR(Of(fit).yMin(), 720.0f, 1e-3f);
}

}  // namespace
