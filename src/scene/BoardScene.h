#pragma once
// Assets and layout of the knitting board, shared by the board's scene part, the shop's stitch
// skins and the tests.
#include "platform/Math.h"
#include "platform/Mesh.h"

namespace BoardLayout {

/// The board is turned a quarter turn about y: its x (the items' rows) runs along the scene's -z
/// (down the screen), its z (the columns) along the scene's +x (to the right).
inline const Vector3 kBoardEuler(0.0f, 90.0f, 0.0f);
/// Where the board rests between zooms: the laid-out items (board area x 0..1.85, z -0.2..1.3)
/// are centred where the zoomed item sits, the window x -1.43..-0.43, z 1.55..3.05 of the scene.
inline const Vector3 kBoardRest(-1.482f, 0.108f, 3.221f);
/// The ball row: the balls' places are local to it; it is centred below the zoomed item and
/// scaled so that three balls fit the width of the game view.
inline const Vector3 kBallRowPosition(-0.932f, 0.16f, 1.38f);
inline constexpr float kBallRowScale = 0.45f;
/// Size of the stitch mesh (x across the V, y thickness, z along it).
inline const Vector3 kStitchSize(0.098f, 0.028f, 0.127f);
/// The stitch template is tipped about x so that its world box is about 0.06 high and 0.13 deep:
/// stitches then sit 0.10 apart along the rows and 0.08 along the columns.
inline constexpr float kStitchTemplateTilt = 15.0f;
inline constexpr float kBallRadius = 0.34f;

}  // namespace BoardLayout

/// A knitted V-stitch: two slanted, flattened low-poly loops meeting at the bottom (-z), lying in
/// the xz plane, sized kStitchSize.
MeshPtr BuildStitchMesh();
/// A wound yarn ball: a sphere wrapped in a few bands of yarn, radius about kBallRadius.
MeshPtr BuildYarnBallMesh();
