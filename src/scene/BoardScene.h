#pragma once
// Assets and layout of the knitting board, shared by the board's scene part, the shop's stitch
// skins and the tests.
#include <vector>

#include "engine/Math.h"
#include "engine/Mesh.h"

namespace BoardLayout {

/// The table space: the frame in which the board, the balls and the content's positions live.
/// Its x is mirrored, so that it is the left-handed frame the content is authored in (+x to the
/// right of the screen, +y up, +z away from the player) inside the engine's right-handed scene; the
/// items then show their patterns as drawn (row 0 at the top, column 0 on the left). It sits so
/// that the zoomed item is centred on the scene's x = 0.
inline const Vector3 kTableSpacePosition(-0.932f, 0.0f, 0.0f);
inline const Vector3 kTableSpaceScale(-1.0f, 1.0f, 1.0f);
/// The board is turned a quarter turn about y: its x (the items' rows) runs along the table
/// space's -z (down the screen), its z (the columns) along its +x (to the right). The content's
/// zoom values then bring every item into the same window of the table space, x -1.43..-0.43,
/// z 1.55..3.05.
inline const Vector3 kBoardEuler(0.0f, 90.0f, 0.0f);
/// Where the board rests between zooms: the laid-out items (board area x 0..1.85, z -0.2..1.3)
/// are centred on that window too.
inline const Vector3 kBoardRest(-1.482f, 0.108f, 3.221f);
/// The ball row (table space): the balls' places are local to it; it is centred below the zoomed
/// item and scaled so that three balls fit the width of the game view.
inline const Vector3 kBallRowPosition(-0.932f, 0.15f, 1.62f);
inline constexpr float kBallRowScale = 0.42f;
/// The stitch mesh (every stitch skin follows it): a V lying in the mesh's xz plane, its point at
/// -z and its arms opening towards +z, thin along y, centred on the origin; x across the V, z
/// along it. Laid out with the stitch's tilt (190, 90, 0) under the board, +z points up the screen
/// (lifted 10 degrees towards the viewer), x runs along the columns and y is the height above the
/// item. Stitches overlap a little: 0.08 apart across, 0.10 along.
inline const Vector3 kStitchSize(0.13f, 0.04f, 0.12f);
/// The stitch template carries the same tilt as a laid-out stitch; its world box is then about
/// 0.06 high and 0.13 deep, which gives the spacing 0.10 between rows and 0.08 between columns.
inline const Vector3 kStitchTilt(190.0f, 90.0f, 0.0f);
inline constexpr float kBallRadius = 0.34f;
/// The board under the item being knitted: a neutral grey, so translucent targets keep their hue.
inline const Color kBackingColor(0.42f, 0.41f, 0.45f, 1.0f);
/// The colour-assist symbol on a stitch: lying on its top face (stitch space y), its up along the
/// stitch's +z (up the screen), this wide across (radius in stitch units), short of the 0.08
/// between columns so that neighbours' symbols never touch.
inline constexpr float kStitchSymbolRadius = 0.028f;
inline constexpr float kStitchSymbolLift = 0.03f;
/// The symbol on a ball: flat on its top, which the camera looks down on, about half its radius.
inline constexpr float kBallSymbolRadius = 0.19f;
/// Where the item being knitted appears on the reference screen (x, y from the bottom-left, width,
/// height): between the yarn balls with the unpick button and the hint below, and the request
/// icons, the streak bar and the power-up badges above. The HUD keeps out of it. On another
/// screen the window keeps its distances from the edges, as the HUD does (BoardWindows).
inline constexpr float kKnitScreen[4] = {40.0f, 540.0f, 1000.0f, 780.0f};
/// A screen shorter than the reference (a tablet) shows the 3D view smaller, with the balls lower:
/// the knitting window reaches down to just above the hint there, keeping left of the unpick
/// button's column.
inline constexpr float kKnitShortBottom = 440.0f;
inline constexpr float kKnitShortRight = 860.0f;
/// Where the customer's other items may show while one is knitted: above the balls, the unpick
/// button and the hint, below the power-up badges, the streak bar and the request icons; past the
/// side edges, where they are cut off by the screen but lie under nothing.
inline constexpr float kNeighbourScreen[4] = {-270.0f, 540.0f, 1620.0f, 860.0f};
/// Where a customer's laid-out items appear before the first zoom and at the inspection: between
/// the claim buttons and the average's card of the end-of-customer screen.
inline constexpr float kOverviewScreen[4] = {30.0f, 390.0f, 1020.0f, 1000.0f};

}  // namespace BoardLayout

/// A knitted V-stitch: two slanted, flattened low-poly loops meeting at the point (-z), lying in
/// the xz plane, sized kStitchSize.
MeshPtr BuildStitchMesh();
/// A wound yarn ball: a sphere wrapped in a few bands of yarn, radius about kBallRadius.
MeshPtr BuildYarnBallMesh();
/// The colour-assist symbols, one flat mesh each (ColorSymbols order), in the xz plane facing +y,
/// their up along +z, radius 1: a fan of triangles from the centre of each outline.
std::vector<MeshPtr> BuildSymbolMeshes();
