#pragma once
// A plain board under the item being knitted. Unknitted stitches show their target colour
// translucently; over the table's own colour (a yellow table under a yellow heart, cyan under a
// cyan frog) the mix reads as nothing or as another yarn. Over this neutral board every target keeps
// its hue. One flat box for the whole item, moved to each item as it becomes current; put away when
// the customer inspects the work and when the level ends.
#include "engine/Component.h"
#include "engine/Ref.h"

class Pattern;
class SceneObject;
class Transform;

class ItemBacking : public ComponentBase<ItemBacking> {
  public:
    Ref<Pattern> board;
    /// The board's object (a flat unit box), hidden until an item is current. Between items it
    /// waits under `home`, away from the item holders that every level start removes.
    Ref<SceneObject> backing;
    Ref<Transform> home;
    /// Border round the stitches, in stitch spacings.
    float margin = 0.5f;
    /// How far below the stitches it lies, in the holder's units.
    float depth = 0.05f;

    void OnEnable() override;
    /// Moves the board under the current item.
    void HandleItemInit();
    void Hide();
};
