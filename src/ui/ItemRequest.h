#pragma once
// One icon of the request bar: the item's icon on a plate with a border. A new icon shows newColor on
// border and plate; the item being knitted gets a selectedColor border; a finished item is
// selectedColor all over. With colour assist on, its symbol strip shows the item's yarns.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Texture.h"

class Image;
class SymbolStrip;

class ItemRequest : public ComponentBase<ItemRequest> {
  public:
    Image* itemIcon = nullptr;
    Image* bgImage = nullptr;
    Image* itemBorder = nullptr;
    Color selectedColor{1.0f};
    Color newColor{1.0f};
    /// The colour-assist badges of the item's yarns (may be absent).
    SymbolStrip* symbolStrip = nullptr;

    void Init(TexturePtr sprite);
    void Select();
    void Finish();

    /// A copy of the template points at its own images.
    void RemapReferences(const CloneMap& map) override;
};
