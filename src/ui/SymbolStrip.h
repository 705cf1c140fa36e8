#pragma once
// A row of colour-assist badges on an item's icon (a request icon, a challenge button): one per
// yarn of the item, a disc of the yarn's colour with the colour's symbol in a contrasting ink. It
// stands on an object of its own, hidden while colour assist is off.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Texture.h"

class Image;

class SymbolStrip : public ComponentBase<SymbolStrip> {
  public:
    std::vector<Image*> discs;
    std::vector<Image*> marks;
    /// One white shape per symbol (ColorSymbols order), tinted by the mark.
    std::vector<TexturePtr> sprites;

    /// The item's yarn colours by palette index, in colour-number order; shown at once if colour
    /// assist is on.
    void SetPalette(const std::vector<int>& palette);
    void Show(bool on);
    /// The symbols shown, in colour-number order (empty for none).
    const std::vector<int>& symbols() const { return shownSymbols; }

    void RemapReferences(const CloneMap& map) override;

  private:
    std::vector<int> shownSymbols;
};
