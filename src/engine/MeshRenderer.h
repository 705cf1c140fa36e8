#pragma once
// Draws a mesh with a material at its object's placement.
#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Mesh.h"

class MeshRenderer : public ComponentBase<MeshRenderer> {
  public:
    MeshPtr mesh;
    MaterialPtr sharedMaterial;
    /// Drawn after opaque objects in this order when transparent, lower first.
    int sortingOrder = 0;
    /// Part of the backdrop: a large opaque surface that seldom changes (the table). A renderer
    /// may keep it drawn while it and the camera stay still, and draw the rest over it.
    bool backdrop = false;

    /// The renderer's own colour over the shared material (set without copying the material).
    void SetColor(const Color& c) {
        ownColor = c;
        hasOwnColor = true;
    }
    void ClearColor() { hasOwnColor = false; }
    bool hasColor() const { return hasOwnColor; }
    /// The colour that is drawn: the renderer's own, else the material's.
    Color color() const {
        return hasOwnColor ? ownColor : (sharedMaterial ? sharedMaterial->color : Color(1.0f));
    }

    /// A material of this renderer alone: copied from the shared one on first use, and used in its
    /// place from then on (set sharedMaterial again to drop it).
    Material* material();
    const Material* drawnMaterial() const { return ownMaterial ? ownMaterial.get() : sharedMaterial.get(); }
    void SetSharedMaterial(MaterialPtr m) {
        sharedMaterial = std::move(m);
        ownMaterial.reset();
    }

    /// World-space axis-aligned box around the mesh.
    Bounds bounds() const;

  private:
    std::shared_ptr<Material> ownMaterial;
    Color ownColor{1.0f};
    bool hasOwnColor = false;
};
