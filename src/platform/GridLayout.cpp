/*
 * Places an object's active children in rows of equal cells, left to right and top to bottom.
 * LayoutChildren counts them, optionally fits its own height, then positions each through
 * CellCenter, which needs the total to align the block.
 */
#include "platform/GridLayout.h"

#include <algorithm>

#include "platform/SceneObject.h"
#include "platform/UIRect.h"

Vector2 GridLayout::CellCenter(int i, int count) const {
    int cols = std::max(1, columns);
    // Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows.
    int rows = (count + cols - 1) / cols;
    // A single short row is aligned by the cells it has, not by the full column count.
    int usedCols = std::min(cols, std::max(count, 1));
    Vector2 block{usedCols * cellSize.x + (usedCols - 1) * spacing.x,
                  rows * cellSize.y + std::max(rows - 1, 0) * spacing.y};
    Vector2 offset{0.0f};
    if (auto* own = sceneObject()->GetComponent<UIRect>()) {
        Vector2 inner = own->size() - Vector2(paddingLeft + paddingRight, paddingTop + paddingBottom);
        if (childAlignment != Alignment::UpperLeft) offset.x = (inner.x - block.x) * 0.5f;
        if (childAlignment == Alignment::MiddleCenter) offset.y = (inner.y - block.y) * 0.5f;
    }
    int row = i / cols, col = i % cols;
    float left = paddingLeft + offset.x + col * (cellSize.x + spacing.x);
    float top = paddingTop + offset.y + row * (cellSize.y + spacing.y);
    // Negated because children are anchored to the parent's top-left corner and y grows upward.
    return {left + cellSize.x * 0.5f, -(top + cellSize.y * 0.5f)};
}

void GridLayout::LayoutChildren() {
    SceneObject* object = sceneObject();
    int count = 0;
    for (int c = 0; c < object->childCount(); ++c) {
        SceneObject* child = object->GetChild(c);
        if (child->activeSelf() && !child->isDestroyPending() && child->GetComponent<UIRect>()) ++count;
    }
    // Must precede placement, since CellCenter reads this size.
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
        // Moves from the cell's centre to the child's pivot: pivot (0, 1) in a 100 by 100 cell
        // adds (-50, 50).
        rect->SetAnchoredPosition(center + (rect->pivot() - Vector2(0.5f)) * cellSize);
        ++i;
    }
}
