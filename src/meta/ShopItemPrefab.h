#pragma once
// One cell of the shop grid: shows one item of one category as locked, unlocked or selected, and
// selects it when tapped (SelectItem is bound to the cell's button). A locked item shows its icon
// dimmed under a padlock badge, the selected one a tick badge; the badge is drawn over the icon. A
// table's icon is its tile in the table's current tint.
#include <vector>

#include "engine/Component.h"
#include "engine/Texture.h"

class Image;

class ShopItemPrefab : public ComponentBase<ShopItemPrefab> {
  public:
    Image* bgImage = nullptr;
    Image* itemImage = nullptr;
    /// The badge over the icon's corner (may be null).
    Image* markImage = nullptr;
    TexturePtr lockedSprite;
    TexturePtr unlockedSprite;
    TexturePtr selectedSprite;
    TexturePtr lockBadgeSprite;
    TexturePtr selectedBadgeSprite;
    /// How a locked item's icon is tinted.
    Color lockedTint{0.55f, 0.55f, 0.6f, 0.55f};
    std::vector<TexturePtr> needleSprites;
    std::vector<TexturePtr> patternSprites;
    std::vector<TexturePtr> bgSprites;
    int categoryIndex = 0;
    int index = 0;

    void Init(int catIndex, int _index);
    void Refresh();
    void SelectItem();

    /// The icon of an item of a category (null when the list has none for it).
    TexturePtr Icon(int category, int item) const;

    void RemapReferences(const CloneMap& map) override;
};
