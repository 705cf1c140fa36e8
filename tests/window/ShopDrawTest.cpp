// The shop's Tables tab as drawn: the selected mark and the padlocks lie over the icons, a locked
// item shows a dimmed preview of itself, and a table's icon has the table's colour.
#include <cmath>
#include <string>

#include "engine/ui/Image.h"
#include "meta/ShopItemPrefab.h"
#include "meta/ShopManager.h"
#include "window/ScreenFixture.h"

namespace {

using screentest::PixelBox;

// Mean colour and the spread of brightness over a pixel box.
struct Region {
    Color mean{0.0f};
    float spread = 0.0f;
};

class ShopDrawTest : public screentest::ScreenFixture {
  protected:
    Region Measure(const PixelImage& image, const PixelBox& box) const {
        Vector3 sum(0.0f);
        float sumL = 0.0f, sumL2 = 0.0f;
        int n = 0;
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x) {
                const Vector3 c(At(image, x, y));
                const float l = (c.r + c.g + c.b) / 3.0f;
                sum += c;
                sumL += l;
                sumL2 += l * l;
                ++n;
            }
        Region r;
        if (n == 0) return r;
        r.mean = Color(sum / static_cast<float>(n), 1.0f);
        const float m = sumL / n;
        r.spread = std::sqrt(std::max(0.0f, sumL2 / n - m * m));
        return r;
    }
    // Pixels of the box within `tolerance` of a colour.
    int CountNear(const PixelImage& image, const PixelBox& box, Color color, float tolerance) const {
        int n = 0;
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x)
                if (screentest::Distance(At(image, x, y), color) < tolerance) ++n;
        return n;
    }
    PixelBox Box(const std::string& name) const { return PixelBox::Of(ScreenRectOf(Find(name))); }
    // Chromaticity: the colour with its brightness divided out.
    static Vector3 Chroma(Color c) {
        const Vector3 v(c);
        return v / std::max(1e-3f, v.r + v.g + v.b);
    }
};

TEST_F(ShopDrawTest, TheTablesTabShowsMarksOverTheIconsAndDimmedPreviews) {
    OpenMenu(0);
    ShopManager* shop = ShopManager::Instance();
    Tap("shopButton");
    Tap("shopTab2");
    Run(0.2f);
    const PixelImage image = Draw("tables");

    // Cell 0 is the owned, selected table: its tick lies over the tile, visible.
    SceneObject* selected = Find("shopCell0");
    ASSERT_TRUE(Shown(selected));
    const ShopItemPrefab* cell0 = selected->GetComponent<ShopItemPrefab>();
    const PixelBox mark0 = PixelBox::Of(ScreenRectOf(cell0->markImage->sceneObject()));
    EXPECT_GT(CountNear(image, mark0, Color32(60, 160, 110), 0.15f), 40) << "the tick is drawn";
    EXPECT_GT(CountNear(image, mark0, Color(1.0f), 0.08f), 100) << "on its white disc";

    // Its icon has the table's colour: the tile in the table's tint.
    const PixelBox icon0 = PixelBox::Of(ScreenRectOf(cell0->itemImage->sceneObject()));
    const Region tile = Measure(image, {icon0.x0 + 5, icon0.y1 - 40, icon0.x1 - 50, icon0.y1 - 5});
    EXPECT_LT(glm::length(Chroma(tile.mean) - Chroma(shop->tableColor)), 0.06f)
        << "icon " << tile.mean.r << "," << tile.mean.g << "," << tile.mean.b;

    // Every other table is locked: a padlock badge over a dimmed picture of the tile itself, not a
    // plain frame.
    for (int i = 1; i < static_cast<int>(shop->bgSkinMaterial.size()); ++i) {
        const ShopItemPrefab* cell = Find("shopCell" + std::to_string(i))->GetComponent<ShopItemPrefab>();
        const PixelBox mark = PixelBox::Of(ScreenRectOf(cell->markImage->sceneObject()));
        EXPECT_GT(CountNear(image, mark, Color32(120, 108, 146), 0.12f), 30) << "padlock on " << i;
        const PixelBox icon = PixelBox::Of(ScreenRectOf(cell->itemImage->sceneObject()));
        // The lower left of the icon, clear of the badge.
        const PixelBox free{icon.x0 + 4, icon.y1 - 44, icon.x0 + 48, icon.y1 - 4};
        const Region preview = Measure(image, free);
        EXPECT_GT(preview.spread, 0.004f) << "cell " << i << " shows its pattern";
        EXPECT_LT((preview.mean.r + preview.mean.g + preview.mean.b) / 3.0f, 0.8f)
            << "cell " << i << " is dimmed";
    }
}

}  // namespace
