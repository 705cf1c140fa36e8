/*
 * Holds one process-wide screen shape, created on first use at the reference height without
 * insets. Set is the one writer; the canvas rectangle is derived from the stored values on each
 * call.
 */
#include "engine/Screen.h"

#include <algorithm>

namespace {

struct ScreenState {
    float height = Screen::referenceHeight;
    float bottom = 0.0f;
    float top = 0.0f;
    int version = 0;
};

ScreenState& State() {
    static ScreenState state;
    return state;
}

}  // namespace

float Screen::height() {
    return State().height;
}

float Screen::safeBottom() {
    return State().bottom;
}

float Screen::safeTop() {
    return State().top;
}

Vector2 Screen::canvasSize() {
    const ScreenState& s = State();
    return Vector2(referenceWidth, s.height - s.bottom - s.top);
}

Vector2 Screen::canvasCenter() {
    const ScreenState& s = State();
    // Insets of 100 below and 60 above on a height of 1920 leave 1760, so the centre lies at 100 +
    // 880 = 980.
    return Vector2(referenceWidth * 0.5f, s.bottom + (s.height - s.bottom - s.top) * 0.5f);
}

int Screen::version() {
    return State().version;
}

void Screen::Set(float height, float insetBottom, float insetTop) {
    ScreenState& s = State();
    // The height stays between 1440 and 2520 units.
    const float h = std::clamp(height, referenceWidth * minAspect, referenceWidth * maxAspect);
    // Insets never take more than a tenth of the screen each: a bad report keeps the game usable.
    const float bottom = std::clamp(insetBottom, 0.0f, h * 0.1f);
    const float top = std::clamp(insetTop, 0.0f, h * 0.1f);
    // Repeating the same values leaves the version alone.
    if (h == s.height && bottom == s.bottom && top == s.top) return;
    s.height = h;
    s.bottom = bottom;
    s.top = top;
    ++s.version;
}
