/*
 * Writes the level content out in two forms: a JSON object of PatternManager's lists, and a
 * picture with a small cell for each normal, bonus and challenge pattern. Both read
 * PatternManager's static lists, so these must be filled first. For the picture, DrawContactSheet
 * sizes the buffer and gives each pattern a running slot number; DrawCell asks StitchBox where
 * each stitch goes and paints through Painter, which clips to the sheet. Pixel sizes depend on the
 * symbols flag alone, so a caller of StitchBox must pass the flag the sheet was drawn with.
 */
#include "content/ContentExport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "content/ColorSymbols.h"
#include "content/PatternManager.h"
#include "engine/ImageWrite.h"

namespace {

// The shortest decimal that reads back as the same float, so 0.187f is written as 0.187 rather
// than as the double nearest to the float (0.18700000643730164).
double Shortest(float f) {
    char text[32];
    // Nine significant digits are enough to restore any finite float, so the last pass is sure to
    // match if no shorter text did.
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(text, nullptr) == f) break;
    }
    // Reading the short text as a double is what lets the JSON writer print it just as short.
    return std::strtod(text, nullptr);
}

nlohmann::json ToJson(const Color& c) {
    return {Shortest(c.r), Shortest(c.g), Shortest(c.b), Shortest(c.a)};
}
nlohmann::json ToJson(const Vector3& v) {
    return {Shortest(v.x), Shortest(v.y), Shortest(v.z)};
}
nlohmann::json ToJson(float f) {
    return Shortest(f);
}
// Keeps integers as integers. Without this overload the template below would send each int through
// ToJson(float), and it would be written as a decimal number.
nlohmann::json ToJson(const std::vector<int>& row) {
    return row;
}

// Handles nested lists by calling itself until an element has its own overload. Those overloads
// must stay above: a type such as float has no namespace through which a later one would be found.
template <typename T>
nlohmann::json ToJson(const std::vector<T>& list) {
    // Starting from an explicit array makes an empty list come out as [] instead of null.
    nlohmann::json out = nlohmann::json::array();
    for (const T& v : list) out.push_back(ToJson(v));
    return out;
}

// ---- contact sheet ----------------------------------------------------------------------------
constexpr int kMaxRows = 22;
// A cell has room for this many columns and kMaxRows rows. StitchBox doesn't check it, so a larger
// pattern would run into the neighbouring cells.
constexpr int kMaxCols = 24;
constexpr int kPad = 6;
constexpr int kPerRow = 16;

// Without symbols a stitch is a 4-pixel dot; a symbol needs about a dozen pixels to keep its shape.
struct Layout {
    int stitch, label, labelScale;
    // Padding lies on both sides: 24 * 4 + 12 = 108 pixels without symbols, 24 * 12 + 12 = 300
    // with them. In height the label band takes the place of the upper padding.
    int cellW() const { return kMaxCols * stitch + 2 * kPad; }
    int cellH() const { return label + kMaxRows * stitch + kPad; }
};
Layout LayoutOf(bool symbols) {
    return symbols ? Layout{12, 20, 3} : Layout{4, 14, 2};
}

// 3 x 5 glyphs, one bit per pixel, rows top to bottom, bit 2 = left column.
struct Glyph {
    char c;
    unsigned char rows[5];
};
// Holds just the characters the labels use: digits and the B and C prefixes. A new prefix needs
// its glyph here, or Text leaves a gap for it.
constexpr Glyph kFont[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'B', {6, 5, 6, 5, 6}}, {'C', {7, 4, 4, 4, 7}},
};

struct Painter {
    ContactSheet& sheet;

    // Pixels are stored row by row, four bytes each. There is no range check, so callers must clip
    // first, as Fill does.
    unsigned char* At(int x, int y) { return &sheet.rgba[(static_cast<size_t>(y) * sheet.width + x) * 4]; }

    void Fill(int x0, int y0, int fw, int fh, int r, int g, int b) {
        // Both loops are cut to the sheet, so a box partly or wholly outside it is harmless.
        for (int y = std::max(0, y0); y < std::min(sheet.height, y0 + fh); ++y)
            for (int x = std::max(0, x0); x < std::min(sheet.width, x0 + fw); ++x) {
                unsigned char* p = At(x, y);
                p[0] = static_cast<unsigned char>(r);
                p[1] = static_cast<unsigned char>(g);
                p[2] = static_cast<unsigned char>(b);
                p[3] = 255;
            }
    }

    void Text(int x, int y, const std::string& text, int scale) {
        for (const char c : text) {
            for (const Glyph& g : kFont) {
                if (g.c != c) continue;
                for (int row = 0; row < 5; ++row)
                    for (int col = 0; col < 3; ++col)
                        if (g.rows[row] & (4 >> col))
                            Fill(x + col * scale, y + row * scale, scale, scale, 230, 230, 230);
            }
            // Three columns of glyph plus one empty column, which also applies to a character
            // without a glyph.
            x += 4 * scale;
        }
    }

    // The symbol over the square at (x0, y0): a pixel takes the ink where its centre lies inside
    // the shape, drawn a little inside the square so that a rim of the yarn's colour shows round it.
    void Symbol(int x0, int y0, int side, int symbol, const Color& ink) {
        constexpr float kReach = 1.2f;  // the square spans this much of the shape's unit square
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // Samples pixel centres and flips y, since rows run down while shapes have y up.
                // With side 11, pixel 5 gives 5.5 * 2 / 11 - 1 = 0, so the middle pixel sits
                // exactly on the shape's origin.
                const Vector2 p(kReach * (-1.0f + (x + 0.5f) * 2.0f / side),
                                kReach * (1.0f - (y + 0.5f) * 2.0f / side));
                if (ColorSymbols::Contains(symbol, p))
                    Fill(x0 + x, y0 + y, 1, 1, Component(ink.r), Component(ink.g), Component(ink.b));
            }
    }

    // Adding 0.5 rounds to the nearest step instead of down: 0.5 becomes 128. Clamping first keeps
    // the result within a byte.
    static int Component(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
};

// One pattern ready to draw. The grid is only pointed at and must outlive the cell; palette and
// colors run in parallel, with colour number v at index v - 1.
struct Cell {
    std::string label;
    const IntGrid* grid;
    std::vector<int> palette;  // palette indices of colour numbers 1..n
    std::vector<Color> colors;
};

void DrawCell(Painter& painter, bool symbols, int slot, const Cell& cell) {
    const Layout layout = LayoutOf(symbols);
    const ContactSheet::Box first = ContactSheet::StitchBox(slot, 0, 0, symbols);
    // The label starts 2 pixels into its band. Its height is five glyph rows times the scale, 10
    // of 14 pixels or 15 of 20 with symbols, so it ends above the first stitch row.
    painter.Text(first.x, first.y - layout.label + 2, cell.label, layout.labelScale);
    // The symbols the game gives the colours of this item.
    const std::vector<int> assigned = ColorSymbols::Assign(cell.palette);
    const IntGrid& grid = *cell.grid;
    for (size_t r = 0; r < grid.size(); ++r) {
        for (size_t c = 0; c < grid[r].size(); ++c) {
            const int v = grid[r][c];
            const ContactSheet::Box box =
                ContactSheet::StitchBox(slot, static_cast<int>(r), static_cast<int>(c), symbols);
            if (v <= 0) {
                painter.Fill(box.x, box.y, box.size, box.size, 52, 52, 60);
            } else if (static_cast<size_t>(v) <= cell.colors.size()) {
                const Color& k = cell.colors[static_cast<size_t>(v - 1)];
                painter.Fill(box.x, box.y, box.size, box.size, Painter::Component(k.r),
                             Painter::Component(k.g), Painter::Component(k.b));
                if (symbols && static_cast<size_t>(v) <= assigned.size())
                    painter.Symbol(box.x, box.y, box.size, assigned[static_cast<size_t>(v - 1)],
                                   ColorSymbols::Ink(k));
            } else {
                painter.Fill(box.x, box.y, box.size, box.size, 0, 255, 255);  // no such colour: cyan
            }
        }
    }
}

Cell PaletteCell(std::string label, const IntGrid& grid, const std::vector<int>& indices) {
    Cell cell{std::move(label), &grid, indices, {}};
    // An index outside the palette still adds an entry, in cyan. Skipping it would shift the later
    // colours onto the wrong colour numbers.
    for (const int i : indices)
        cell.colors.push_back(i >= 0 && static_cast<size_t>(i) < PatternManager::colorList.size()
                                  ? PatternManager::colorList[static_cast<size_t>(i)]
                                  : Color(0, 1, 1, 1));
    return cell;
}

}  // namespace

// Each key repeats the name of its PatternManager list. The JSON library's default object sorts
// its keys, so the order of these lines doesn't affect the output.
nlohmann::json ContentToJson() {
    nlohmann::json j = nlohmann::json::object();
    j["patternList"] = ToJson(PatternManager::patternList);
    j["coinFlyLevelList"] = ToJson(PatternManager::coinFlyLevelList);
    j["clientWishList"] = ToJson(PatternManager::clientWishList);
    j["patternColors"] = ToJson(PatternManager::patternColors);
    j["colorList"] = ToJson(PatternManager::colorList);
    j["itemNameList"] = ToJson(PatternManager::itemNameList);
    j["endItemPosition"] = ToJson(PatternManager::endItemPosition);
    j["gameZoomPatternPosition"] = ToJson(PatternManager::gameZoomPatternPosition);
    j["gameZoomPatternScale"] = ToJson(PatternManager::gameZoomPatternScale);
    j["endItemScale"] = ToJson(PatternManager::endItemScale);
    j["endItemRotation"] = ToJson(PatternManager::endItemRotation);
    j["bonusLevelsPatternList"] = ToJson(PatternManager::bonusLevelsPatternList);
    j["challengeLevelsPatternList"] = ToJson(PatternManager::challengeLevelsPatternList);
    j["challengePatternColors"] = ToJson(PatternManager::challengePatternColors);
    j["bonusLevelColor"] = ToJson(PatternManager::bonusLevelColor);
    j["tableColorList"] = ToJson(PatternManager::tableColorList);
    j["tableColorLevelIndex"] = ToJson(PatternManager::tableColorLevelIndex);
    return j;
}

// Slots fill the sheet left to right, then down. Slot 17, row 2, column 3 without symbols: the
// cell is the second of the second row, so x0 = 108 + 6 = 114 and y0 = 108 + 14 = 122, and the box
// is at (126, 130) with size 3.
ContactSheet::Box ContactSheet::StitchBox(int slot, int row, int column, bool symbols) {
    const Layout layout = LayoutOf(symbols);
    const int x0 = (slot % kPerRow) * layout.cellW() + kPad;
    const int y0 = (slot / kPerRow) * layout.cellH() + layout.label;
    // One pixel of the background between neighbours.
    return {x0 + column * layout.stitch, y0 + row * layout.stitch, layout.stitch - 1};
}

ContactSheet DrawContactSheet(bool symbols) {
    const auto& normal = PatternManager::patternList;
    const auto& bonus = PatternManager::bonusLevelsPatternList;
    const auto& challenge = PatternManager::challengeLevelsPatternList;
    const int count = static_cast<int>(normal.size() + bonus.size() + challenge.size());
    const Layout layout = LayoutOf(symbols);
    ContactSheet sheet;
    sheet.width = kPerRow * layout.cellW();
    // Rounds the number of rows up: 17 patterns need (17 + 15) / 16 = 2. With no patterns one row
    // remains, so the picture never has zero height.
    sheet.height = std::max(1, (count + kPerRow - 1) / kPerRow) * layout.cellH();
    sheet.rgba.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 0);
    Painter painter{sheet};
    // The buffer starts fully transparent; this fill gives every pixel the background colour and
    // full alpha.
    painter.Fill(0, 0, sheet.width, sheet.height, 32, 32, 38);
    // One counter runs through all three lists, so bonus pattern i has slot normal.size() + i and
    // the challenge patterns follow the bonus ones.
    int slot = 0;
    for (size_t i = 0; i < normal.size(); ++i)
        DrawCell(painter, symbols, slot++,
                 PaletteCell(std::to_string(i), normal[i], PatternManager::patternColors[i]));
    // A bonus level's one yarn is no palette colour; the game gives it the symbol of palette 0.
    for (size_t i = 0; i < bonus.size(); ++i)
        DrawCell(painter, symbols, slot++,
                 Cell{std::string(1, 'B').append(std::to_string(i)),
                      &bonus[i],
                      {0},
                      {PatternManager::bonusLevelColor}});
    // Colours are looked up by the pattern's own index, so challengePatternColors needs an entry
    // for each challenge pattern, just as patternColors does for the normal ones.
    for (size_t i = 0; i < challenge.size(); ++i)
        DrawCell(painter, symbols, slot++,
                 PaletteCell(std::string(1, 'C').append(std::to_string(i)), challenge[i],
                             PatternManager::challengePatternColors[i]));
    return sheet;
}

// The result and any error text come straight from WritePng; drawing itself reports no failure.
bool WriteContactSheet(const std::string& pngPath, std::string* error, bool symbols) {
    const ContactSheet sheet = DrawContactSheet(symbols);
    return WritePng(pngPath, sheet.width, sheet.height, sheet.rgba, error);
}
