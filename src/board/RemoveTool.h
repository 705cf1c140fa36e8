#pragma once
// The unpick button's behaviour: holding the button unpicks stitches. Its two operations are bound
// to the button's press and release; while paused or when no item is being knitted they do nothing.
#include "engine/Component.h"

class RemoveTool : public ComponentBase<RemoveTool> {
  public:
    /// The button went down: unpicking starts (OnRemoveToolChangeState(true)) and the analytics
    /// design event "KnitToolUsed" is sent.
    void OnClick();
    /// The button was let go: unpicking stops (OnRemoveToolChangeState(false)).
    void OnRelease();
};
