#pragma once
// One stitch on the board: a pooled object with a renderer that knows its cell in its item's grid.
#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Math.h"

class ColorSymbol;
class MeshRenderer;

class NodeGO : public ComponentBase<NodeGO> {
  public:
    int index = 0;  // item slot of the item the stitch belongs to
    int x = 0;      // row in that item's grid
    int y = 0;      // column in that item's grid
    /// The colour-assist symbol on the stitch (a child object; may be absent).
    ColorSymbol* symbol = nullptr;

    /// Places and dresses a stitch taken from the pool: the selected stitch skin, its cell, local
    /// position, the stitch's fixed tilt (190, 90, 0), the base material, its own colour (no material
    /// copy), scale 1, and its renderer drawn.
    void Init(const Vector3& position, const Color& color, int x, int y, int index,
              const MaterialPtr& material);

    void RemapReferences(const CloneMap& map) override;

  private:
    /// Sets the renderer's mesh to the stitch skin selected in the shop.
    static void ApplySelectedSkinMesh(MeshRenderer& renderer);
};
