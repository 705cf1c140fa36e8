#pragma once
// The root of a layer of interface elements. Its rectangle is the screen's canvas rectangle (the
// screen less its safe-area insets, Screen.h), whatever
// its own UIRect says; elements under it are drawn in hierarchy order (later on top), and canvases
// in order of sortingOrder (higher on top; equal orders in hierarchy order). Canvases do not nest:
// a canvas below another canvas is drawn as part of the outer one, at its place in the hierarchy.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Screen.h"

class Scene;
class SceneObject;
class UIRect;

class UICanvas : public ComponentBase<UICanvas> {
  public:
    int sortingOrder = 0;
    /// The rectangle it is laid out in, on the reference screen: the screen's canvas rectangle
    /// when it was made or last followed the screen.
    Vector2 size = Screen::canvasSize();
    Vector2 center = Screen::canvasCenter();

    /// A new canvas object (with its UIRect) under parent, placed at the screen's centre so that
    /// world positions of the elements below it are reference-screen positions.
    static UICanvas* Create(Scene& scene, std::string name, SceneObject* parent, int sortingOrder = 0);

    /// Maps a world position to the reference screen through this canvas's transform.
    Vector2 WorldToScreen(const Vector3& world) const;

    /// Moves every canvas of the scene onto the screen's canvas rectangle after the screen changed
    /// (Screen.h). Every element keeps its anchored position, so those anchored to an edge follow
    /// that edge.
    static void FollowScreen(Scene& scene);
};
