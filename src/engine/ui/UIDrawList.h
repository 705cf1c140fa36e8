#pragma once
// What the interface shows this frame, in drawing order: every shown Image and Text of every active
// canvas. Canvases go by sortingOrder (lower first; equal orders in hierarchy order), and inside a
// canvas the elements go depth-first in hierarchy order, so a later sibling is drawn on top of an
// earlier one and a child on top of its parent. The renderer draws the list front to back as given;
// hit-testing (UIInput) walks it from the end.
#include <optional>

#include <glm/mat4x4.hpp>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/UIRect.h"

class Scene;
class SceneObject;
class Image;
class Text;
class Button;
class UICanvas;

struct UIDrawItem {
    SceneObject* object = nullptr;
    const UIRect* rect = nullptr;
    const Image* image = nullptr;  // exactly one of image, text and touchArea is set
    const Text* text = nullptr;
    /// A button on an object without an image or text: touched by its rectangle, never drawn.
    const Button* touchArea = nullptr;
    const UICanvas* canvas = nullptr;
    Rect screen;               // the element's rectangle on the reference screen (unrotated)
    std::optional<Rect> clip;  // only this part of the screen may show it (scroll viewports)
    float rotation = 0.0f;     // degrees about the pivot, counter-clockwise
    Vector2 pivot{0.0f};       // the pivot on the reference screen
};

class UIDrawList {
  public:
    /// Rebuilds the list from the scene (reuses its storage). With touchAreas, buttons without a
    /// graphic are listed too (for hit-testing; the renderer leaves them out).
    void Build(const Scene& scene, bool touchAreas = false);
    const std::vector<UIDrawItem>& items() const { return list; }

    /// Root canvases active in the scene, in drawing order.
    static void CollectCanvases(const Scene& scene, std::vector<UICanvas*>& out);

  private:
    // What the walk carries down from a parent: its placement relative to the canvas and the size
    // and pivot of the nearest element above (what UIRect computes through the parents).
    struct Frame {
        glm::mat4 toCanvas{1.0f};
        Vector2 size{0.0f};
        Vector2 pivot{0.5f};
    };
    void Visit(SceneObject& object, const UICanvas* canvas, const Frame& parent, std::optional<Rect> clip,
               bool touchAreas);
    std::vector<UIDrawItem> list;
    std::vector<UICanvas*> canvases;
};
