/*
 * Colours one item's border and background by stage: Init gives both newColor, Select changes only
 * the border to selectedColor, and Finish changes both. A part that is null is skipped.
 */
#include "ui/ItemRequest.h"

#include "engine/ui/Image.h"

void ItemRequest::Init(TexturePtr sprite) {
    if (itemIcon) itemIcon->sprite = std::move(sprite);
    if (itemBorder) itemBorder->color = newColor;
    if (bgImage) bgImage->color = newColor;
}

void ItemRequest::Select() {
    if (itemBorder) itemBorder->color = selectedColor;
}

void ItemRequest::Finish() {
    if (itemBorder) itemBorder->color = selectedColor;
    if (bgImage) bgImage->color = selectedColor;
}

void ItemRequest::RemapReferences(const CloneMap& map) {
    itemIcon = map.Remap(itemIcon);
    symbolStrip = map.Remap(symbolStrip);
    bgImage = map.Remap(bgImage);
    itemBorder = map.Remap(itemBorder);
}
