#pragma once
// Reads the level content text format (src/content/data/*.txt) into tables. The format is
// described at the top of each data file: blocks that start with "item N", "level N", "bonus N"
// or "challenge N", attribute lines inside them, and patterns written as rows of '.' and digits
// between "pattern" and "end".
#include <string>
#include <vector>

#include "content/ContentData.h"
#include "core/IntGrid.h"
#include "engine/Math.h"

/// Every level content table, named as the game reads them through PatternManager.
struct ContentTables {
    std::vector<IntGrid> patternList;
    std::vector<int> coinFlyLevelList;
    std::vector<std::vector<int>> clientWishList;
    std::vector<std::vector<int>> patternColors;
    std::vector<Color> colorList;
    std::vector<int> itemNameList;
    std::vector<Vector3> endItemPosition;
    std::vector<Vector3> gameZoomPatternPosition;
    std::vector<float> gameZoomPatternScale;
    std::vector<float> endItemScale;
    std::vector<Vector3> endItemRotation;
    std::vector<IntGrid> bonusLevelsPatternList;
    std::vector<IntGrid> challengeLevelsPatternList;
    std::vector<std::vector<int>> challengePatternColors;
    Color bonusLevelColor{0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<Color> tableColorList;
    std::vector<int> tableColorLevelIndex;
};

/// Parses the given files, in order, into *out (which should start empty). On a syntax error or
/// an incomplete block it returns false and sets *error to "file:line: what is wrong"; *out is then
/// partly filled and must not be used. Checks the format only: counts and ranges of the content
/// are the business of the content tests.
bool ParseContent(const std::vector<ContentSource>& sources, ContentTables* out, std::string* error);
