/*
 * Paints the interface's small pictures pixel by pixel and picks the item that stands for an icon
 * kind or a level. A drawing starts as a clear texture from Blank; shapes are then laid over it
 * back to front through Blend, except the symbols, which are sampled straight into the pixels.
 * ItemIcons keeps its list from the first call on, and NextUnlockIcons makes that call too, so
 * PatternManager's lists must be filled before either runs. Pictures made with Texture::Deferred
 * are painted later by a callback, which therefore holds its inputs by value.
 */
#include "scene/IconAssets.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "content/ColorSymbols.h"
#include "content/PatternManager.h"
#include "engine/Log.h"

namespace {

// Coverage of a rounded rectangle [x0, x1) x [y0, y1) with corner radius r at pixel centre (px, py),
// softened over one pixel.
float RoundedRectCoverage(float px, float py, float x0, float y0, float x1, float y1, float r) {
    // Clamping the pixel centre to the rectangle shrunk by r finds the nearest point of its core,
    // so one distance serves sides and corners alike. The radius may be at most half of the
    // shorter side: beyond that the lower bound passes the upper one, which std::clamp does not
    // allow.
    const float cx = std::clamp(px, x0 + r, x1 - r);
    const float cy = std::clamp(py, y0 + r, y1 - r);
    const float d = std::hypot(px - cx, py - cy);
    // A pixel centre right on the outline (d = r) gets 0.5, one half a pixel further in gets 1 and
    // one half a pixel further out gets 0. In the core d is 0, so a radius below 0.5 would leave
    // even the middle partly clear.
    return std::clamp(r - d + 0.5f, 0.0f, 1.0f);
}

// Uses the same one-pixel ramp as RoundedRectCoverage, with the disc's centre as its core.
float DiscCoverage(float px, float py, float cx, float cy, float r) {
    return std::clamp(r - std::hypot(px - cx, py - cy) + 0.5f, 0.0f, 1.0f);
}

// Paints colour c over the pixel with coverage a (straight alpha).
void Blend(Texture& t, int x, int y, Color c, float a) {
    // The fill loops also visit pixels just outside the shape, and those leave here untouched.
    if (a <= 0.0f) return;
    const Color under = t.GetPixel(x, y);
    // The new layer's real opacity is its coverage times its own alpha; what lies beneath shows
    // through the remainder.
    const float outA = a * c.a + under.a * (1.0f - a * c.a);
    if (outA <= 0.0f) return;
    Color out;
    // Colours are weighted by alpha and divided by the total, so a clear pixel's white adds
    // nothing. Opaque red at coverage 0.5 over clear gives (0.5 + 0) / 0.5 = 1 in red and 0 in
    // green: pure red at alpha 0.5, not pink. The check above keeps the divisor from being zero.
    for (int i = 0; i < 3; ++i) out[i] = (c[i] * a * c.a + under[i] * under.a * (1.0f - a * c.a)) / outA;
    out.a = outA;
    t.SetPixel(x, y, out);
}

void FillRoundedRect(Texture& t, float x0, float y0, float x1, float y1, float r, Color c) {
    // The box is a pixel wider than the shape to catch the softened edge and is cut to the
    // texture, so a shape may overhang the borders.
    for (int y = std::max(0, static_cast<int>(y0) - 1); y < std::min(t.height, static_cast<int>(y1) + 1); ++y)
        for (int x = std::max(0, static_cast<int>(x0) - 1); x < std::min(t.width, static_cast<int>(x1) + 1);
             ++x)
            Blend(t, x, y, c, RoundedRectCoverage(x + 0.5f, y + 0.5f, x0, y0, x1, y1, r));
}

void FillDisc(Texture& t, float cx, float cy, float r, Color c) {
    for (int y = std::max(0, static_cast<int>(cy - r) - 1);
         y < std::min(t.height, static_cast<int>(cy + r) + 2); ++y)
        for (int x = std::max(0, static_cast<int>(cx - r) - 1);
             x < std::min(t.width, static_cast<int>(cx + r) + 2); ++x)
            Blend(t, x, y, c, DiscCoverage(x + 0.5f, y + 0.5f, cx, cy, r));
}

// The clear pixels are white, not black, so wherever sampling mixes an edge with its empty
// neighbours the fringe turns lighter instead of dark.
TexturePtr Blank(const std::string& name, int w, int h) {
    return std::make_shared<Texture>(name, w, h, Color(1.0f, 1.0f, 1.0f, 0.0f));
}

// Scales the brightness and keeps the alpha; the clamp allows factors above 1.
Color Shade(Color c, float f) {
    return Color(std::clamp(c.r * f, 0.0f, 1.0f), std::clamp(c.g * f, 0.0f, 1.0f),
                 std::clamp(c.b * f, 0.0f, 1.0f), c.a);
}

// Moves each channel a share of its way to white: 0.2 with a share of 0.35 becomes 0.2 + 0.8 *
// 0.35 = 0.48. The result is opaque whatever alpha came in.
Color Tint(Color c, float towardWhite) {
    return Color(c.r + (1.0f - c.r) * towardWhite, c.g + (1.0f - c.g) * towardWhite,
                 c.b + (1.0f - c.b) * towardWhite, 1.0f);
}

}  // namespace

namespace IconAssets {

int IconCount() {
    // Starting at -1 makes an empty list count 0 icons. Gaps count as well: icons 0 and 3 alone
    // give 4.
    int highest = -1;
    for (int icon : PatternManager::itemNameList) highest = std::max(highest, icon);
    return highest + 1;
}

int FirstItemOfIcon(int icon) {
    const std::vector<int>& names = PatternManager::itemNameList;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == icon) return static_cast<int>(i);
    // Several items may share an icon; the lowest index has won by now, and -1 tells the caller
    // that the number is a gap.
    return -1;
}

// The side of an item's icon: its pattern's larger dimension in stitches of kIconStitchPixels.
int IconSide(int item) {
    // Matches the 8 x 8 blank that DrawItemIcon returns for an unknown item.
    if (item < 0 || item >= static_cast<int>(PatternManager::patternList.size())) return 8;
    const IntGrid& grid = PatternManager::patternList[static_cast<size_t>(item)];
    int columns = 0;
    // Rows may differ in length, so the longest one sets the width.
    for (const auto& row : grid) columns = std::max(columns, static_cast<int>(row.size()));
    // A pattern of 12 rows by 9 columns gives 12 * 8 = 96 pixels; an empty one still gets one
    // stitch, 8 pixels.
    return std::max(1, std::max(static_cast<int>(grid.size()), columns)) * kIconStitchPixels;
}

TexturePtr DrawItemIcon(int item) {
    if (item < 0 || item >= static_cast<int>(PatternManager::patternList.size()))
        return Blank("itemIcon", 8, 8);
    const IntGrid& grid = PatternManager::patternList[static_cast<size_t>(item)];
    const int rows = static_cast<int>(grid.size());
    int columns = 0;
    for (const auto& row : grid) columns = std::max(columns, static_cast<int>(row.size()));
    const int s = kIconStitchPixels;
    // ItemIcons announces the deferred texture with this same size, so both must keep coming from
    // IconSide.
    const int side = IconSide(item);
    TexturePtr texture = Blank("itemIcon" + std::to_string(item), side, side);

    // The item's own list holds indexes into the shared colorList. A bad index becomes cyan rather
    // than being dropped, which would shift the colours of the stitch values after it. An item
    // without a list keeps an empty palette, and its stitches all come out cyan.
    std::vector<Color> palette;
    if (item < static_cast<int>(PatternManager::patternColors.size()))
        for (int index : PatternManager::patternColors[static_cast<size_t>(item)])
            palette.push_back(index >= 0 && index < static_cast<int>(PatternManager::colorList.size())
                                  ? PatternManager::colorList[static_cast<size_t>(index)]
                                  : Color(0.0f, 1.0f, 1.0f, 1.0f));

    // Rows run top to bottom and columns left to right, as the board shows them.
    const float left = (side - columns * s) * 0.5f;
    // The shorter direction is centred: 9 rows by 12 columns on a side of 96 start at (96 - 72) *
    // 0.5 = 12 from the top and 0 from the left.
    const float top = (side - rows * s) * 0.5f;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < static_cast<int>(grid[static_cast<size_t>(r)].size()); ++c) {
            const int value = grid[static_cast<size_t>(r)][static_cast<size_t>(c)];
            // Zero or less is an empty cell. Stitch values count from 1, so value 1 takes palette
            // entry 0.
            if (value <= 0) continue;
            const Color colour = value <= static_cast<int>(palette.size())
                                     ? palette[static_cast<size_t>(value - 1)]
                                     : Color(0.0f, 1.0f, 1.0f, 1.0f);
            const float x0 = left + c * s;
            const float y0 = top + r * s;
            // The half-pixel inset makes squares 7 wide on a pitch of 8, so the edge pixels of
            // neighbouring stitches are only half covered and a soft seam parts them.
            FillRoundedRect(*texture, x0 + 0.5f, y0 + 0.5f, x0 + s - 0.5f, y0 + s - 0.5f, s * 0.3f, colour);
        }
    }
    return texture;
}

const std::vector<TexturePtr>& ItemIcons() {
    static const std::vector<TexturePtr> icons = [] {
        std::vector<TexturePtr> list;
        const int count = IconCount();
        for (int icon = 0; icon < count; ++icon) {
            const int item = FirstItemOfIcon(icon);
            // A gap in the numbering still takes a slot, so that the position in the list stays
            // equal to the icon number.
            if (item < 0) LogWarning("No item has icon " + std::to_string(icon) + "; its icon is blank");
            // Drawn when first shown: a request shows a few of them at a time.
            list.push_back(item >= 0
                               ? Texture::Deferred("itemIcon" + std::to_string(item), IconSide(item),
                                                   IconSide(item), [item] { return DrawItemIcon(item); })
                               : Blank("itemIcon", 8, 8));
        }
        return list;
    }();
    return icons;
}

int UnlockItemOfLevel(int level) {
    const auto& wishes = PatternManager::clientWishList;
    // After this check the level's wish list has at least one entry, which the front() at the end
    // relies on.
    if (level < 0 || level >= static_cast<int>(wishes.size()) || wishes[static_cast<size_t>(level)].empty())
        return -1;
    std::set<int> seen;
    const auto& names = PatternManager::itemNameList;
    // Items beyond the name list all count as the one kind -1.
    auto iconOf = [&names](int item) {
        return item >= 0 && item < static_cast<int>(names.size()) ? names[static_cast<size_t>(item)] : -1;
    };
    for (int l = 0; l < level; ++l)
        for (int item : wishes[static_cast<size_t>(l)]) seen.insert(iconOf(item));
    // Kinds are compared, not items. With icons {0, 0, 1} for items 0 to 2 and wishes {0} then {1,
    // 2}, level 1 skips item 1, whose icon 0 was seen, and returns item 2.
    for (int item : wishes[static_cast<size_t>(level)])
        if (!seen.count(iconOf(item))) return item;
    return wishes[static_cast<size_t>(level)].front();
}

std::vector<TexturePtr> NextUnlockIcons() {
    std::vector<TexturePtr> list;
    const std::vector<TexturePtr>& icons = ItemIcons();
    const auto& names = PatternManager::itemNameList;
    const auto& wishes = PatternManager::clientWishList;
    auto iconOf = [&names](int item) {
        return item >= 0 && item < static_cast<int>(names.size()) ? names[static_cast<size_t>(item)] : -1;
    };
    // UnlockItemOfLevel for every level in one walk: the kinds asked for so far grow level by level.
    std::set<int> seen;
    // The choice made here must stay the same as in UnlockItemOfLevel; a change to one belongs in
    // the other.
    for (size_t level = 0; level < wishes.size(); ++level) {
        int item = -1;
        if (!wishes[level].empty()) {
            item = wishes[level].front();
            for (int wish : wishes[level])
                if (!seen.count(iconOf(wish))) {
                    item = wish;
                    break;
                }
            // The level's wishes join the set only after its item is chosen. Added earlier, they
            // would all count as seen and the first wish would be taken each time.
            for (int wish : wishes[level]) seen.insert(iconOf(wish));
        }
        const int icon = iconOf(item);
        // A level with no wishes, or whose item has no icon, gets a blank, so the list index
        // remains the level number.
        list.push_back(icon >= 0 && icon < static_cast<int>(icons.size()) ? icons[static_cast<size_t>(icon)]
                                                                          : Blank("unlockIcon", 8, 8));
    }
    return list;
}

std::vector<TexturePtr> NextUnlockPlates() {
    std::vector<TexturePtr> list;
    // Being constexpr, it can be read inside the callback below without a capture.
    constexpr int side = 128;
    // Levels of one table colour share their plate, drawn when first shown.
    std::vector<std::pair<Color, TexturePtr>> made;
    for (size_t level = 0; level < PatternManager::clientWishList.size(); ++level) {
        // Stays in use when the level has no table colour or its index is out of range.
        Color base(0.85f, 0.8f, 0.95f, 1.0f);
        if (level < PatternManager::tableColorLevelIndex.size()) {
            const int index = PatternManager::tableColorLevelIndex[level];
            if (index >= 0 && index < static_cast<int>(PatternManager::tableColorList.size()))
                base = PatternManager::tableColorList[static_cast<size_t>(index)];
        }
        // Plates are matched by colour, not by index. Four levels coloured A, A, B, A share two
        // plates, named "unlockPlate0" and "unlockPlate2" after the levels that first needed them.
        auto same = std::find_if(made.begin(), made.end(), [&](const auto& m) { return m.first == base; });
        if (same == made.end()) {
            const std::string name = "unlockPlate" + std::to_string(level);
            TexturePtr plate = Texture::Deferred(name, side, side, [name, base] {
                TexturePtr drawn = Blank(name, side, side);
                FillRoundedRect(*drawn, 0.0f, 0.0f, side, side, 30.0f, Tint(base, 0.35f));
                // Covers all but a 10-pixel rim of the darker layer, so it has to be painted
                // second.
                FillRoundedRect(*drawn, 10.0f, 10.0f, side - 10.0f, side - 10.0f, 22.0f, Tint(base, 0.7f));
                return drawn;
            });
            // The insertion may move the vector's storage, so the iterator is taken afresh from
            // its result.
            same = made.insert(made.end(), {base, plate});
        }
        list.push_back(same->second);
    }
    return list;
}

TexturePtr CoinSprite() {
    static const TexturePtr coin = [] {
        const int side = 64;
        TexturePtr t = Blank("coin", side, side);
        const float c = side * 0.5f;
        // Radius 31 around the centre at 32 leaves a pixel free on each side, so the soft edge is
        // not cut off. The smaller discs that follow leave rings of 5 and 7 pixels showing.
        FillDisc(*t, c, c, 31.0f, Color(0.86f, 0.6f, 0.16f, 1.0f));
        FillDisc(*t, c, c, 26.0f, Color(0.98f, 0.8f, 0.3f, 1.0f));
        FillDisc(*t, c, c, 19.0f, Color(0.95f, 0.7f, 0.22f, 1.0f));
        FillRoundedRect(*t, c - 4.0f, c - 13.0f, c + 4.0f, c + 13.0f, 4.0f, Color(1.0f, 0.9f, 0.55f, 1.0f));
        // Lies up and to the left, since rows run downwards; at alpha 0.7 the gold still shows
        // through.
        FillDisc(*t, c - 12.0f, c - 14.0f, 5.0f, Color(1.0f, 1.0f, 1.0f, 0.7f));
        return t;
    }();
    return coin;
}

TexturePtr GiftBoxSprite() {
    // Drawn when first shown: the end-of-item panel shows it, the menu does not.
    static const TexturePtr box = Texture::Deferred("giftBox", 128, 128, [] {
        const int side = 128;
        TexturePtr t = Blank("giftBox", side, side);
        const Color body(0.96f, 0.59f, 0.63f, 1.0f);
        const Color lid = Shade(body, 0.9f);
        const Color ribbon(0.99f, 0.85f, 0.4f, 1.0f);
        // Rows count from the top of the texture.
        FillRoundedRect(*t, 18.0f, 58.0f, 110.0f, 122.0f, 10.0f, body);
        // The lid overlaps the body's rows 58 to 62, so no gap opens between them.
        FillRoundedRect(*t, 10.0f, 38.0f, 118.0f, 62.0f, 8.0f, lid);
        FillRoundedRect(*t, 56.0f, 38.0f, 72.0f, 122.0f, 3.0f, ribbon);
        FillDisc(*t, 48.0f, 28.0f, 13.0f, ribbon);
        FillDisc(*t, 80.0f, 28.0f, 13.0f, ribbon);
        FillDisc(*t, 48.0f, 28.0f, 6.0f, Shade(ribbon, 0.85f));
        FillDisc(*t, 80.0f, 28.0f, 6.0f, Shade(ribbon, 0.85f));
        // The loops end at x = 61 and x = 67; the knot, from 56 to 72, bridges the space between
        // and has to be painted last to cover their inner edges.
        FillDisc(*t, 64.0f, 36.0f, 8.0f, Shade(ribbon, 0.92f));
        return t;
    });
    return box;
}

TexturePtr TapSprite() {
    // Drawn when first shown: the knitting hint of the first level shows it, the menu does not.
    static const TexturePtr tap = Texture::Deferred("tap", 96, 96, [] {
        const int side = 96;
        TexturePtr t = Blank("tap", side, side);
        FillDisc(*t, 48.0f, 48.0f, 46.0f, Color(1.0f, 1.0f, 1.0f, 0.35f));
        // Translucent layers add up: this ring reaches 0.6 + 0.35 * 0.4 = 0.74 alpha, between the
        // faint rim and the solid centre.
        FillDisc(*t, 48.0f, 48.0f, 32.0f, Color(1.0f, 1.0f, 1.0f, 0.6f));
        FillDisc(*t, 48.0f, 48.0f, 18.0f, Color(1.0f, 1.0f, 1.0f, 1.0f));
        return t;
    });
    return tap;
}

TexturePtr MenuSprite() {
    static const TexturePtr bars = [] {
        const int side = 64;
        TexturePtr t = Blank("menuBars", side, side);
        for (int i = 0; i < 3; ++i) {
            // The bars start at rows 14, 29 and 44. Each is 8 high, and the radius of 4, half of
            // that, rounds their ends fully.
            const float y = 14.0f + i * 15.0f;
            FillRoundedRect(*t, 10.0f, y, 54.0f, y + 8.0f, 4.0f, Color(1.0f));
        }
        return t;
    }();
    return bars;
}

const std::vector<TexturePtr>& SymbolSprites() {
    static const std::vector<TexturePtr> sprites = [] {
        std::vector<TexturePtr> out;
        constexpr int kSide = 64;
        // Drawn when first shown: only the colour-assist marks use them.
        for (int s = 0; s < ColorSymbols::kCount; ++s) {
            const std::string name = "symbol" + std::to_string(s);
            // The callback runs after the loop has moved on, so the name and the symbol number are
            // copied into it.
            out.push_back(Texture::Deferred(name, kSide, kSide, [name, s] {
                constexpr int kSamples = 4;
                TexturePtr t = Blank(name, kSide, kSide);
                for (int y = 0; y < kSide; ++y)
                    for (int x = 0; x < kSide; ++x) {
                        // A few samples a texel smooth the edge; rows run from the top, the shape y up.
                        int inside = 0;
                        for (int sy = 0; sy < kSamples; ++sy)
                            for (int sx = 0; sx < kSamples; ++sx) {
                                // Maps the sample's centre to -1..1 across the texture: the first
                                // one lies at 0.125 / 64 * 2 - 1, about -0.996.
                                const float px = (x + (sx + 0.5f) / kSamples) / kSide * 2.0f - 1.0f;
                                const float py = 1.0f - (y + (sy + 0.5f) / kSamples) / kSide * 2.0f;
                                // Stretching the sample position by 1.04 shrinks the symbol: a
                                // shape that reaches 1 ends at 1 / 1.04 = 0.96 of the half width,
                                // about 1.2 pixels short of the border.
                                inside += ColorSymbols::Contains(s, Vector2(px, py) * 1.04f);
                            }
                        // The alpha is the share of the 16 samples that hit: 8 of them give 0.5.
                        t->SetPixel(x, y, Color(1.0f, 1.0f, 1.0f, inside / float(kSamples * kSamples)));
                    }
                return t;
            }));
        }
        return out;
    }();
    return sprites;
}

}  // namespace IconAssets
