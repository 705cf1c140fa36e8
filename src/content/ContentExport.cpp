#include "content/ContentExport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "content/PatternManager.h"
#include "engine/ImageWrite.h"

namespace {

// The shortest decimal that reads back as the same float, so 0.187f is written as 0.187 rather
// than as the double nearest to the float (0.18700000643730164).
double Shortest(float f) {
    char text[32];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(text, nullptr) == f) break;
    }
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
nlohmann::json ToJson(const std::vector<int>& row) {
    return row;
}

template <typename T>
nlohmann::json ToJson(const std::vector<T>& list) {
    nlohmann::json out = nlohmann::json::array();
    for (const T& v : list) out.push_back(ToJson(v));
    return out;
}

// ---- contact sheet ----------------------------------------------------------------------------
constexpr int kStitch = 4;  // pixels per stitch
constexpr int kMaxRows = 22;
constexpr int kMaxCols = 24;
constexpr int kLabel = 14;  // label strip above each pattern
constexpr int kPad = 6;
constexpr int kCellW = kMaxCols * kStitch + 2 * kPad;
constexpr int kCellH = kLabel + kMaxRows * kStitch + kPad;
constexpr int kPerRow = 16;

// 3 x 5 glyphs, one bit per pixel, rows top to bottom, bit 2 = left column.
struct Glyph {
    char c;
    unsigned char rows[5];
};
constexpr Glyph kFont[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'B', {6, 5, 6, 5, 6}}, {'C', {7, 4, 4, 4, 7}},
};

struct Sheet {
    int w;
    int h;
    std::vector<unsigned char> rgba;

    void Fill(int x0, int y0, int fw, int fh, int r, int g, int b) {
        for (int y = std::max(0, y0); y < std::min(h, y0 + fh); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x0 + fw); ++x) {
                unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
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
            x += 4 * scale;
        }
    }
};

int Component(float v) {
    return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void DrawCell(Sheet& sheet, int slot, const std::string& label, const IntGrid& grid,
              const std::vector<Color>& colors) {
    const int x0 = (slot % kPerRow) * kCellW + kPad;
    const int y0 = (slot / kPerRow) * kCellH;
    sheet.Text(x0, y0 + 2, label, 2);
    const int top = y0 + kLabel;
    for (size_t r = 0; r < grid.size(); ++r) {
        for (size_t c = 0; c < grid[r].size(); ++c) {
            const int v = grid[r][c];
            const int px = x0 + static_cast<int>(c) * kStitch;
            const int py = top + static_cast<int>(r) * kStitch;
            if (v <= 0) {
                sheet.Fill(px, py, kStitch - 1, kStitch - 1, 52, 52, 60);
            } else if (static_cast<size_t>(v) <= colors.size()) {
                const Color& k = colors[v - 1];
                sheet.Fill(px, py, kStitch - 1, kStitch - 1, Component(k.r), Component(k.g), Component(k.b));
            } else {
                sheet.Fill(px, py, kStitch - 1, kStitch - 1, 0, 255, 255);  // no such colour: cyan
            }
        }
    }
}

std::vector<Color> Palette(const std::vector<int>& indices) {
    std::vector<Color> out;
    for (const int i : indices)
        out.push_back(i >= 0 && static_cast<size_t>(i) < PatternManager::colorList.size()
                          ? PatternManager::colorList[i]
                          : Color(0, 1, 1, 1));
    return out;
}

}  // namespace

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

bool WriteContactSheet(const std::string& pngPath, std::string* error) {
    const auto& normal = PatternManager::patternList;
    const auto& bonus = PatternManager::bonusLevelsPatternList;
    const auto& challenge = PatternManager::challengeLevelsPatternList;
    const int count = static_cast<int>(normal.size() + bonus.size() + challenge.size());
    Sheet sheet;
    sheet.w = kPerRow * kCellW;
    sheet.h = std::max(1, (count + kPerRow - 1) / kPerRow) * kCellH;
    sheet.rgba.assign(static_cast<size_t>(sheet.w) * sheet.h * 4, 0);
    sheet.Fill(0, 0, sheet.w, sheet.h, 32, 32, 38);
    int slot = 0;
    for (size_t i = 0; i < normal.size(); ++i)
        DrawCell(sheet, slot++, std::to_string(i), normal[i], Palette(PatternManager::patternColors[i]));
    for (size_t i = 0; i < bonus.size(); ++i)
        DrawCell(sheet, slot++, std::string(1, 'B').append(std::to_string(i)), bonus[i],
                 {PatternManager::bonusLevelColor});
    for (size_t i = 0; i < challenge.size(); ++i)
        DrawCell(sheet, slot++, std::string(1, 'C').append(std::to_string(i)), challenge[i],
                 Palette(PatternManager::challengePatternColors[i]));
    return WritePng(pngPath, sheet.w, sheet.h, sheet.rgba, error);
}
