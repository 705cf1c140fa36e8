#pragma once
// Keeps the board's two windows (Pattern::knitWindow and overviewWindow) where the interface leaves
// room on the current screen. Each is given as a rectangle of the reference screen; on another
// screen it keeps its distances from the bottom and top edges (and their safe-area insets), as the
// interface anchored there does, and stays inside what the 3D view showed of it on the reference
// screen, where the yarn balls and the laid-out items sit. A tablet's shorter screen then gets a
// smaller window, a taller phone's the reference one. Follows every change of the screen and has
// the board fitted to the new windows at once.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/UIRect.h"

class Camera;
class Pattern;

class BoardWindows : public ComponentBase<BoardWindows> {
  public:
    /// A rectangle of the reference screen: x, y from the bottom-left, width, height.
    struct ScreenRect {
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    };
    Ref<Pattern> board;
    Ref<Camera> camera;
    /// The object whose space the windows are rectangles of (the board's parent).
    Ref<SceneObject> tableSpace;
    /// Height above that space's origin of the plane the items lie on, and the lowest an item
    /// lies (a holder the content does not lift). Where the interface narrows a window, the window
    /// holds at both heights.
    float itemHeight = 0.0f;
    float lowestItemHeight = 0.0f;
    /// The camera's pose while knitting: position, degrees below the horizontal, vertical field of
    /// view. The windows are worked out from there, whatever the camera shows at the time.
    Vector3 viewPosition{0.0f};
    float viewPitch = 0.0f;
    float viewFieldOfView = 60.0f;
    ScreenRect knitScreen;
    /// On a screen shorter than the reference the 3D view is smaller and the balls lie lower: the
    /// knitting window then reaches down to shortBottom (above the hint and the balls, from the
    /// bottom edge and its inset) and keeps left of shortRight, clear of the unpick button there.
    float shortBottom = 0.0f;
    float shortRight = 0.0f;
    /// While shown, the knitting window keeps above this element's top edge, `hintGap` away: the
    /// first-play hint, which lies higher than that lower edge. Once it hides, the next zoom onto an
    /// item takes the whole window again; the item knitted meanwhile keeps its size.
    Ref<UIRect> hint;
    float hintGap = 30.0f;
    ScreenRect overviewScreen;
    /// Where the other items may show beside the knitted one (Pattern::neighbourWindow): it keeps
    /// its distances from the bottom and top edges as the interface there does, and may reach past
    /// the side edges.
    ScreenRect neighbourScreen;
    /// The yarn balls' row (a child of the table space) and its place on the reference screen's
    /// layout. Another screen's 3D view would put it higher or lower than the interface anchored to
    /// the bottom edge; it is kept at its reference distance from that edge.
    Ref<SceneObject> ballRow;
    Vector3 ballRowHome{0.0f};

    /// Works the windows out for the current screen.
    void Apply();
    void Update() override;
    bool HintShown() const;

  private:
    int appliedScreen = -1;
    bool appliedHint = false;
};
