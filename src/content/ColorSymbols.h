#pragma once
// The colour-assist symbols: a small fixed set of shapes, as on a knitting chart, one for each yarn
// colour of an item so that colours can be told apart without telling hues apart. The same symbol
// goes on a ball, on its stitches, on the item's request icon and on the contact sheet.
//
// Every shape is a closed outline about the origin, within the unit square [-1, 1]^2, counter-
// clockwise, and star-shaped from the origin: a fan of triangles from the centre fills it.
#include <vector>

#include "engine/Math.h"

namespace ColorSymbols {

enum Symbol { Circle, Triangle, Square, Diamond, Cross, Star, Heart, kCount };

/// The symbol's outline, counter-clockwise, y up.
const std::vector<Vector2>& Outline(int symbol);
/// Whether a point (y up, unit square) lies inside the symbol.
bool Contains(int symbol, Vector2 p);

/// A symbol for each colour of an item, given the colours' palette indices in colour-number order:
/// the same palette colour keeps the same symbol from item to item where it can (its index modulo
/// the set), and no two colours of one item share one.
std::vector<int> Assign(const std::vector<int>& paletteIndices);

/// The ink a symbol is drawn in on yarn of `yarn`: near-black on light yarn, white on dark, the
/// one with the higher contrast.
Color Ink(const Color& yarn);

}  // namespace ColorSymbols
