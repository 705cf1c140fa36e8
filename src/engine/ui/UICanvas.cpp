#include "engine/ui/UICanvas.h"

#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/ui/UIRect.h"

UICanvas* UICanvas::Create(Scene& scene, std::string name, SceneObject* parent, int sortingOrder) {
    SceneObject* object = scene.CreateObject(std::move(name), parent ? parent->transform() : nullptr);
    object->AddComponent<UIRect>()->SetSize({Screen::referenceWidth, Screen::referenceHeight});
    auto* canvas = object->AddComponent<UICanvas>();
    canvas->sortingOrder = sortingOrder;
    object->transform()->SetPosition({Screen::referenceWidth * 0.5f, Screen::referenceHeight * 0.5f, 0.0f});
    return canvas;
}

Vector2 UICanvas::WorldToScreen(const Vector3& world) const {
    Vector3 local = transform()->InverseTransformPoint(world);
    return Vector2(Screen::referenceWidth * 0.5f, Screen::referenceHeight * 0.5f) + Vector2(local);
}
