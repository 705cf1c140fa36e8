#pragma once
// The level content: every pattern, wish list, palette, presentation value, bonus and challenge
// pattern and table colour, as read-only tables.
//
// The tables are static references into one set of tables that is parsed from the embedded data
// files (src/content/data/*.txt) the first time it is needed, which is during the program's static
// initialisation, before main() and so before any game component exists. They never change
// afterwards. Read them as PatternManager::patternList[i]; do not read them from another file's
// static initialiser (the order of static initialisation across files is not defined).
#include <vector>

#include "core/IntGrid.h"
#include "engine/Math.h"

struct ContentTables;

class PatternManager {
  public:
    PatternManager() = delete;

    /// Target pattern of every normal-level item, by item index (197).
    static const std::vector<IntGrid>& patternList;
    /// Start indices at which the flying money bag shows up (41).
    static const std::vector<int>& coinFlyLevelList;
    /// Item indices each level's customer asks for, in knitting order, by level (39).
    static const std::vector<std::vector<int>>& clientWishList;
    /// Palette indices of each item's colour numbers 1..n, by item index.
    static const std::vector<std::vector<int>>& patternColors;
    /// The yarn palette (16).
    static const std::vector<Color>& colorList;
    /// Request icon of each item (index into the HUD's icon list, 0..56).
    static const std::vector<int>& itemNameList;
    /// Local position, scale and Euler angles of each item's holder while laid out.
    static const std::vector<Vector3>& endItemPosition;
    /// Local position and uniform scale of the whole board while the item is knitted.
    static const std::vector<Vector3>& gameZoomPatternPosition;
    static const std::vector<float>& gameZoomPatternScale;
    static const std::vector<float>& endItemScale;
    static const std::vector<Vector3>& endItemRotation;
    /// Patterns of the bonus levels (5; cells 0 or 1).
    static const std::vector<IntGrid>& bonusLevelsPatternList;
    /// Patterns and colours of the challenge levels (54).
    static const std::vector<IntGrid>& challengeLevelsPatternList;
    static const std::vector<std::vector<int>>& challengePatternColors;
    /// The yarn of every bonus level.
    static const Color& bonusLevelColor;
    /// Table-top colours (7) and the index into them for each level (39).
    static const std::vector<Color>& tableColorList;
    static const std::vector<int>& tableColorLevelIndex;

    /// The challenge pattern with the most stitches (the first of them on a tie): the largest item
    /// of the game, which the knitting benchmarks and the allocation test knit.
    static int LargestChallengeLevel();

    /// All tables together (the same objects the references above refer to).
    static const ContentTables& Tables();
};
