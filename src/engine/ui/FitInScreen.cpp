/*
 * Computes one uniform scale and one shift that bring a card into the free part of the screen.
 * Update compares a fresh Read with the inputs stored by the last Fit and fits again only when
 * they differ. Each Fit starts over from the position saved in home, so shifts never add up from
 * one fit to the next.
 */
#include "engine/ui/FitInScreen.h"

#include <algorithm>

#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/ui/UIOverlay.h"

namespace {

// An unset or hidden element gives no rectangle and so sets no limit; showing or hiding it changes
// Inputs and causes a new fit.
std::optional<Rect> ShownRect(const UIRect* rect) {
    if (!rect || !rect->sceneObject()->activeInHierarchy()) return std::nullopt;
    return rect->screenRect();
}

}  // namespace

FitInScreen::Inputs FitInScreen::Read() const {
    Inputs in;
    in.screen = Screen::version();
    if (const UIOverlay* overlay = CurrentUIOverlay(); overlay && !overlay->CoversScreen())
        in.strip = overlay->Strip();
    in.above = ShownRect(keepAbove.Get());
    in.below = ShownRect(keepBelow.Get());
    return in;
}

void FitInScreen::OnEnable() {
    Fit();
}

void FitInScreen::Update() {
    if (Read() != fitted) Fit();
}

void FitInScreen::Fit() {
    UIRect* card = sceneObject()->GetComponent<UIRect>();
    const UIRect* parent = card ? card->parentRect() : nullptr;
    if (!card || !parent) return;
    // Taken once, before the first fit moves the card; later positions already contain a shift.
    if (!homeKnown) {
        home = card->anchoredPosition();
        homeKnown = true;
    }
    fitted = Read();
    // Where the card was laid out, at its own size.
    Transform* t = transform();
    t->SetLocalScale(Vector3(1.0f));
    card->SetAnchoredPosition(home);
    // Read after the scale and position are reset, or the previous fit would be measured along
    // with the card.
    const Vector2 pivot = card->screenPivot();
    const Vector2 unit = parent->screenScale();
    const Rect own = card->rect();
    const Vector2 lo0 = pivot + own.min() * unit, hi0 = pivot + own.max() * unit;

    // The room: the parent's rectangle, less the strip along the edge it holds and the elements
    // the card keeps clear of.
    const Rect area = parent->screenRect();
    Vector2 lo = area.min() + margin, hi = area.max() - margin;
    if (fitted.strip) {
        // y grows upwards: a strip centred in the lower half raises the bottom limit, any other
        // lowers the top one.
        if (fitted.strip->center().y < Screen::height() * 0.5f)
            lo.y = std::max(lo.y, fitted.strip->yMax() + margin);
        else
            hi.y = std::min(hi.y, fitted.strip->yMin() - margin);
    }
    if (fitted.above) lo.y = std::max(lo.y, fitted.above->yMax() + gap);
    if (fitted.below) hi.y = std::min(hi.y, fitted.below->yMin() - gap);
    // Limits that cross give a negative room; the floors keep the scale positive and the division
    // below defined.
    const Vector2 room = glm::max(hi - lo, Vector2(1.0f));
    const Vector2 size = glm::max(hi0 - lo0, Vector2(1e-3f));
    // A room of 600 x 400 and a card of 800 x 500 give min(1, 0.75, 0.8) = 0.75.
    scale = std::min({1.0f, room.x / size.x, room.y / size.y});

    // Shrunk about its pivot, then moved in where it still sticks out.
    const Vector2 lo1 = pivot + (lo0 - pivot) * scale, hi1 = pivot + (hi0 - pivot) * scale;
    Vector2 shift(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        // A card from 30 to 520 in a room from 0 to 500 shifts by -20. The low edge is tested
        // last, so it wins if both cannot be met.
        if (hi1[axis] > hi[axis]) shift[axis] = hi[axis] - hi1[axis];
        if (lo1[axis] + shift[axis] < lo[axis]) shift[axis] = lo[axis] - lo1[axis];
    }
    t->SetLocalScale(Vector3(scale, scale, 1.0f));
    // The shift was measured on the screen; dividing by unit brings it back to the parent's scale.
    card->SetAnchoredPosition(home + shift / unit);
}
