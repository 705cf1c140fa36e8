#pragma once
// A plain board under the item being knitted, with the item's unknitted stitches painted on it.
//
// Over the table's own colour a see-through target (a yellow heart on a yellow table, a cyan frog on
// a cyan table) reads as nothing or as another yarn; over this neutral board every target keeps its
// hue. The targets are not drawn as layered see-through stitches: each is painted into the board's
// texture in its yarn colour mixed over the board, in the stitch's own outline, with a darker rim,
// so the software renderers of phones shade the item's area once instead of once per layer. A
// stitch's object stays where it is and keeps its target colour; its renderer is only switched off
// while the board shows it, and back on once it is knitted.
//
// One flat board for the whole item, moved to each item as it becomes current; put away (and every
// stitch drawn again as itself) when the customer inspects the work and when the level ends.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Texture.h"

class Pattern;
class SceneObject;
class Transform;

class ItemBacking : public ComponentBase<ItemBacking> {
  public:
    Ref<Pattern> board;
    /// The board's object (a flat unit plane with a textured material), hidden until an item is
    /// current. Between items it waits under `home`, away from the item holders that every level
    /// start removes.
    Ref<SceneObject> backing;
    Ref<Transform> home;
    /// Border round the stitches, in stitch spacings.
    float margin = 0.5f;
    /// How far below the stitches' lowest point it lies, in the holder's units: close, so that a
    /// knitted stitch covers its painted target as the camera sees it.
    float depth = 0.004f;
    /// The board's own colour.
    Color boardColor{0.42f, 0.41f, 0.45f, 1.0f};
    /// How much darker a target's rim is than its yarn.
    float rimShade = 0.55f;
    /// Texels of the painted board per stitch spacing, along each side.
    static constexpr int kCellTexels = 16;

    void OnEnable() override;
    /// Moves the board under the current item and paints its targets.
    void HandleItemInit();
    void Hide();
    /// After the board recoloured stitch (x, y) of `slot`: a see-through stitch of the painted item
    /// is shown by the board (painted again if its colour changed), any other is drawn as itself.
    void Follow(int slot, int x, int y);
    /// Paints the item again, stitch outlines included (a new stitch skin).
    void Repaint();

    /// The painted board (null before the first item).
    const TexturePtr& chart() const { return chartTexture; }
    /// The item slot the board paints, -1 when it is put away.
    int paintedSlot() const { return slot; }

  private:
    /// Draws every stitch of the painted slot as itself again.
    void Release();
    /// The stitch outline as seen from above, from the current item's first stitch.
    void TraceOutline();
    void Paint();
    void Stamp(int x, int y, const Color& color);

    TexturePtr chartTexture;
    int slot = -1;
    int rows = 0;
    int columns = 0;
    /// The lowest point of a stitch, in its holder's units.
    float lowest = 0.0f;
    /// Per cell (x * columns + y): the target colour painted there.
    std::vector<Color> painted;
    /// Stitch outline over 3 x 3 cells round a stitch's centre: 0 outside, 1 inside, 2 the rim.
    std::vector<uint8_t> outline;
    /// The outline's runs of texels of one kind (1 or 2) in a row, row by row: what a stamp paints.
    struct Run {
        int16_t row, from, to;  // texels [from, to) of the row
        bool rim;
    };
    std::vector<Run> runs;
};
