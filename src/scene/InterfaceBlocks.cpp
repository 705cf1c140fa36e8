/*
 * Assembles the interface's recurring elements, from plain pictures and labels to cards, buttons
 * and badge rows. A builder first creates and places a UIRect, then adds its graphic to the same
 * scene object and, for something to press, a Button whose targetGraphic is that graphic. The
 * larger builders are made from the smaller ones, so a change to AddImage or PlaceRect reaches
 * nearly all of them. The component or rect is returned so that the caller can go on setting it
 * up.
 */
#include "scene/InterfaceBlocks.h"

#include <algorithm>
#include <utility>

#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/FitInScreen.h"
#include "scene/IconAssets.h"
#include "ui/SymbolStrip.h"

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

Image* AddPicture(UIRect* rect, TexturePtr sprite, Color color) {
    Image* image = AddImage(rect, color, 0.0f, std::move(sprite));
    image->preserveAspect = true;
    // Otherwise a picture lying on a button could take the touch meant for the button.
    image->raycastTarget = false;
    return image;
}

UIRect* PlaceRect(Scene& scene, const std::string& name, UIRect* parent, Vector2 anchor, Vector2 pos,
                  Vector2 size) {
    UIRect* rect = UIRect::Create(scene, name, parent);
    rect->Place(anchor, pos, size);
    return rect;
}

UIRect* InsetRect(Scene& scene, const std::string& name, UIRect* parent, float inset) {
    UIRect* rect = UIRect::Create(scene, name, parent);
    // The same inset goes to all four sides, so the element follows its parent's size.
    rect->Stretch(inset, inset, inset, inset);
    return rect;
}

Text* MakeLabel(Scene& scene, const std::string& name, UIRect* parent, Vector2 anchor, Vector2 pos,
                Vector2 size, std::string text, float fontSize, Color color, bool bold) {
    return AddText(PlaceRect(scene, name, parent, anchor, pos, size), std::move(text), fontSize, color, bold);
}

UIRect* MakeBackdrop(Scene& scene, const std::string& name, UIRect* parent) {
    UIRect* rect = UIRect::Create(scene, name, parent);
    rect->Stretch();
    // Unlike AddPicture, this leaves raycastTarget alone, because touches have to stop at the
    // backdrop.
    AddImage(rect, kBackdrop);
    return rect;
}

UIRect* MakeCard(Scene& scene, const std::string& name, UIRect* parent, Vector2 pos, Vector2 size,
                 float cornerRadius) {
    // The anchor is the parent's middle, which makes pos an offset from there.
    UIRect* rect = PlaceRect(scene, name, parent, {0.5f, 0.5f}, pos, size);
    AddImage(rect, kPanel, cornerRadius);
    // A tablet's shorter screen, with the banner below, does not hold the taller cards.
    rect->sceneObject()->AddComponent<FitInScreen>();
    return rect;
}

// Works because MakeButton and MakeCell put the Button on the object that carries the rect.
UIRect* RectOf(Button* button) {
    return button->sceneObject()->GetComponent<UIRect>();
}

Button* MakeButton(Scene& scene, const std::string& name, UIRect* parent, Vector2 anchor, Vector2 pos,
                   Vector2 size, Color color, const std::string& label, float fontSize, Color labelColor,
                   ButtonStyle style) {
    UIRect* rect = PlaceRect(scene, name, parent, anchor, pos, size);
    // The shorter side sets the radius: a 300 x 110 button with the share 0.35 gets 38.5. A share
    // of 0.5 on a square gives a full circle.
    Image* image = AddImage(rect, color, std::min(size.x, size.y) * style.cornerShare);
    auto* button = rect->sceneObject()->AddComponent<Button>();
    button->targetGraphic = image;
    // Without a label no child is made, leaving the face free for the caller's own content.
    if (!label.empty()) {
        UIRect* text = UIRect::Create(scene, name + "Label", rect);
        text->Stretch(style.labelInset, 6, style.labelInset, 6);
        AddText(text, label, fontSize, labelColor);
    }
    return button;
}

Button* MakeCloseButton(Scene& scene, const std::string& name, UIRect* card) {
    // Anchored to the card's top right corner; y runs up, so both negative offsets bring the
    // button inwards.
    return MakeButton(scene, name, card, {1.0f, 1.0f}, {-36, -36}, {110, 110}, kInk, "X", 72, Color(1.0f));
}

Button* MakeCell(Scene& scene, const std::string& name, UIRect* parent, Vector2 size, TexturePtr sprite,
                 float cornerRadius) {
    UIRect* cell = UIRect::Create(scene, name, parent);
    // Only the size is set, as the position is left to the grid.
    cell->SetSize(size);
    Image* plate = AddImage(cell, Color(1.0f), cornerRadius, std::move(sprite));
    auto* button = cell->sceneObject()->AddComponent<Button>();
    button->targetGraphic = plate;
    return button;
}

SymbolStrip* BuildSymbolStrip(Scene& scene, UIRect* parent, const std::string& name, Vector2 offset,
                              float badge) {
    // The extra 7% is the gap between badges. A badge of 40 gives a pitch of 42.8, a strip 128.4
    // wide and discs centred at -42.8, 0 and 42.8.
    const float pitch = badge * 1.07f;
    UIRect* strip = UIRect::Create(scene, name, parent);
    strip->Place({0.5f, 0.0f}, offset, {pitch * 3.0f, badge});
    auto* symbols = strip->sceneObject()->AddComponent<SymbolStrip>();
    // Has to come before the loop, which reads sprites[0] as the first picture of each mark.
    symbols->sprites = IconAssets::SymbolSprites();
    for (int k = 0; k < 3; ++k) {
        UIRect* disc = UIRect::Create(scene, name + std::to_string(k), strip);
        disc->Place({0.5f, 0.5f}, {(k - 1) * pitch, 0.0f}, {badge, badge});
        Image* discImage = AddImage(disc, Color(1.0f), badge * 0.5f);
        discImage->raycastTarget = false;
        UIRect* mark = UIRect::Create(scene, name + "Mark" + std::to_string(k), disc);
        // The mark keeps 66% of the badge's width. Half its diagonal is then 0.33 * 1.414 = 0.47
        // of the badge, less than the disc's radius of 0.5, so even its corners stay on the disc.
        const float inset = badge * 0.17f;
        mark->Stretch(inset, inset, inset, inset);
        Image* markImage = AddImage(mark, Color(0.0f, 0.0f, 0.0f, 1.0f), 0.0f, symbols->sprites[0]);
        markImage->raycastTarget = false;
        markImage->preserveAspect = true;
        // Both lists grow in the same pass, so discs[k] and marks[k] belong to the same badge,
        // counted from the left.
        symbols->discs.push_back(discImage);
        symbols->marks.push_back(markImage);
    }
    // The strip starts inactive and has to be activated before its badges can be seen.
    strip->sceneObject()->SetActive(false);
    return symbols;
}
