// The shop's skins built in code: counts that fit the shop, low-poly meshes with the stitch
// footprint the board's spacing expects, and skins that differ from each other when drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "scene/BoardScene.h"
#include "scene/SkinAssets.h"

namespace {

// As drawn: the shop's art is deferred until it is first shown.
bool SamePixels(Texture& a, Texture& b) {
    a.Ready();
    b.Ready();
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

bool SameGeometry(const Mesh& a, const Mesh& b) {
    if (a.vertices.size() != b.vertices.size() || a.indices != b.indices) return false;
    for (size_t i = 0; i < a.vertices.size(); ++i)
        if (a.vertices[i].position != b.vertices[i].position) return false;
    return true;
}

TEST(SkinAssetsTest, EveryCategoryFitsTheShopWithAnIconPerItem) {
    SkinSet set = SkinAssets::Build();
    struct Category {
        size_t meshes, materials, icons;
    };
    for (const Category& c :
         {Category{set.needleMeshes.size(), set.needleMaterials.size(), set.needleIcons.size()},
          Category{set.stitchMeshes.size(), set.stitchMaterials.size(), set.stitchIcons.size()},
          Category{set.backgrounds.size(), set.backgrounds.size(), set.backgrounds.size()}}) {
        EXPECT_GE(c.meshes, 4u);
        EXPECT_LE(c.meshes, 9u) << "a price table has nine entries";
        EXPECT_EQ(c.materials, c.meshes);
        EXPECT_EQ(c.icons, c.meshes);
    }
    EXPECT_EQ(set.needleNames.size(), set.needleMeshes.size());
    EXPECT_EQ(set.backgroundNames.size(), set.backgrounds.size());
    ASSERT_TRUE(set.lockedFrame && set.unlockedFrame && set.selectedFrame);
    EXPECT_FALSE(SamePixels(*set.lockedFrame, *set.unlockedFrame));
    EXPECT_FALSE(SamePixels(*set.unlockedFrame, *set.selectedFrame));
}

TEST(SkinAssetsTest, StitchesAreLowPolyAndShareTheirFootprint) {
    SkinSet set = SkinAssets::Build();
    for (size_t i = 0; i < set.stitchMeshes.size(); ++i) {
        const Mesh& m = *set.stitchMeshes[i];
        SCOPED_TRACE(m.name);
        // 500 stitches on screen at once.
        EXPECT_LE(m.indices.size() / 3, 240u);
        // The board's stitch box across and along; thinner than it is wide.
        EXPECT_NEAR(m.bounds.size.x, BoardLayout::kStitchSize.x, 1e-4f);
        EXPECT_NEAR(m.bounds.size.z, BoardLayout::kStitchSize.z, 1e-4f);
        EXPECT_GT(m.bounds.size.y, 0.01f);
        EXPECT_LT(m.bounds.size.y, m.bounds.size.x);
        EXPECT_NEAR(glm::length(m.bounds.center), 0.0f, 1e-4f);
        // The V's point is at -z: the plain V's are wider near +z than near -z (the bobble's knot
        // sits on top of its legs).
        float nearTop = 0.0f, nearPoint = 0.0f;
        for (const Vertex& v : m.vertices) {
            if (v.position.z > m.bounds.max().z - 0.03f) nearTop = std::max(nearTop, std::abs(v.position.x));
            if (v.position.z < m.bounds.min().z + 0.03f)
                nearPoint = std::max(nearPoint, std::abs(v.position.x));
        }
        if (m.name != "StitchBobble") {
            EXPECT_GT(nearTop, nearPoint);
        }
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(SameGeometry(m, *set.stitchMeshes[j])) << "same as " << j;
    }
    for (const MeshPtr& m : set.needleMeshes) {
        EXPECT_LE(m->indices.size() / 3, 300u) << m->name;
        // Point at the origin, shaft along +y, about as long as the board's needle.
        EXPECT_NEAR(m->bounds.min().y, 0.0f, 1e-4f) << m->name;
        EXPECT_NEAR(m->bounds.size.y, 0.58f, 0.04f) << m->name;
        for (const Vertex& v : m->vertices)
            if (v.position.y < 0.01f) {
                EXPECT_LT(std::abs(v.position.x) + std::abs(v.position.z), 0.01f) << m->name;
            }
    }
}

TEST(SkinAssetsTest, SkinsOfACategoryLookDifferent) {
    SkinSet set = SkinAssets::Build();
    for (size_t i = 0; i < set.needleMeshes.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            const bool sameShape = SameGeometry(*set.needleMeshes[i], *set.needleMeshes[j]);
            const bool sameColour = set.needleMaterials[i]->color == set.needleMaterials[j]->color;
            EXPECT_FALSE(sameShape && sameColour) << i << " and " << j;
            EXPECT_FALSE(SamePixels(*set.needleIcons[i], *set.needleIcons[j])) << i << " and " << j;
        }
    for (size_t i = 0; i < set.stitchIcons.size(); ++i)
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(SamePixels(*set.stitchIcons[i], *set.stitchIcons[j]));
    for (size_t i = 0; i < set.backgrounds.size(); ++i) {
        EXPECT_TRUE(set.backgrounds[i]->repeat) << "the table tiles its background";
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(SamePixels(*set.backgrounds[i], *set.backgrounds[j]));
    }
}

}  // namespace
