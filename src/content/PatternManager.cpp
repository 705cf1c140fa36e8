/*
 * Parses the embedded content once and publishes each table as a static reference. Tables holds
 * the only copy; the reference initialisers below call it, and whichever call comes first runs
 * Build. A parse error ends the program, so no reader sees partly filled tables.
 */
#include "content/PatternManager.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "content/ContentData.h"
#include "content/ContentParser.h"

namespace {

ContentTables Build() {
    ContentTables tables;
    std::string error;
    if (!ParseContent(EmbeddedContent(), &tables, &error)) {
        // The data is compiled in, so this is a programmer error: report where and stop, in
        // release builds too, rather than run with half a table.
        std::fprintf(stderr, "level content: %s\n", error.c_str());
        // With NDEBUG defined the assert vanishes, and the abort below still stops the program.
        assert(!"the embedded level content does not parse");
        std::abort();
    }
    return tables;
}

}  // namespace

const ContentTables& PatternManager::Tables() {
    // A local static is built on the first call, whatever the order of static initialisation, and
    // later calls return the same object. EmbeddedContent must therefore work before main().
    static const ContentTables tables = Build();
    return tables;
}

const std::vector<IntGrid>& PatternManager::patternList = Tables().patternList;
const std::vector<int>& PatternManager::coinFlyLevelList = Tables().coinFlyLevelList;
const std::vector<std::vector<int>>& PatternManager::clientWishList = Tables().clientWishList;
const std::vector<std::vector<int>>& PatternManager::patternColors = Tables().patternColors;
const std::vector<Color>& PatternManager::colorList = Tables().colorList;
const std::vector<int>& PatternManager::itemNameList = Tables().itemNameList;
const std::vector<Vector3>& PatternManager::endItemPosition = Tables().endItemPosition;
const std::vector<Vector3>& PatternManager::gameZoomPatternPosition = Tables().gameZoomPatternPosition;
const std::vector<float>& PatternManager::gameZoomPatternScale = Tables().gameZoomPatternScale;
const std::vector<float>& PatternManager::endItemScale = Tables().endItemScale;
const std::vector<Vector3>& PatternManager::endItemRotation = Tables().endItemRotation;
const std::vector<IntGrid>& PatternManager::bonusLevelsPatternList = Tables().bonusLevelsPatternList;
const std::vector<IntGrid>& PatternManager::challengeLevelsPatternList = Tables().challengeLevelsPatternList;
const std::vector<std::vector<int>>& PatternManager::challengePatternColors = Tables().challengePatternColors;
const Color& PatternManager::bonusLevelColor = Tables().bonusLevelColor;
const std::vector<Color>& PatternManager::tableColorList = Tables().tableColorList;
const std::vector<int>& PatternManager::tableColorLevelIndex = Tables().tableColorLevelIndex;

// Counts the cells that are not 0, so a cell of colour 7 adds one stitch, not seven. Counts of 12,
// 30 and 30 give index 1, because only a strictly larger count replaces the best. An empty list
// gives 0.
int PatternManager::LargestChallengeLevel() {
    int best = 0, bestCount = -1;
    const auto& patterns = challengeLevelsPatternList;
    for (size_t i = 0; i < patterns.size(); ++i) {
        int count = 0;
        for (const auto& row : patterns[i])
            for (int v : row) count += v != 0;
        if (count > bestCount) {
            bestCount = count;
            best = static_cast<int>(i);
        }
    }
    return best;
}
