/*
 * Creates canvases matched to the screen's canvas rectangle and realigns them when it changes.
 * Each canvas stores the size and centre it was last fitted to; FollowScreen compares these with
 * Screen to find the outdated ones, and WorldToScreen adds the centre back to canvas-local points.
 */
#include "engine/ui/UICanvas.h"

#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/ui/UIRect.h"

#include <vector>

UICanvas* UICanvas::Create(Scene& scene, std::string name, SceneObject* parent, int sortingOrder) {
    SceneObject* object = scene.CreateObject(std::move(name), parent ? parent->transform() : nullptr);
    object->AddComponent<UIRect>()->SetSize(Screen::canvasSize());
    auto* canvas = object->AddComponent<UICanvas>();
    canvas->sortingOrder = sortingOrder;
    object->transform()->SetPosition(Vector3(Screen::canvasCenter(), 0.0f));
    return canvas;
}

Vector2 UICanvas::WorldToScreen(const Vector3& world) const {
    Vector3 local = transform()->InverseTransformPoint(world);
    return center + Vector2(local);
}

void UICanvas::FollowScreen(Scene& scene) {
    std::vector<UICanvas*> canvases;
    scene.ForEachObject([&](SceneObject& object) {
        if (auto* canvas = object.GetComponent<UICanvas>()) canvases.push_back(canvas);
    });
    std::vector<UIRect*> rects;
    std::vector<Vector2> kept;
    for (UICanvas* canvas : canvases) {
        // Canvases that already match are skipped, so repeated calls change nothing.
        if (canvas->size == Screen::canvasSize() && canvas->center == Screen::canvasCenter()) continue;
        rects.clear();
        kept.clear();
        canvas->sceneObject()->GetComponentsInChildren<UIRect>(rects, true);
        // Read before the canvas changes, so the positions are those of the old rectangle.
        for (UIRect* rect : rects) kept.push_back(rect->anchoredPosition());
        canvas->size = Screen::canvasSize();
        canvas->center = Screen::canvasCenter();
        canvas->transform()->SetPosition(Vector3(canvas->center, 0.0f));
        for (size_t i = 0; i < rects.size(); ++i)
            if (rects[i]->sceneObject() != canvas->sceneObject()) rects[i]->SetAnchoredPosition(kept[i]);
    }
}
