#include "scene/InterfaceBlocks.h"

#include <utility>

#include "engine/SceneObject.h"

Image* AddImage(UIRect* rect, Color color, float cornerRadius, TexturePtr sprite) {
    auto* image = rect->sceneObject()->AddComponent<Image>();
    image->color = color;
    image->cornerRadius = cornerRadius;
    image->sprite = std::move(sprite);
    return image;
}

Text* AddText(UIRect* rect, std::string text, float size, Color color, bool bold) {
    auto* label = rect->sceneObject()->AddComponent<Text>();
    label->text = std::move(text);
    label->fontSize = size;
    label->color = color;
    label->bold = bold;
    return label;
}

UIRect* PlaceRect(Scene& scene, const std::string& name, UIRect* parent, Vector2 anchor, Vector2 pos,
                  Vector2 size) {
    UIRect* rect = UIRect::Create(scene, name, parent);
    rect->Place(anchor, pos, size);
    return rect;
}
