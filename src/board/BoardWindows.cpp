#include "board/BoardWindows.h"

#include <algorithm>
#include <cmath>

#include "board/Pattern.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"

namespace {

// The part of `rect` that is on the current screen where the interface leaves it, as corners
// (x0, y0, x1, y1) of the current screen; `narrowed` tells whether the interface took some of it.
glm::vec4 OnScreen(const BoardWindows::ScreenRect& rect, bool& narrowed) {
    const Vector2 low = Camera::ReferenceViewToScreen(Vector2(rect.x, rect.y));
    const Vector2 high = Camera::ReferenceViewToScreen(Vector2(rect.x + rect.width, rect.y + rect.height));
    const float bottom = Screen::safeBottom() + rect.y;
    const float top = Screen::height() - Screen::safeTop() - (Screen::referenceHeight - rect.y - rect.height);
    narrowed = bottom > low.y || top < high.y;
    return glm::vec4(std::max(low.x, rect.x), std::max(low.y, bottom), std::min(high.x, rect.x + rect.width),
                     std::min(high.y, top));
}

// The table window (x, z) that a rectangle of the screen covers on the items' plane: the inner
// rectangle of the trapezoid its corners make there (the far edge is wider).
Pattern::TableWindow WindowOnTable(const Camera& camera, const Transform& space, float height,
                                   const glm::vec4& corners) {
    Vector2 onTable[4];
    for (int i = 0; i < 4; ++i) {
        const Vector2 point((i & 1) ? corners.z : corners.x, (i & 2) ? corners.w : corners.y);
        Vector3 origin, direction;
        camera.ScreenPointToRay(point, origin, direction);
        const float along = std::abs(direction.y) > 1e-6f ? (height - origin.y) / direction.y : 0.0f;
        const Vector3 local = space.InverseTransformPoint(origin + direction * along);
        onTable[i] = Vector2(local.x, local.z);
    }
    // Corners 0, 1 are the lower (nearer) edge, 2, 3 the upper.
    Pattern::TableWindow window;
    const float nearLo = std::min(onTable[0].x, onTable[1].x), nearHi = std::max(onTable[0].x, onTable[1].x);
    const float farLo = std::min(onTable[2].x, onTable[3].x), farHi = std::max(onTable[2].x, onTable[3].x);
    const float nearZ = std::max(onTable[0].y, onTable[1].y), farZ = std::min(onTable[2].y, onTable[3].y);
    window.min = Vector2(std::max(nearLo, farLo), std::min(nearZ, farZ));
    window.max = Vector2(std::min(nearHi, farHi), std::max(nearZ, farZ));
    return window;
}

}  // namespace

bool BoardWindows::HintShown() const {
    const UIRect* rect = hint.Get();
    return rect && rect->sceneObject()->activeInHierarchy();
}

void BoardWindows::Apply() {
    appliedScreen = Screen::version();
    appliedHint = HintShown();
    Pattern* pattern = board.Get();
    Camera* view = camera.Get();
    SceneObject* spaceObject = tableSpace.Get();
    if (!pattern || !view || !spaceObject) return;
    const Transform* space = spaceObject->transform();
    // The windows are where the items will be seen from the knitting view: the camera is put
    // there for the reckoning and back where it was.
    Transform* t = view->transform();
    const Vector3 keptPosition = t->localPosition();
    const Quaternion keptRotation = t->localRotation();
    const float keptFov = view->fieldOfView;
    t->SetLocalPosition(viewPosition);
    t->SetLocalEulerAngles(Vector3(-viewPitch, 180.0f, 0.0f));
    view->fieldOfView = viewFieldOfView;
    auto window = [&](const ScreenRect& rect, bool knitting) {
        bool narrowed = false;
        glm::vec4 corners = OnScreen(rect, narrowed);
        if (knitting && Screen::height() < Screen::referenceHeight && shortRight > 0.0f) {
            const float bottom = Screen::safeBottom() + shortBottom;
            // A lower edge gives room only where the reference view still shows the table.
            const float lowest = Camera::ReferenceViewToScreen(Vector2(rect.x, rect.y)).y;
            if (bottom < corners.y) {
                corners.y = std::max(bottom, lowest);
                corners.z = std::min(corners.z, shortRight);
                narrowed = true;
            }
        }
        if (knitting && appliedHint) {
            const float above = hint.Get()->screenRect().yMax() + hintGap;
            if (above > corners.y) {
                corners.y = above;
                narrowed = true;
            }
        }
        Pattern::TableWindow w = WindowOnTable(*view, *space, itemHeight, corners);
        if (narrowed) {
            // An item lying lower shows lower on the screen, towards what narrowed the window.
            const Pattern::TableWindow low = WindowOnTable(*view, *space, lowestItemHeight, corners);
            w.min = glm::max(w.min, low.min);
            w.max = glm::min(w.max, low.max);
        }
        return w;
    };
    pattern->knitWindow = window(knitScreen, true);
    pattern->overviewWindow = window(overviewScreen, false);
    if (neighbourScreen.width > 0.0f && neighbourScreen.height > 0.0f) {
        const glm::vec4 corners(neighbourScreen.x, Screen::safeBottom() + neighbourScreen.y,
                                neighbourScreen.x + neighbourScreen.width,
                                Screen::height() - Screen::safeTop() -
                                    (Screen::referenceHeight - neighbourScreen.y - neighbourScreen.height));
        Pattern::TableWindow w = WindowOnTable(*view, *space, itemHeight, corners);
        const Pattern::TableWindow low = WindowOnTable(*view, *space, lowestItemHeight, corners);
        w.min = glm::max(w.min, low.min);
        w.max = glm::min(w.max, low.max);
        pattern->neighbourWindow = w;
    }
    if (SceneObject* row = ballRow.Get()) {
        const Vector3 home = space->TransformPoint(ballRowHome);
        const Vector3 shown = view->WorldToScreenPoint(home);
        // No further from the bottom edge than on the reference screen (a shorter screen's smaller
        // view has it nearer), and above the edge's inset as the interface there is.
        const float scale = std::min(1.0f, Screen::height() / Screen::referenceHeight);
        const float onReference =
            Screen::referenceHeight * 0.5f + (shown.y - Screen::height() * 0.5f) / scale;
        const float wanted = std::min(shown.y, onReference) + Screen::safeBottom();
        Vector3 origin, direction;
        view->ScreenPointToRay(Vector2(shown.x, wanted), origin, direction);
        Vector3 local = ballRowHome;
        if (std::abs(wanted - shown.y) > 0.5f && std::abs(direction.y) > 1e-6f)
            local.z =
                space->InverseTransformPoint(origin + direction * ((home.y - origin.y) / direction.y)).z;
        row->transform()->SetLocalPosition(local);
    }
    t->SetLocalPosition(keptPosition);
    t->SetLocalRotation(keptRotation);
    view->fieldOfView = keptFov;
}

void BoardWindows::Update() {
    const bool screenChanged = appliedScreen != Screen::version();
    const bool hintShown = HintShown();
    if (!screenChanged && hintShown == appliedHint) return;
    Apply();
    // What the board shows, or is on its way to, is fitted to the new windows at once; when the
    // hint goes, the item being knitted stays as it is.
    if (screenChanged || hintShown)
        if (Pattern* pattern = board.Get()) pattern->Refit();
}
