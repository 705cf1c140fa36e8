#pragma once
// Sprites of the interface drawn in code: the item icons (one per icon kind, drawn from the first
// item of that kind in its own yarn colours), the next-unlock icons and plates by level, and the
// small HUD pictures (coin, gift box, tap marker, menu bars).
#include <vector>

#include "engine/Texture.h"

namespace IconAssets {

/// Pixels per stitch in an item icon.
inline constexpr int kIconStitchPixels = 8;

/// The number of icon kinds: one more than the largest icon index of the items (57).
int IconCount();
/// The first item (index into the pattern list) whose icon is `icon`; -1 when no item has it.
int FirstItemOfIcon(int icon);
/// The item's pattern drawn as a square texture: each stitch a rounded square in its palette
/// colour, empty cells transparent, the pattern centred.
TexturePtr DrawItemIcon(int item);
/// One texture per icon index 0..IconCount()-1, built once and shared.
const std::vector<TexturePtr>& ItemIcons();

/// The item a level introduces: the first item of its wish list whose icon kind no earlier level
/// asks for; the level's first item when every kind was seen before.
int UnlockItemOfLevel(int level);
/// Per level number: the icon of the item it introduces.
std::vector<TexturePtr> NextUnlockIcons();
/// Per level number: a rounded plate in a light tint of the level's table colour.
std::vector<TexturePtr> NextUnlockPlates();

TexturePtr CoinSprite();
TexturePtr GiftBoxSprite();
TexturePtr TapSprite();
TexturePtr MenuSprite();
/// The colour-assist symbols (ColorSymbols order), white on clear, 64 x 64, smoothed edges; each
/// drawn when first shown.
const std::vector<TexturePtr>& SymbolSprites();

}  // namespace IconAssets
