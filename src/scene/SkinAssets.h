#pragma once
// The shop's skins, built in code: needle meshes and materials, stitch meshes and materials, table
// background textures, an icon for every skin and the three frames of a shop cell. Index i of every
// list of a category is item i of that category; item 0 is the free default.
//
// Mesh conventions (low-poly: the stitch pool holds 500 stitches), the board's own:
// - A stitch is a V lying in the xz plane, sized BoardLayout::kStitchSize across (x) and along (z),
//   its point at -z, its thickness along y (each variant keeps its own thickness). The board's
//   spacing is measured on its template, so every variant fits it.
// - A needle has its point at the origin and its shaft along +y, the knob at the far end, about as
//   long as the board's own needle (0.58).
#include <string>
#include <vector>

#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Texture.h"

struct SkinSet {
    std::vector<std::string> needleNames;
    std::vector<MeshPtr> needleMeshes;
    std::vector<MaterialPtr> needleMaterials;
    std::vector<TexturePtr> needleIcons;

    std::vector<std::string> stitchNames;
    std::vector<MeshPtr> stitchMeshes;
    std::vector<MaterialPtr> stitchMaterials;
    std::vector<TexturePtr> stitchIcons;

    std::vector<std::string> backgroundNames;
    std::vector<TexturePtr> backgrounds;  // also their icons

    TexturePtr lockedFrame;
    TexturePtr unlockedFrame;
    TexturePtr selectedFrame;
    /// Small badges drawn over a cell's icon: a padlock on a locked item, a tick on the selected one.
    TexturePtr lockBadge;
    TexturePtr selectedBadge;
};

namespace SkinAssets {

/// Every skin of the shop with its icon and the cell frames, freshly built.
SkinSet Build();
/// The skins alone: names, meshes, materials and backgrounds (no icons, no frames).
SkinSet BuildSkins();
/// Adds the needle and stitch icons, the three cell frames and the two badges (a background is its own icon).
void AddShopArt(SkinSet& set);

/// One stitch variant (0 classic, 1 chunky, 2 thin, 3 bobble, 4 cable, 5 seed); the board may use
/// variant 0 for its stitch template.
MeshPtr StitchMesh(int variant);
int StitchVariantCount();

}  // namespace SkinAssets
