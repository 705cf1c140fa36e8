#pragma once
// Lays out the active children of its element (those with a UIRect, in hierarchy order) in a grid of
// equal cells, row by row from the top, `columns` cells per row. Each child is anchored at the
// parent's top-left corner and sized to the cell. Runs when enabled and on every frame in which
// something it depends on changed since it last ran (its children, their activity, pivots and
// placement, its own size and pivot, its settings); call LayoutChildren to place children at once
// (right after adding them).
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

class UIRect;

class GridLayout : public ComponentBase<GridLayout> {
  public:
    enum class Alignment { UpperLeft, UpperCenter, MiddleCenter };

    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{0.0f, 0.0f};
    /// Cells per row (at least 1).
    int columns = 3;
    float paddingLeft = 0.0f;
    float paddingRight = 0.0f;
    float paddingTop = 0.0f;
    float paddingBottom = 0.0f;
    /// Where the block of cells sits inside the padded rectangle.
    Alignment childAlignment = Alignment::UpperLeft;
    /// Resize the element's height to its rows (scroll content).
    bool fitHeight = false;

    void LayoutChildren();
    /// anchoredPosition of the centre of cell i for count laid-out cells (anchor: top-left corner).
    Vector2 CellCenter(int i, int count) const;

    void OnEnable() override { LayoutChildren(); }
    void Update() override {
        if (Changed()) LayoutChildren();
    }

  private:
    /// What the last layout read and wrote: a layout from the same is the same layout.
    struct Settings {
        Vector2 cellSize, spacing;
        int columns;
        float paddingLeft, paddingRight, paddingTop, paddingBottom;
        Alignment childAlignment;
        bool fitHeight;
        bool operator==(const Settings&) const = default;
    };
    struct Placed {
        const UIRect* rect;
        Vector2 pivot;
        Vector3 localPosition;
    };
    Settings CurrentSettings() const;
    bool Changed() const;
    void Remember();

    bool remembered = false;
    uint64_t treeVersion = 0;
    uint64_t contentVersion = 0;
    std::vector<const SceneObject*> children;  // laid out, in their order
    Settings settings{};
    Vector2 ownSize{0.0f}, ownPivot{0.0f};
    std::vector<bool> shown;
    std::vector<Placed> placed;
};
