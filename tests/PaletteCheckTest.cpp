// The palette check: how far apart the yarns of every item and challenge look to players with
// protanopia, deuteranopia and tritanopia, and that the colour-assist symbols tell apart every pair
// that looks too close. It prints the items that need the symbols.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "content/ColorSymbols.h"
#include "content/ColorVision.h"
#include "content/PatternManager.h"

namespace {

using namespace ColorVision;

TEST(ColorVisionTest, DeltaE2000MatchesPublishedPairs) {
    // Sharma, Wu and Dalal's test data: blue pairs, a neutral pair, the hue-angle wrap and large
    // differences.
    const struct {
        Lab x, y;
        float expected;
    } pairs[] = {
        {{50.0f, 2.6772f, -79.7751f}, {50.0f, 0.0f, -82.7485f}, 2.0425f},
        {{50.0f, 0.0f, 0.0f}, {50.0f, -1.0f, 2.0f}, 2.3669f},
        {{50.0f, 2.4900f, -0.0010f}, {50.0f, -2.4900f, 0.0009f}, 7.1792f},
        {{50.0f, 2.5f, 0.0f}, {73.0f, 25.0f, -18.0f}, 27.1492f},
        {{60.2574f, -34.0099f, 36.2677f}, {60.4626f, -34.1751f, 39.4387f}, 1.2644f},
    };
    for (const auto& p : pairs) {
        EXPECT_NEAR(DeltaE2000(p.x, p.y), p.expected, 1e-3f) << p.expected;
        EXPECT_NEAR(DeltaE2000(p.y, p.x), p.expected, 1e-3f) << "symmetric " << p.expected;
    }
}

TEST(ColorVisionTest, SimulationConfusesTheColoursEachDeficiencyConfuses) {
    const Color red(0.85f, 0.15f, 0.15f, 1.0f), green(0.35f, 0.6f, 0.1f, 1.0f);
    const Color blue(0.2f, 0.35f, 0.9f, 1.0f), violet(0.55f, 0.3f, 0.85f, 1.0f);
    // Red against green is far apart for normal eyes and close for both red-green deficiencies.
    EXPECT_GT(Difference(red, green, Normal), 30.0f);
    EXPECT_LT(Difference(red, green, Protanopia), 0.6f * Difference(red, green, Normal));
    EXPECT_LT(Difference(red, green, Deuteranopia), 0.6f * Difference(red, green, Normal));
    // Blue against violet closes up under protanopia (red cones lost), not under tritanopia.
    EXPECT_LT(Difference(blue, violet, Protanopia), Difference(blue, violet, Tritanopia));
    // Greys are seen as greys by everyone.
    for (Deficiency d : kDeficiencies) {
        const Color grey = Simulate(Color(0.5f, 0.5f, 0.5f, 1.0f), d);
        EXPECT_NEAR(grey.r, 0.5f, 0.01f) << Name(d);
        EXPECT_NEAR(grey.g, 0.5f, 0.01f) << Name(d);
        EXPECT_NEAR(grey.b, 0.5f, 0.01f) << Name(d);
    }
}

std::vector<Color> Colors(const std::vector<int>& palette) {
    std::vector<Color> out;
    for (int p : palette) out.push_back(PatternManager::colorList[static_cast<size_t>(p)]);
    return out;
}

// Every item and challenge: its close pairs are printed, and with colour assist on the symbols of
// every close pair differ (as do all the symbols of an item).
TEST(PaletteCheckTest, EveryPairTooCloseToTellApartGetsTwoDifferentSymbols) {
    struct Entry {
        std::string name;
        const std::vector<int>* palette;
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < PatternManager::patternColors.size(); ++i)
        entries.push_back({"item " + std::to_string(i), &PatternManager::patternColors[i]});
    for (size_t i = 0; i < PatternManager::challengePatternColors.size(); ++i)
        entries.push_back({"challenge " + std::to_string(i), &PatternManager::challengePatternColors[i]});
    ASSERT_EQ(entries.size(), 197u + 54u);

    int itemsNeeding = 0, challengesNeeding = 0;
    std::set<Deficiency> seen;
    for (const Entry& entry : entries) {
        const std::vector<int>& palette = *entry.palette;
        const std::vector<int> symbols = ColorSymbols::Assign(palette);
        ASSERT_EQ(symbols.size(), palette.size());
        std::set<int> distinct(symbols.begin(), symbols.end());
        EXPECT_EQ(distinct.size(), symbols.size()) << entry.name << ": two colours share a symbol";
        const std::vector<ClosePair> close = ClosePairs(Colors(palette));
        for (const ClosePair& pair : close) {
            seen.insert(pair.deficiency);
            std::printf(
                "%s: colours %d and %d (palette %d, %d) differ by %.1f under %s\n", entry.name.c_str(),
                pair.first, pair.second, palette[static_cast<size_t>(pair.first - 1)],
                palette[static_cast<size_t>(pair.second - 1)], pair.difference, Name(pair.deficiency));
            EXPECT_NE(symbols[static_cast<size_t>(pair.first - 1)],
                      symbols[static_cast<size_t>(pair.second - 1)])
                << entry.name;
        }
        if (!close.empty()) ++(entry.name[0] == 'i' ? itemsNeeding : challengesNeeding);
    }
    std::printf(
        "%d of 197 items and %d of 54 challenges have colours too close (below %.0f) to tell apart "
        "without the symbols\n",
        itemsNeeding, challengesNeeding, kTooClose);
    RecordProperty("itemsNeedingSymbols", itemsNeeding);
    RecordProperty("challengesNeedingSymbols", challengesNeeding);
}

TEST(ColorSymbolsTest, AssignmentKeepsAPaletteColoursSymbolAndNeverRepeatsOne) {
    const struct {
        std::vector<int> palette;
        std::vector<int> expected;
    } cases[] = {
        {{3}, {3}},
        {{1, 2, 3}, {1, 2, 3}},
        {{2, 9}, {2, 3}},         // 9 would share 2's symbol: the next free one
        {{9, 2, 16}, {2, 3, 4}},  // both later colours move on past the taken ones
        {{6, 13, 0}, {6, 0, 1}},  // wraps round the set
    };
    for (const auto& c : cases) EXPECT_EQ(ColorSymbols::Assign(c.palette), c.expected);
}

TEST(ColorSymbolsTest, ShapesAreFilledAroundTheirCentreAndDifferFromEachOther) {
    // Sampled on a grid: each shape covers its centre and a fair share of the square, and any two
    // shapes disagree on a good part of it (so no two read alike).
    constexpr int kGrid = 40;
    std::vector<std::vector<bool>> masks(ColorSymbols::kCount);
    for (int s = 0; s < ColorSymbols::kCount; ++s) {
        EXPECT_TRUE(ColorSymbols::Contains(s, Vector2(0.0f, 0.05f))) << s;
        int inside = 0;
        for (int y = 0; y < kGrid; ++y)
            for (int x = 0; x < kGrid; ++x) {
                const Vector2 p(-1.0f + (x + 0.5f) * 2.0f / kGrid, -1.0f + (y + 0.5f) * 2.0f / kGrid);
                const bool in = ColorSymbols::Contains(s, p);
                masks[static_cast<size_t>(s)].push_back(in);
                inside += in;
            }
        EXPECT_GT(inside, kGrid * kGrid / 6) << s;
        EXPECT_LT(inside, kGrid * kGrid * 3 / 4) << s;
    }
    for (int a = 0; a < ColorSymbols::kCount; ++a)
        for (int b = a + 1; b < ColorSymbols::kCount; ++b) {
            int differ = 0;
            for (size_t i = 0; i < masks[0].size(); ++i) differ += masks[a][i] != masks[b][i];
            EXPECT_GT(differ, kGrid * kGrid / 12) << a << " and " << b;
        }
}

TEST(ColorSymbolsTest, InkIsTheMoreContrastingOfDarkAndWhite) {
    EXPECT_LT(ColorSymbols::Ink(Color(1.0f, 0.95f, 0.6f, 1.0f)).r, 0.2f) << "light yellow: dark ink";
    EXPECT_GT(ColorSymbols::Ink(Color(0.1f, 0.15f, 0.5f, 1.0f)).r, 0.9f) << "navy: white ink";
    EXPECT_GT(ColorSymbols::Ink(Color(0.8f, 0.1f, 0.1f, 1.0f)).r, 0.9f) << "red: white ink";
}

}  // namespace
