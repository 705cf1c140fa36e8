// The interface's drawn sprites: the next-unlock plates, one per level, tinted by its table colour.
#include <gtest/gtest.h>

#include "content/PatternManager.h"
#include "scene/IconAssets.h"

namespace {

TEST(IconAssetsTest, LevelsOfOneTableColourShareOnePlateAndOtherColoursGetTheirOwn) {
    const std::vector<TexturePtr> plates = IconAssets::NextUnlockPlates();
    ASSERT_EQ(plates.size(), PatternManager::clientWishList.size());
    // A level beyond the index table, or whose index falls outside the colour list, gets the pale
    // fallback colour, so all such levels count as one colour and must share a plate.
    const auto colourOf = [](size_t level) {
        const int index = level < PatternManager::tableColorLevelIndex.size()
                              ? PatternManager::tableColorLevelIndex[level]
                              : -1;
        return index >= 0 && index < static_cast<int>(PatternManager::tableColorList.size())
                   ? PatternManager::tableColorList[static_cast<size_t>(index)]
                   : Color(0.85f, 0.8f, 0.95f, 1.0f);
    };
    size_t distinct = 0;
    for (size_t a = 0; a < plates.size(); ++a) {
        ASSERT_NE(plates[a], nullptr);
        // The pixel checks below need the drawn image, so drawing is forced here; plates from
        // earlier rounds have already been through this when the inner loop compares against them.
        plates[a]->Ready();  // drawn when first shown
        ASSERT_EQ(plates[a]->pixels.size(), 128u * 128u * 4u);
        bool seen = false;
        for (size_t b = 0; b < a; ++b) {
            const bool sameColour = colourOf(a) == colourOf(b);
            EXPECT_EQ(plates[a] == plates[b], sameColour) << "levels " << a << " and " << b;
            if (!sameColour) {
                EXPECT_NE(plates[a]->pixels, plates[b]->pixels) << a << " and " << b;
            }
            seen = seen || sameColour;
        }
        // Counts a plate only when no earlier level has its colour: colours A, B, A would give 2
        // for 3 plates.
        distinct += seen ? 0 : 1;
    }
    EXPECT_LT(distinct, plates.size()) << "some levels share a table colour";
}

// The end-of-item panel's icons of what each level brings, made in one walk over the levels: each
// is the icon of the item the level introduces.
TEST(IconAssetsTest, EachLevelsUnlockIconIsTheIconOfTheItemItIntroduces) {
    const std::vector<TexturePtr> icons = IconAssets::NextUnlockIcons();
    ASSERT_EQ(icons.size(), PatternManager::clientWishList.size());
    const std::vector<TexturePtr>& byIcon = IconAssets::ItemIcons();
    for (size_t level = 0; level < icons.size(); ++level) {
        const int item = IconAssets::UnlockItemOfLevel(static_cast<int>(level));
        ASSERT_GE(item, 0) << "level " << level;
        const int icon = PatternManager::itemNameList[static_cast<size_t>(item)];
        ASSERT_LT(icon, static_cast<int>(byIcon.size()));
        EXPECT_EQ(icons[level], byIcon[static_cast<size_t>(icon)]) << "level " << level;
    }
}

}  // namespace
