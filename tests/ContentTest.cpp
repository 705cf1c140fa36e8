// The shipped level content: counts, the designers' fixed rows and every invariant the game's
// readers rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "content/ContentParser.h"
#include "content/PatternManager.h"

namespace {

using PM = PatternManager;

// Counts cells that are not 0, whatever their colour. Item 4 below has 2+3+3+3+2+2+1 = 16.
int Stitches(const IntGrid& g) {
    int n = 0;
    for (const auto& row : g)
        for (int v : row) n += v != 0;
    return n;
}

// Gathers the distinct non-zero cell values. A cell holds a 1-based slot in the item's own colour
// list, not a palette index, so the size of this set can be compared directly with the length of
// that list.
std::set<int> UsedColors(const IntGrid& g) {
    std::set<int> used;
    for (const auto& row : g)
        for (int v : row)
            if (v) used.insert(v);
    return used;
}

// Takes channels as 0 to 255 and compares them with the stored 0 to 1 floats, so 57 is expected as
// 57/255. Alpha must be fully opaque.
void ExpectRgb(const Color& c, int r, int g, int b, const std::string& what) {
    EXPECT_FLOAT_EQ(c.r, r / 255.0f) << what;
    EXPECT_FLOAT_EQ(c.g, g / 255.0f) << what;
    EXPECT_FLOAT_EQ(c.b, b / 255.0f) << what;
    EXPECT_FLOAT_EQ(c.a, 1.0f) << what;
}

// Compares each axis on its own, so a failure shows which one is off. The float comparison allows
// a few units of rounding.
void ExpectVec(const Vector3& v, float x, float y, float z, const std::string& what) {
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
    EXPECT_FLOAT_EQ(v.z, z) << what;
}

// Rectangular, the given size range, at least one stitch, cells within the colour count.
void ExpectPattern(const IntGrid& g, int minRows, int maxRows, int minCols, int maxCols, int colors,
                   const std::string& what) {
    // Has to be fatal, because the next line reads g[0]. A fatal check leaves only this helper, so
    // the caller goes on with its next pattern.
    ASSERT_FALSE(g.empty()) << what;
    const size_t cols = g[0].size();
    EXPECT_GE(static_cast<int>(g.size()), minRows) << what;
    EXPECT_LE(static_cast<int>(g.size()), maxRows) << what;
    EXPECT_GE(static_cast<int>(cols), minCols) << what;
    EXPECT_LE(static_cast<int>(cols), maxCols) << what;
    for (const auto& row : g) {
        // Compares each row with the width of row 0. A ragged row ends the check of this pattern,
        // and its later rows are not looked at.
        ASSERT_EQ(row.size(), cols) << what << " is not rectangular";
        for (int v : row) {
            EXPECT_GE(v, 0) << what;
            // The upper bound is inclusive because slots start at 1: with two colours the legal
            // cells are 0, 1 and 2.
            EXPECT_LE(v, colors) << what;
        }
    }
    // A grid of zeros would pass all the range checks above, so emptiness needs its own check.
    EXPECT_GT(Stitches(g), 0) << what;
}

}  // namespace

TEST(Content, ReadableBeforeAnyComponentAndBuiltOnce) {
    // Nothing in this test binary creates a component first: the tables are complete on first read.
    EXPECT_EQ(PM::patternList.size(), 197u);
    // The last level is the one read here, so a table that was filled only in part when first
    // accessed would show up.
    EXPECT_EQ(PM::clientWishList.back().size(), 7u);
    // Every reference refers into the one set of tables.
    EXPECT_EQ(&PM::patternList, &PM::Tables().patternList);
    EXPECT_EQ(&PM::tableColorLevelIndex, &PM::Tables().tableColorLevelIndex);
    // Compares addresses, not contents: two calls must hand out the same object and not equal
    // copies.
    EXPECT_EQ(&PM::Tables(), &PM::Tables());
}

// The tables are parallel arrays. Those with 197 entries share the item index, those with 39 share
// the level index, and the two with 54 share the challenge index. The other tests index them with
// these numbers directly, so adding an item or a level means extending each table of its group and
// the literals here.
TEST(Content, TableCounts) {
    EXPECT_EQ(PM::patternList.size(), 197u);
    EXPECT_EQ(PM::coinFlyLevelList.size(), 41u);
    EXPECT_EQ(PM::clientWishList.size(), 39u);
    EXPECT_EQ(PM::patternColors.size(), 197u);
    EXPECT_EQ(PM::colorList.size(), 16u);
    EXPECT_EQ(PM::itemNameList.size(), 197u);
    EXPECT_EQ(PM::endItemPosition.size(), 197u);
    EXPECT_EQ(PM::gameZoomPatternPosition.size(), 197u);
    EXPECT_EQ(PM::gameZoomPatternScale.size(), 197u);
    EXPECT_EQ(PM::endItemScale.size(), 197u);
    EXPECT_EQ(PM::endItemRotation.size(), 197u);
    EXPECT_EQ(PM::bonusLevelsPatternList.size(), 5u);
    EXPECT_EQ(PM::challengeLevelsPatternList.size(), 54u);
    EXPECT_EQ(PM::challengePatternColors.size(), 54u);
    EXPECT_EQ(PM::tableColorList.size(), 7u);
    EXPECT_EQ(PM::tableColorLevelIndex.size(), 39u);
}

TEST(Content, WishListsCoverEveryItemInOrder) {
    // Items wanted per level. The 39 numbers add up to 197, the number of items.
    const int perLevel[39] = {3, 4, 4, 5, 6, 6, 4, 6, 6, 4, 3, 6, 6, 5, 4, 6, 4, 6, 4, 6,
                              3, 6, 6, 6, 6, 6, 6, 6, 4, 4, 6, 6, 6, 4, 4, 3, 6, 4, 7};
    // The next item number expected, carried across levels: level 0 uses up 0, 1 and 2, so level 1
    // has to begin with 3. A gap, a repeat or a swap breaks the sequence.
    int next = 0;
    for (int level = 0; level < 39; ++level) {
        const auto& wish = PM::clientWishList[level];
        ASSERT_EQ(static_cast<int>(wish.size()), perLevel[level]) << "level " << level;
        EXPECT_GE(wish.size(), 3u);
        EXPECT_LE(wish.size(), 7u);
        for (int item : wish) EXPECT_EQ(item, next++) << "level " << level;
    }
    // Ends one past the last item, 196, which shows that no item at the end is left out.
    EXPECT_EQ(next, 197);
    EXPECT_EQ(PM::clientWishList[0], (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(PM::clientWishList[1], (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(PM::clientWishList[38], (std::vector<int>{190, 191, 192, 193, 194, 195, 196}));
}

TEST(Content, PaletteBonusAndTableColours) {
    // Entries 0 and 14 are both white. Item colour lists may only use 1 to 15, so 14 is the white
    // a yarn can have.
    const int palette[16][3] = {{255, 255, 255}, {162, 252, 154}, {164, 227, 255}, {164, 173, 255},
                                {235, 156, 245}, {255, 57, 57},   {255, 149, 57},  {255, 235, 57},
                                {88, 255, 57},   {57, 228, 255},  {57, 70, 255},   {197, 57, 255},
                                {255, 57, 196},  {96, 96, 96},    {255, 255, 255}, {101, 56, 24}};
    for (int i = 0; i < 16; ++i)
        ExpectRgb(PM::colorList[i], palette[i][0], palette[i][1], palette[i][2],
                  "palette " + std::to_string(i));
    ExpectRgb(PM::bonusLevelColor, 255, 190, 0, "bonus colour");
    const int table[7][3] = {{255, 215, 47},  {121, 238, 255}, {179, 122, 255}, {179, 236, 73},
                             {255, 136, 187}, {255, 156, 55},  {233, 233, 233}};
    for (int i = 0; i < 7; ++i)
        ExpectRgb(PM::tableColorList[i], table[i][0], table[i][1], table[i][2],
                  "table colour " + std::to_string(i));
    // One entry per level, each an index from 0 to 6 into the seven table colours above. Comparing
    // whole vectors also fixes the length and the order.
    EXPECT_EQ(PM::tableColorLevelIndex,
              (std::vector<int>{1, 0, 0, 6, 5, 6, 0, 3, 1, 6, 3, 6, 2, 3, 0, 0, 1, 2, 0, 0,
                                6, 0, 5, 1, 5, 0, 0, 2, 0, 4, 2, 1, 6, 6, 0, 4, 6, 2, 0}));
    // The values rise strictly from 3 to 108. A new entry has to be added here as well, since the
    // whole list is compared.
    EXPECT_EQ(PM::coinFlyLevelList,
              (std::vector<int>{3,  5,  7,  10, 12, 15, 18, 21, 25, 28,  30,  32,  35, 37,
                                40, 42, 46, 50, 53, 55, 57, 60, 62, 65,  68,  70,  72, 75,
                                78, 80, 82, 85, 88, 90, 92, 95, 97, 100, 103, 106, 108}));
}

TEST(Content, DesignersRowsOfTheFirstItems) {
    const IntGrid item0 = {{0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0},
                           {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},
                           {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
                           {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
    EXPECT_EQ(PM::patternList[0], item0);
    EXPECT_EQ(Stitches(PM::patternList[0]), 42);
    const IntGrid item4 = {{1, 1, 0, 0}, {1, 1, 1, 0}, {0, 1, 2, 2}, {0, 2, 2, 2},
                           {0, 0, 2, 2}, {0, 0, 2, 2}, {0, 0, 0, 2}};
    EXPECT_EQ(PM::patternList[4], item4);
    EXPECT_EQ(Stitches(PM::patternList[4]), 16);

    // One item's values, collected from the parallel tables. The rows below are filled by
    // position, so reordering these fields would silently change what each number means.
    struct Row {
        size_t rows, cols;
        std::vector<int> colors;
        int icon;
        Vector3 endPos;
        float endScale;
        Vector3 zoomPos;
        float zoomScale;
    };
    // The position in this array is the item number. Cell values in these items refer to the
    // colors field: in item 1, cell 1 means palette 7 and cell 2 means palette 5.
    const Row given[5] = {
        {4, 14, {7}, 0, {0.187f, 0, 0.475f}, 0.7f, {-2.21f, 0.108f, 2.22f}, 1.4f},
        {4, 14, {7, 5}, 1, {0.822f, 0, 0.471f}, 0.7f, {-1.91f, 0.108f, 2.698f}, 1.2f},
        {4, 16, {7, 5}, 2, {1.438f, 0, 0.299f}, 0.7f, {-1.91f, 0.108f, 3.427f}, 1.2f},
        {18, 8, {9, 10}, 3, {0, 0.1f, 0.428f}, 0.6f, {-1.36f, 0.108f, 3.18f}, 1.5f},
        {7, 4, {9, 10}, 4, {0.98f, 0.1f, -0.17f}, 0.6f, {-0.35f, 0.108f, 4.36f}, 2.13f},
    };
    for (int i = 0; i < 5; ++i) {
        const std::string what = "item " + std::to_string(i);
        const Row& g = given[i];
        EXPECT_EQ(PM::patternList[i].size(), g.rows) << what;
        EXPECT_EQ(PM::patternList[i][0].size(), g.cols) << what;
        EXPECT_EQ(PM::patternColors[i], g.colors) << what;
        // Despite its name this table holds icon numbers, not text. For the first items the icon
        // equals the item number.
        EXPECT_EQ(PM::itemNameList[i], g.icon) << what;
        ExpectVec(PM::endItemPosition[i], g.endPos.x, g.endPos.y, g.endPos.z, what);
        EXPECT_FLOAT_EQ(PM::endItemScale[i], g.endScale) << what;
        ExpectVec(PM::gameZoomPatternPosition[i], g.zoomPos.x, g.zoomPos.y, g.zoomPos.z, what);
        EXPECT_FLOAT_EQ(PM::gameZoomPatternScale[i], g.zoomScale) << what;
    }
    // Item 0 is knitted in one yarn: colour list [white, palette 7], cells only 0 and 1.
    EXPECT_EQ(UsedColors(PM::patternList[0]), (std::set<int>{1}));
    // Items 18 and 19 have a single yarn, palette 8.
    EXPECT_EQ(PM::patternColors[18], (std::vector<int>{8}));
    EXPECT_EQ(PM::patternColors[19], (std::vector<int>{8}));
}

TEST(Content, NormalPatternsStayInTheirRanges) {
    // Both start outside the expected range of 16 to 229, so the first item replaces them.
    int smallest = 1000, largest = 0;
    std::vector<int> sixteen, largestItems;
    for (int i = 0; i < 197; ++i) {
        const IntGrid& g = PM::patternList[i];
        // The colour limit comes from the item's own list, so a cell that points past the item's
        // last yarn fails here.
        ExpectPattern(g, 4, 22, 4, 24, static_cast<int>(PM::patternColors[i].size()),
                      "item " + std::to_string(i));
        const int n = Stitches(g);
        EXPECT_GE(n, 16) << "item " << i;
        EXPECT_LE(n, 229) << "item " << i;
        if (n == 16) sixteen.push_back(i);
        smallest = std::min(smallest, n);
        largest = std::max(largest, n);
    }
    // Needs a second pass, because the largest count is known only once all items have been seen.
    for (int i = 0; i < 197; ++i)
        if (Stitches(PM::patternList[i]) == largest) largestItems.push_back(i);
    EXPECT_EQ(smallest, 16);
    EXPECT_EQ(largest, 229);
    EXPECT_EQ(largestItems.size(), 1u) << "one item is the largest";
    // Item 4 is the one item of 16 stitches: the other five that were (later icicles and the
    // raindrops) are drawn larger so that they read as what they are.
    EXPECT_EQ(sixteen, std::vector<int>{4});
}

TEST(Content, LargeItemsHaveStitchesInTheirMiddleThird) {
    // The auto power-up draws a row from [rows/3, 2*rows/3] and retries until it hits a stitch.
    for (int i = 0; i < 197; ++i) {
        const IntGrid& g = PM::patternList[i];
        // Small items are exempt: with 20 stitches or fewer, the middle third does not have to
        // hold any.
        if (Stitches(g) <= 20) continue;
        const int rows = static_cast<int>(g.size());
        // The stated band: rows floor(rows/3) to floor(2*rows/3).
        bool band = false;
        // Integer division gives the band. 7 rows give rows 2 to 4, and 18 rows give rows 6 to 12,
        // both ends included.
        for (int r = rows / 3; r <= 2 * rows / 3 && r < rows; ++r)
            for (int v : g[r]) band |= v != 0;
        EXPECT_TRUE(band) << "item " << i;
        // Stricter: rows that the draw reaches with more than zero probability (the upper end
        // 2*rows/3 is only hit exactly when rows is a multiple of 3).
        bool reachable = false;
        // Adding 2 before dividing by 3 rounds up. With 18 rows it gives 38/3 = 12, so row 12
        // drops out and 6 to 11 remain. With 7 rows it gives 16/3 = 5, so rows 2 to 4 stay as in
        // the wider band.
        const int upper = (2 * rows + 2) / 3;  // ceil(2*rows/3), excluded
        for (int r = rows / 3; r < upper; ++r)
            for (int v : g[r]) reachable |= v != 0;
        EXPECT_TRUE(reachable) << "item " << i;
    }
}

TEST(Content, ColourListsOfNormalItems) {
    // Indexed by the number of yarns, 1 to 3; slot 0 stays unused.
    int byCount[4] = {0, 0, 0, 0};
    std::set<int> withUnused;
    for (int i = 0; i < 197; ++i) {
        const auto& colors = PM::patternColors[i];
        ASSERT_GE(colors.size(), 1u) << "item " << i;
        // Must be fatal and come before the count below, since a list of four yarns would write
        // past the end of byCount.
        ASSERT_LE(colors.size(), 3u) << "item " << i;
        ++byCount[colors.size()];
        for (int c : colors) {
            // Palette entry 0 only fills slot 0 of the item colour list; it is never knitted.
            EXPECT_GE(c, 1) << "item " << i;
            EXPECT_LE(c, 15) << "item " << i;
        }
        // Cells are already held to the list's length by the range test, so differing sizes mean a
        // yarn that is listed but not knitted.
        if (UsedColors(PM::patternList[i]).size() != colors.size()) withUnused.insert(i);
    }
    EXPECT_EQ(byCount[1], 13);
    EXPECT_EQ(byCount[2], 46);
    EXPECT_EQ(byCount[3], 138);
    // The exact items that carry a spare yarn. Giving another item an unused colour, or putting
    // one of these to use, changes this set.
    EXPECT_EQ(withUnused, (std::set<int>{91, 106, 120, 121, 134}));
    for (int i : withUnused)  // one spare yarn, not more
        EXPECT_EQ(UsedColors(PM::patternList[i]).size() + 1, PM::patternColors[i].size()) << "item " << i;
}

TEST(Content, RequestIconsRunAsDesigned) {
    // A stretch of neighbouring items whose icons also count up one by one. The run {7, 10, 10}
    // maps items 7, 8, 9 and 10 to icons 10, 11, 12 and 13.
    struct Run {
        int first, last, icon;
    };
    // Different runs may reuse icons: items 0 to 2 and items 98 to 100 both show icons 0 to 2.
    // Each run starts right after the previous one ends.
    const Run runs[] = {{0, 6, 0},      {7, 10, 10},    {11, 15, 22},   {16, 27, 45},   {28, 31, 18},
                        {32, 43, 27},   {44, 47, 14},   {48, 50, 7},    {51, 56, 39},   {57, 62, 33},
                        {63, 67, 22},   {68, 71, 10},   {72, 77, 45},   {78, 81, 18},   {82, 87, 51},
                        {88, 91, 3},    {92, 97, 45},   {98, 100, 0},   {101, 112, 27}, {113, 118, 45},
                        {119, 124, 27}, {125, 136, 45}, {137, 142, 39}, {143, 150, 14}, {151, 156, 51},
                        {157, 162, 27}, {163, 168, 39}, {169, 172, 3},  {173, 176, 10}, {177, 179, 7},
                        {180, 185, 45}, {186, 189, 14}, {190, 195, 39}, {196, 196, 13}};
    int covered = 0;
    for (const Run& run : runs)
        for (int i = run.first; i <= run.last; ++i, ++covered)
            EXPECT_EQ(PM::itemNameList[i], run.icon + i - run.first) << "item " << i;
    // Guards the table above: if a run were shortened or dropped, its items would otherwise go
    // unchecked without notice.
    EXPECT_EQ(covered, 197);
    for (int icon : PM::itemNameList) {
        EXPECT_GE(icon, 0);
        // The highest icon is reached by the run that starts at item 16: item 27 gets 45 + 11 =
        // 56.
        EXPECT_LE(icon, 56);
    }
}

TEST(Content, PresentationValues) {
    float minEnd = 10, maxEnd = 0, minZoom = 10, maxZoom = 0;
    for (int i = 0; i < 197; ++i) {
        ExpectVec(PM::endItemRotation[i], 0, 0, 0, "rotation of item " + std::to_string(i));
        // The height is the same for all items but the last, 196, which sits lower.
        EXPECT_FLOAT_EQ(PM::gameZoomPatternPosition[i].y, i == 196 ? 0.078319f : 0.108f) << "item " << i;
        minEnd = std::min(minEnd, PM::endItemScale[i]);
        maxEnd = std::max(maxEnd, PM::endItemScale[i]);
        minZoom = std::min(minZoom, PM::gameZoomPatternScale[i]);
        maxZoom = std::max(maxZoom, PM::gameZoomPatternScale[i]);
    }
    // The extremes must be met exactly, so an item scaled outside the range fails, and so does
    // losing the only item at either end.
    EXPECT_FLOAT_EQ(minEnd, 0.3f);
    EXPECT_FLOAT_EQ(maxEnd, 0.7f);
    EXPECT_FLOAT_EQ(minZoom, 1.2f);
    EXPECT_FLOAT_EQ(maxZoom, 3.0f);
}

TEST(Content, LaidOutItemsOfALevelDoNotOverlap) {
    // Stitch spacing at holder scale 1: 0.10 between rows (local x), 0.08 between columns (local z).
    struct Box {
        // Footprint on the table in x and z. Height is ignored.
        float x0, z0, x1, z1;
    };
    for (int level = 0; level < 39; ++level) {
        std::vector<Box> boxes;
        for (int item : PM::clientWishList[level]) {
            const IntGrid& g = PM::patternList[item];
            const float s = PM::endItemScale[item];
            const Vector3& p = PM::endItemPosition[item];
            // The position is the centre of the first stitch, so the box reaches half a spacing
            // beyond the outer stitches. Item 0 has 4 rows at scale 0.7 and x 0.187, so it spans
            // 0.187 - 0.035 = 0.152 to 0.187 + 3.5 * 0.07 = 0.432. Item 1 starts at 0.787 and is
            // clear of it.
            boxes.push_back({p.x - 0.05f * s, p.z - 0.04f * s, p.x + (g.size() - 0.5f) * 0.10f * s,
                             p.z + (g[0].size() - 0.5f) * 0.08f * s});
            // Items of a level share their laid-out scale.
            EXPECT_FLOAT_EQ(s, PM::endItemScale[PM::clientWishList[level][0]]) << "item " << item;
        }
        for (size_t a = 0; a < boxes.size(); ++a)
            for (size_t b = a + 1; b < boxes.size(); ++b) {
                // Two boxes are apart as soon as one axis separates them. Edges that just touch
                // count as apart.
                const bool apart = boxes[a].x1 <= boxes[b].x0 || boxes[b].x1 <= boxes[a].x0 ||
                                   boxes[a].z1 <= boxes[b].z0 || boxes[b].z1 <= boxes[a].z0;
                EXPECT_TRUE(apart) << "level " << level << ": items " << PM::clientWishList[level][a]
                                   << " and " << PM::clientWishList[level][b] << " overlap";
            }
    }
}

TEST(Content, BonusPatterns) {
    // Bonus patterns have a single colour, so their cells can only be 0 or 1.
    for (size_t i = 0; i < PM::bonusLevelsPatternList.size(); ++i)
        ExpectPattern(PM::bonusLevelsPatternList[i], 15, 19, 13, 19, 1, "bonus " + std::to_string(i));
}

TEST(Content, ChallengePatterns) {
    const std::vector<std::vector<int>> firstColors = {{5, 4, 6}, {4, 6, 1}, {13, 14}, {9, 5, 7}, {13, 14}};
    for (size_t i = 0; i < firstColors.size(); ++i)
        EXPECT_EQ(PM::challengePatternColors[i], firstColors[i]) << "challenge " << i;
    for (size_t i = 0; i < PM::challengeLevelsPatternList.size(); ++i) {
        const std::string what = "challenge " + std::to_string(i);
        const auto& colors = PM::challengePatternColors[i];
        ASSERT_GE(colors.size(), 2u) << what;
        ASSERT_LE(colors.size(), 3u) << what;
        for (int c : colors) {
            EXPECT_GE(c, 1) << what;
            EXPECT_LE(c, 15) << what;
        }
        const IntGrid& g = PM::challengeLevelsPatternList[i];
        ExpectPattern(g, 8, 20, 10, 20, static_cast<int>(colors.size()), what);
        // Stricter than for normal items, where a few lists hold a spare yarn: here each listed
        // colour has to be knitted.
        EXPECT_EQ(UsedColors(g).size(), colors.size()) << what << " has a yarn it never uses";
    }
}

// The designers' headband: a full 4 x 14 band whose two middle rows are colour 2, so knitting those
// rows in colour 1 scores exactly one half.
TEST(ContentGivenItems, ItemOneIsAFullBandWithTwoMiddleRowsOfColourTwo) {
    const IntGrid& band = PatternManager::patternList[1];
    ASSERT_EQ(band.size(), 4u);
    int stitches = 0, middle = 0;
    // The outer index is the row, so x 1 and 2 are the two middle rows of 14 cells each.
    for (size_t x = 0; x < band.size(); ++x) {
        ASSERT_EQ(band[x].size(), 14u);
        for (int v : band[x]) {
            stitches += v != 0;
            if (x == 1 || x == 2) {
                EXPECT_EQ(v, 2);
                ++middle;
            }
        }
    }
    // 4 rows of 14 with no hole. Together with the 28 middle cells this fixes the ratio at 28/56.
    EXPECT_EQ(stitches, 56);
    EXPECT_EQ(middle, 28);
}
