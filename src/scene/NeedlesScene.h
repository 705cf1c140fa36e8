#pragma once
// The knitting tools: the needles with their knitting wiggle, the yarn strands from the balls to the
// needles, the unpick hook, the speed and gold-rush effects, the unpick button and the stitch
// engine (NodeMatrix) that drives them. Called by the board's scene part once the board and the
// yarn balls ("Ball0".."Ball2") exist.
#include "engine/Math.h"
#include "engine/Mesh.h"

class Scene;
class NodeMatrix;
class SceneObject;
class UIRect;

/// Builds the tools next to the board (under the board's parent: the board's own children are
/// replaced at every level start) and wires them into a NodeMatrix. The unpick button "undoButton"
/// (a Button with a RemoveTool bound to its press and release) sits on its own canvas
/// "KnitToolCanvas"; the HUD may move it under its own canvas by name. Returns the engine.
NodeMatrix* BuildNeedles(Scene& scene, SceneObject& board);

/// The word "Undo" on the unpick button's round plate, on a band of the plate's colour a little
/// wider than the circle (the word at a readable size is): a finger on the band unpicks too.
void BuildUndoFace(Scene& scene, UIRect* button, Color plate, Color ink);

/// The default knitting needle, drawn until a needle skin is applied: the point at the origin, the
/// shaft along +y, a knob at the far end, about 0.58 long (the needle skins follow the same
/// convention). Every renderer below the needles object draws one needle.
MeshPtr BuildNeedleMesh();
/// The unpick tool: a crochet hook, hook at the origin, handle along +y.
MeshPtr BuildCrochetHookMesh();
