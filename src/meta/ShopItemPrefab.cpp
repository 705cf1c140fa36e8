/*
 * Draws one shop cell from the shop manager's state and turns a tap into a new selection. The cell
 * keeps only its category and item number, so Init or Refresh must run again after that state
 * changes.
 */
#include "meta/ShopItemPrefab.h"

#include <string>

#include "engine/SceneObject.h"
#include "engine/ui/Image.h"
#include "meta/ShopManager.h"

void ShopItemPrefab::Init(int catIndex, int _index) {
    categoryIndex = catIndex;
    index = _index;
    Refresh();
}

// An unknown category and an item outside its list both give null, which Refresh answers by hiding
// the image.
TexturePtr ShopItemPrefab::Icon(int category, int item) const {
    const std::vector<TexturePtr>* list = category == 0   ? &needleSprites
                                          : category == 1 ? &patternSprites
                                          : category == 2 ? &bgSprites
                                                          : nullptr;
    if (!list || item < 0 || item >= static_cast<int>(list->size())) return nullptr;
    return (*list)[static_cast<size_t>(item)];
}

void ShopItemPrefab::Refresh() {
    if (categoryIndex < 0 || categoryIndex >= ShopManager::kCategoryCount) return;
    ShopManager* shop = ShopManager::Instance();
    const bool unlocked = shop->IsUnlocked(categoryIndex, index);
    // A selected item that is not unlocked is still drawn as locked.
    const bool selected = unlocked && index == shop->Selected(categoryIndex);
    if (bgImage) bgImage->sprite = !unlocked ? lockedSprite : selected ? selectedSprite : unlockedSprite;
    if (itemImage) {
        itemImage->sprite = Icon(categoryIndex, index);
        itemImage->SetEnabled(itemImage->sprite != nullptr);
        // A table tile is shown as the table shows it, in the table's tint.
        const Color tint = categoryIndex == 2 ? shop->tableColor : Color(1.0f);
        itemImage->color = unlocked ? tint : tint * lockedTint;
    }
    if (markImage) {
        markImage->sprite = !unlocked ? lockBadgeSprite : selected ? selectedBadgeSprite : nullptr;
        markImage->SetEnabled(markImage->sprite != nullptr);
    }
}

// The selection is written before the event is raised, so listeners read the new item. A tap on a
// locked cell changes no selection.
void ShopItemPrefab::SelectItem() {
    ShopManager* shop = ShopManager::Instance();
    if (shop->IsUnlocked(categoryIndex, index)) {
        shop->Selected(categoryIndex) = index;
        ShopManager::RaiseSelectionChanged(categoryIndex);
    }
    shop->SaveInventory();
    // Redraws the other cells too, so the one selected before loses its tick.
    shop->ResetItems();
}

// Points a copied cell at its own images instead of the template's.
void ShopItemPrefab::RemapReferences(const CloneMap& map) {
    bgImage = map.Remap(bgImage);
    itemImage = map.Remap(itemImage);
    markImage = map.Remap(markImage);
}
