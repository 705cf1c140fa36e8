// The target colours of the item being knitted stay readable on every table colour: over the table's
// own colour a translucent yellow on a yellow table, cyan on cyan, white on the pale grey table read
// as nothing, and red looks orange. Drawn, every unknitted stitch keeps its yarn's hue and stands
// apart from the table, for the worst pairs of table and yarn.
#include <cmath>

#include "content/PatternManager.h"
#include "engine/MeshRenderer.h"
#include "window/ScreenFixture.h"

namespace {

using screentest::Distance;

// Hue in degrees and saturation (HSV) of a colour.
void HueSat(Color c, float& hue, float& sat) {
    const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    sat = hi > 0.0f ? (hi - lo) / hi : 0.0f;
    if (hi == lo) {
        hue = 0.0f;
        return;
    }
    if (hi == c.r)
        hue = 60.0f * std::fmod((c.g - c.b) / (hi - lo) + 6.0f, 6.0f);
    else if (hi == c.g)
        hue = 60.0f * ((c.b - c.r) / (hi - lo) + 2.0f);
    else
        hue = 60.0f * ((c.r - c.g) / (hi - lo) + 4.0f);
}

float HueGap(float a, float b) {
    const float d = std::fabs(a - b);
    return std::min(d, 360.0f - d);
}

class TargetContrastDrawTest : public screentest::ScreenFixture {};

TEST_F(TargetContrastDrawTest, EveryTargetKeepsItsHueOnTheWorstTables) {
    StartLevel(0);  // item 0: one colour, 42 stitches
    Pattern* board = game->currentPattern;
    MeshRenderer* table = Find("Table")->GetComponent<MeshRenderer>();
    ASSERT_NE(table, nullptr);
    struct Pair {
        int table;  // entry of tableColorList
        int yarn;   // palette entry
        const char* what;
    };
    const std::vector<Pair> pairs = {
        {0, 7, "yellow on the yellow table"}, {1, 9, "cyan on the cyan table"},
        {6, 0, "white on the pale table"},    {5, 5, "red on the orange table"},
        {3, 8, "green on the lime table"},    {4, 12, "pink on the pink table"},
        {2, 11, "purple on the lilac table"},
    };
    for (const Pair& pair : pairs) {
        const Color yarn = PatternManager::colorList[static_cast<size_t>(pair.yarn)];
        const Color tableColor = PatternManager::tableColorList[static_cast<size_t>(pair.table)];
        table->SetColor(tableColor);
        board->colorArray[0][1] = yarn;
        const IntGrid& target = board->GetMatrixPattern();
        for (size_t x = 0; x < target.size(); ++x)
            for (size_t y = 0; y < target[x].size(); ++y)
                if (target[x][y] != 0) board->ResetKnit(static_cast<int>(x), static_cast<int>(y));
        const PixelImage image = Draw(std::to_string(pair.table) + "-" + std::to_string(pair.yarn));

        // What the stitches stand on as drawn: the board under the item where there is one (a corner
        // of it, clear of stitches: the targets are shown on the board, so a corner whose cell holds
        // none), else the table beside the item.
        const Camera* camera = Camera::main();
        Color ground = At(image, 6, 480);
        if (SceneObject* backing = Find("itemBacking"); Shown(backing)) {
            // The board's local x runs along the item's rows, its z along the columns.
            const int lastRow = static_cast<int>(target.size()) - 1;
            const int lastColumn = static_cast<int>(target[0].size()) - 1;
            bool found = false;
            for (int corner = 0; corner < 4 && !found; ++corner) {
                const int x = corner & 1 ? lastRow : 0, y = corner & 2 ? lastColumn : 0;
                if (target[static_cast<size_t>(x)][static_cast<size_t>(y)] != 0) continue;
                const Vector3 local(corner & 1 ? 0.48f : -0.48f, 0.0f, corner & 2 ? 0.48f : -0.48f);
                const Vector3 s = camera->WorldToScreenPoint(backing->transform()->TransformPoint(local));
                ground = At(image, static_cast<int>(s.x * 0.5f),
                            screentest::kHeight - static_cast<int>(s.y * 0.5f));
                found = true;
            }
            ASSERT_TRUE(found) << "the item leaves a corner of its board clear";
        }
        float yarnHue = 0.0f, yarnSat = 0.0f;
        HueSat(yarn, yarnHue, yarnSat);
        const bool chromatic = yarnSat > 0.3f;
        int checked = 0, readable = 0;
        for (const auto& row : board->objectMatrix[0])
            for (SceneObject* stitch : row) {
                if (!stitch || stitch->GetComponent<MeshRenderer>()->sharedMaterial == board->autoMaterial)
                    continue;
                const Vector3 s =
                    camera->WorldToScreenPoint(stitch->GetComponent<MeshRenderer>()->bounds().center);
                // The stitch's yarn as seen: the most saturated (or, for white, the lightest) pixel near
                // its centre; a V's centre may fall between its legs.
                const int px = static_cast<int>(s.x * 0.5f),
                          py = screentest::kHeight - static_cast<int>(s.y * 0.5f);
                Color seen = At(image, px, py);
                float hue = 0.0f, sat = 0.0f, best = -1.0f;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const Color c = At(image, px + dx, py + dy);
                        float h = 0.0f, v = 0.0f;
                        HueSat(c, h, v);
                        const float score = chromatic ? v : c.r + c.g + c.b;
                        if (score > best) {
                            best = score;
                            seen = c;
                            hue = h;
                            sat = v;
                        }
                    }
                ++checked;
                const bool apart = Distance(seen, ground) > 0.25f;
                const bool ownHue = chromatic ? sat > 0.25f && HueGap(hue, yarnHue) < 20.0f
                                              : sat < 0.2f && (seen.r + seen.g + seen.b) / 3.0f > 0.55f;
                readable += apart && ownHue;
            }
        ASSERT_GT(checked, 30) << pair.what;
        EXPECT_GE(readable, checked * 9 / 10)
            << pair.what << ": " << readable << " of " << checked << " stitches read as their yarn";
    }
}

}  // namespace
