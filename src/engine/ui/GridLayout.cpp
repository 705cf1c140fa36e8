/*
 * Places child elements in grid cells and keeps a snapshot of the result, so that frames without a
 * change cost only a comparison. LayoutChildren counts the children first, because centring and
 * the fitted height depend on the total, then writes each child's anchors, size and position. It
 * ends with Remember, which reads the values back after those writes, so the layout's own changes
 * do not make Changed report true.
 */
#include "engine/ui/GridLayout.h"

#include <algorithm>

#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/ui/UIRect.h"

// Works in distances right and down from the top-left corner and negates y at the end, since
// anchored positions grow upwards.
Vector2 GridLayout::CellCenter(int i, int count) const {
    int cols = std::max(1, columns);
    // Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows.
    int rows = (count + cols - 1) / cols;
    // A single row that is not full is centred by the cells it has: 2 cells 100 wide with spacing
    // 10 make a block of 210, even with 3 columns.
    int usedCols = std::min(cols, std::max(count, 1));
    Vector2 block{usedCols * cellSize.x + (usedCols - 1) * spacing.x,
                  rows * cellSize.y + std::max(rows - 1, 0) * spacing.y};
    Vector2 offset{0.0f};
    if (auto* own = sceneObject()->GetComponent<UIRect>()) {
        Vector2 inner = own->size() - Vector2(paddingLeft + paddingRight, paddingTop + paddingBottom);
        // Both centred alignments centre horizontally. A block wider than the inner rectangle
        // gives a negative offset and sticks out equally on both sides.
        if (childAlignment != Alignment::UpperLeft) offset.x = (inner.x - block.x) * 0.5f;
        if (childAlignment == Alignment::MiddleCenter) offset.y = (inner.y - block.y) * 0.5f;
    }
    // With 3 columns, cell 4 is row 1, column 1; cells of 100 x 100 without padding or spacing put
    // its centre at (150, -150).
    int row = i / cols, col = i % cols;
    float left = paddingLeft + offset.x + col * (cellSize.x + spacing.x);
    float top = paddingTop + offset.y + row * (cellSize.y + spacing.y);
    return {left + cellSize.x * 0.5f, -(top + cellSize.y * 0.5f)};
}

void GridLayout::LayoutChildren() {
    SceneObject* object = sceneObject();
    int count = 0;
    for (int c = 0; c < object->childCount(); ++c) {
        SceneObject* child = object->GetChild(c);
        // Must accept the same children as the placing loop below, or the cells are centred for a
        // wrong count.
        if (child->activeSelf() && !child->isDestroyPending() && child->GetComponent<UIRect>()) ++count;
    }
    // Comes before the placing loop because CellCenter reads this element's size for its offsets.
    if (fitHeight) {
        if (auto* own = object->GetComponent<UIRect>()) {
            int cols = std::max(1, columns);
            int rows = (count + cols - 1) / cols;
            float height = paddingTop + paddingBottom + rows * cellSize.y + std::max(rows - 1, 0) * spacing.y;
            own->SetSize({own->size().x, height});
        }
    }
    int i = 0;
    for (int c = 0; c < object->childCount(); ++c) {
        SceneObject* child = object->GetChild(c);
        if (!child->activeSelf() || child->isDestroyPending()) continue;
        auto* rect = child->GetComponent<UIRect>();
        if (!rect) continue;
        rect->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        rect->SetSizeDelta(cellSize);
        Vector2 center = CellCenter(i, count);
        // Moves from the cell's centre to the child's pivot: pivot (0, 1) in a 100 x 100 cell adds
        // (-50, 50), the cell's top-left corner.
        rect->SetAnchoredPosition(center + (rect->pivot() - Vector2(0.5f)) * cellSize);
        ++i;
    }
    Remember();
}

GridLayout::Settings GridLayout::CurrentSettings() const {
    return {cellSize,   spacing,       columns,        paddingLeft, paddingRight,
            paddingTop, paddingBottom, childAlignment, fitHeight};
}

// children and shown get an entry for each child, so that Changed can index them by child; placed
// holds just those that were laid out.
void GridLayout::Remember() {
    SceneObject* object = sceneObject();
    remembered = true;
    treeVersion = object->scene()->treeVersion();
    contentVersion = object->scene()->contentVersion();
    settings = CurrentSettings();
    const UIRect* own = object->GetComponent<UIRect>();
    ownSize = own ? own->size() : Vector2(0.0f);
    ownPivot = own ? own->pivot() : Vector2(0.0f);
    shown.clear();
    placed.clear();
    children.clear();
    for (int c = 0; c < object->childCount(); ++c) {
        const SceneObject* child = object->GetChild(c);
        children.push_back(child);
        const bool laidOut = child->activeSelf() && !child->isDestroyPending();
        shown.push_back(laidOut);
        const UIRect* rect = child->GetComponent<UIRect>();
        if (laidOut && rect) placed.push_back({rect, rect->pivot(), rect->transform()->localPosition()});
    }
}

// The order of the tests matters: the raw pointers in placed are followed only after the tree
// checks have passed.
bool GridLayout::Changed() const {
    // An unchanged tree keeps the same children with the same components.
    const SceneObject* object = sceneObject();
    if (!remembered || !(settings == CurrentSettings())) return true;
    const Scene& scene = *object->scene();
    if (treeVersion != scene.treeVersion()) {
        // Objects only moved (a coin taken from its pool and given back): nothing was made, destroyed
        // or given a component anywhere, so the children laid out are still there as they were;
        // the layout stands if they are still the children here, in the same order.
        if (contentVersion != scene.contentVersion()) return true;
        if (static_cast<size_t>(object->childCount()) != children.size()) return true;
        for (int c = 0; c < object->childCount(); ++c)
            if (object->GetChild(c) != children[static_cast<size_t>(c)]) return true;
    }
    const UIRect* own = object->GetComponent<UIRect>();
    if (own && (own->size() != ownSize || own->pivot() != ownPivot)) return true;
    for (int c = 0; c < object->childCount(); ++c) {
        const SceneObject* child = object->GetChild(c);
        // The index is in range: either the tree is unchanged or the child count was compared
        // above.
        if (shown[static_cast<size_t>(c)] != (child->activeSelf() && !child->isDestroyPending())) return true;
    }
    // A child moved, resized or re-anchored by someone else is put back in its cell.
    for (const Placed& p : placed) {
        // Anchors and size are compared with what LayoutChildren writes, pivot and local position
        // with what Remember read back.
        if (p.rect->anchorMin() != Vector2(0.0f, 1.0f) || p.rect->anchorMax() != Vector2(0.0f, 1.0f) ||
            p.rect->sizeDelta() != cellSize || p.rect->pivot() != p.pivot ||
            p.rect->transform()->localPosition() != p.localPosition)
            return true;
    }
    return false;
}
