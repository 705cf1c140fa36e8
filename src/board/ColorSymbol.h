#pragma once
// The colour-assist symbol on a yarn ball or a stitch: a small flat shape (one of the set in
// content/ColorSymbols) on an object of its own under the ball or stitch, in an ink that stands out
// from the yarn. Every symbol of one shape shares one mesh and one material, so the renderer draws
// all of them in one instanced call per shape, however many stitches carry it.
//
// It shows only while colour assist is on and a shape is set.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Mesh.h"

class MeshRenderer;

class ColorSymbol : public ComponentBase<ColorSymbol> {
  public:
    /// The shape to show (null: none) and its ink; shown at once if colour assist is on.
    void Set(const MeshPtr& shape, const Color& ink);
    /// Shows the symbol if `on` and a shape is set, hides it otherwise.
    void Apply(bool on);
    /// The shape set (null when none).
    const MeshPtr& shape() const;

  private:
    MeshRenderer* Renderer();
};
