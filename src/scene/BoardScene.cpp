// The knitting board: the "Board" object with its item board component, the stitch template the
// stitch pool copies, the stitch materials and the three yarn balls.
//
// Layout: the board and the balls live in the "TableSpace" object, a mirrored frame in which the
// content's positions mean what they were authored for (+x right on the screen, +z away from the
// player; see BoardLayout). The table top is at y = 0 and the game view looks down the table
// towards +z (StageScene).
// - The board is turned a quarter turn about y, so that an item's rows run down the screen and its
//   columns to the right. The content's zoom values then bring every item into the same window
//   of the table space, x -1.43..-0.43, z 1.55..3.05, centred on the scene's x = 0.
// - At rest (laid out for the customer's inspection) the board's item area is centred on that
//   same window, so the game view shows the items both zoomed and laid out.
// - The balls sit in a row object centred below the window, near the bottom of the screen; the
//   row is scaled so that three balls fit the width of the view around a one-unit-wide item.
// The stitch template stays outside the table space: its unmirrored world box gives the spacing.
// Objects under the mirror wind their faces the other way round; the renderer sees the mirror in
// their transforms and keeps their outsides, so the closed stitch and ball meshes are drawn one-sided.
#include "scene/BoardScene.h"

#include <cmath>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "board/BallBehaviour.h"
#include "board/BoardWindows.h"
#include "board/ColorSymbol.h"
#include "board/ItemBacking.h"
#include "board/NodeGO.h"
#include "board/NodeMatrix.h"
#include "board/Pattern.h"
#include "board/TableTidy.h"
#include "content/ColorSymbols.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"
#include "scene/NeedlesScene.h"
#include "scene/Primitives.h"
#include "scene/SceneParts.h"
#include "scene/StageScene.h"

namespace {

glm::mat4 Placement(const Vector3& position, float yawDegrees, const Vector3& scale) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
    m = glm::rotate(m, glm::radians(yawDegrees), Vector3(0.0f, 1.0f, 0.0f));
    return glm::scale(m, scale);
}

// Scales a mesh about its centre so that its box has exactly `size`.
MeshPtr FitTo(const Mesh& raw, const Vector3& size, const char* name) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    const Vector3 rawSize = raw.bounds.size;
    const glm::mat4 fit =
        glm::scale(glm::mat4(1.0f), size / rawSize) * glm::translate(glm::mat4(1.0f), -raw.bounds.center);
    Primitives::Append(*mesh, raw, fit);
    mesh->Finish();
    return mesh;
}

// Scale pulses of the stitch clips: up from `from` to `peak` at `peakAt` (0..1 of the clip),
// then settling back to 1.
AnimationClip PulseClip(const char* name, float length, float from, float peak, float peakAt) {
    AnimationClip clip;
    clip.name = name;
    clip.length = length;
    clip.sample = [length, from, peak, peakAt](SceneObject& target, float t) {
        const float u = std::fmin(std::fmax(t / length, 0.0f), 1.0f);
        float s;
        if (u < peakAt) {
            const float k = u / peakAt;
            s = from + (peak - from) * std::sin(k * kPi * 0.5f);
        } else {
            const float k = (u - peakAt) / (1.0f - peakAt);
            s = peak + (1.0f - peak) * (1.0f - std::cos(k * kPi)) * 0.5f;
        }
        target.transform()->SetLocalScale(Vector3(s));
    };
    return clip;
}

AnimatorControllerPtr StitchController() {
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "Stitch";
    AnimationClip idle;
    idle.name = "Idle";
    idle.length = 0.0f;
    controller->states.push_back(idle);
    controller->states.push_back(PulseClip("StitchPopIn", 0.25f, 0.4f, 1.18f, 0.55f));
    controller->states.push_back(PulseClip("CoinPop", 0.35f, 1.0f, 1.45f, 0.35f));
    controller->states.push_back(PulseClip("StitchPreview", 0.3f, 1.0f, 1.12f, 0.5f));
    for (const char* state : {"StitchPopIn", "CoinPop", "StitchPreview"}) {
        AnimatorTransition back;
        back.from = state;
        back.atEnd = true;
        back.to = "Idle";
        controller->transitions.push_back(back);
    }
    controller->defaultState = "Idle";
    return controller;
}

struct BoardMaterials {
    MaterialPtr normal, bonus, autoMark, ball, symbol;
};

BoardMaterials MakeMaterials() {
    BoardMaterials m;
    // Unknitted stitches show their target colour at half alpha, so the yarn blends.
    m.normal = MakeMaterial("StitchYarn", Color(1.0f), BlendMode::Transparent);
    m.normal->softness = 0.8f;
    m.bonus = MakeMaterial("StitchGold", Color32(255, 200, 40), BlendMode::Transparent);
    m.bonus->softness = 0.4f;
    m.bonus->emission = 0.3f;
    // The auto power-up stitch is drawn in this material's own colour and glows.
    m.autoMark = MakeMaterial("StitchAutoGlow", Color32(90, 255, 230));
    m.autoMark->softness = 0.6f;
    m.autoMark->emission = 0.85f;
    m.ball = MakeMaterial("YarnBall", Color(1.0f));
    m.ball->softness = 0.85f;
    // Symbols are flat ink: unlit, so they keep their contrast however the light falls, and
    // two-sided, so that the mirrored table space cannot turn them away.
    m.symbol = MakeMaterial("ColorSymbol", Color(1.0f));
    m.symbol->unlit = true;
    m.symbol->doubleSided = true;
    return m;
}

// A hidden symbol object under `parent`, shown by its ColorSymbol when colour assist is on.
ColorSymbol* AddSymbol(Scene& scene, SceneObject& parent, const BoardMaterials& materials,
                       const Vector3& position, const Vector3& euler, float radius) {
    SceneObject* object = scene.CreateObject("symbol", parent.transform());
    object->transform()->SetLocalPosition(position);
    object->transform()->SetLocalEulerAngles(euler);
    object->transform()->SetLocalScale(Vector3(radius));
    auto* renderer = object->AddComponent<MeshRenderer>();
    renderer->sharedMaterial = materials.symbol;
    auto* symbol = object->AddComponent<ColorSymbol>();
    object->SetActive(false);
    return symbol;
}

SceneObject* BuildStitchTemplate(Scene& scene, SceneObject& game, const BoardMaterials& materials) {
    // Outside the board, whose children go with every level; inactive, as a template.
    SceneObject* stitch = scene.CreateObject("nodeGO", game.transform());
    stitch->SetActive(false);
    stitch->transform()->SetLocalEulerAngles(BoardLayout::kStitchTilt);
    stitch->AddComponent<NodeGO>();
    auto* renderer = stitch->AddComponent<MeshRenderer>();
    renderer->mesh = BuildStitchMesh();
    renderer->sharedMaterial = materials.normal;
    stitch->AddComponent<Animator>()->controller = StitchController();
    stitch->GetComponent<NodeGO>()->symbol =
        AddSymbol(scene, *stitch, materials, Vector3(0.0f, -BoardLayout::kStitchSymbolLift, 0.0f),
                  Vector3(0.0f), BoardLayout::kStitchSymbolRadius);
    return stitch;
}

void BuildBalls(Scene& scene, SceneObject& tableSpace, const BoardMaterials& materials, Pattern& pattern) {
    SceneObject* row = scene.CreateObject("BallRow", tableSpace.transform());
    row->transform()->SetLocalPosition(BoardLayout::kBallRowPosition);
    row->transform()->SetLocalScale(Vector3(BoardLayout::kBallRowScale));
    const MeshPtr mesh = BuildYarnBallMesh();
    // Until an item dyes them, the balls stand at the three-colour places.
    const Vector3 places[3] = {{-1.566f, 0.0f, -1.555f}, {0.0f, 0.0f, -1.753f}, {1.43f, 0.0f, -1.71f}};
    for (int k = 0; k < 3; ++k) {
        SceneObject* ball = scene.CreateObject("Ball" + std::to_string(k), row->transform());
        ball->transform()->SetLocalPosition(places[k]);
        auto* renderer = ball->AddComponent<MeshRenderer>();
        renderer->mesh = mesh;
        renderer->sharedMaterial = materials.ball;
        auto* collider = ball->AddComponent<BoxCollider>();
        // A little larger than the ball, for a fingertip.
        collider->size = Vector3(BoardLayout::kBallRadius * 2.6f);
        auto* behaviour = ball->AddComponent<BallBehaviour>();
        behaviour->myIndex = k + 1;
        // The symbol sits on the ball's top, which the camera looks down on; it belongs to the row,
        // not the ball, so that it stays upright while the ball spins.
        behaviour->symbolOffset = Vector3(0.0f, BoardLayout::kBallRadius * 1.06f, 0.0f);
        behaviour->symbol = AddSymbol(scene, *row, materials, places[k] + behaviour->symbolOffset,
                                      Vector3(0.0f), BoardLayout::kBallSymbolRadius);
        pattern.balls.push_back(behaviour);
        // Shown and dyed when an item starts; the menu has no yarn to hold.
        ball->SetActive(false);
    }
}

}  // namespace

MeshPtr BuildStitchMesh() {
    // One leg: a flattened ring stretched along its length, tipped outwards from the V's axis.
    // Four steps round and three across (24 triangles a leg): stretched, the ring is a pointed loop,
    // and every triangle of the item counts in the software renderer's frame.
    const MeshPtr ring = Primitives::Torus(0.5f, 0.2f, 4, 3);
    Mesh raw;
    const float legAngle = 24.0f;
    const Vector3 legScale(0.5f, 0.45f, 1.0f);
    Primitives::Append(raw, *ring, Placement(Vector3(-0.3f, 0.0f, 0.0f), -legAngle, legScale));
    Primitives::Append(raw, *ring, Placement(Vector3(0.3f, 0.0f, 0.0f), legAngle, legScale));
    raw.Finish();
    return FitTo(raw, BoardLayout::kStitchSize, "StitchV");
}

MeshPtr BuildYarnBallMesh() {
    const float r = BoardLayout::kBallRadius;
    Mesh raw;
    Primitives::Append(raw, *Primitives::Sphere(r * 0.97f, 12, 8));
    // Bands of yarn wound round the ball at different angles.
    const MeshPtr band = Primitives::Torus(r * 0.96f, r * 0.07f, 12, 3);
    const float tilts[4][2] = {{90.0f, 0.0f}, {90.0f, 60.0f}, {90.0f, 120.0f}, {25.0f, 30.0f}};
    for (const auto& tilt : tilts) {
        glm::mat4 m = glm::rotate(glm::mat4(1.0f), glm::radians(tilt[1]), Vector3(0.0f, 1.0f, 0.0f));
        m = glm::rotate(m, glm::radians(tilt[0]), Vector3(1.0f, 0.0f, 0.0f));
        Primitives::Append(raw, *band, m);
    }
    raw.Finish();
    auto mesh = std::make_shared<Mesh>(std::move(raw));
    mesh->name = "YarnBall";
    return mesh;
}

std::vector<MeshPtr> BuildSymbolMeshes() {
    std::vector<MeshPtr> meshes;
    const char* names[ColorSymbols::kCount] = {"SymbolCircle",  "SymbolTriangle", "SymbolSquare",
                                               "SymbolDiamond", "SymbolCross",    "SymbolStar",
                                               "SymbolHeart"};
    for (int s = 0; s < ColorSymbols::kCount; ++s) {
        auto mesh = std::make_shared<Mesh>();
        mesh->name = names[s];
        const Vector3 up(0.0f, 1.0f, 0.0f);
        const uint32_t centre = mesh->AddVertex(Vector3(0.0f), up, Vector2(0.5f));
        const std::vector<Vector2>& outline = ColorSymbols::Outline(s);
        for (const Vector2& p : outline)
            mesh->AddVertex(Vector3(p.x, 0.0f, p.y), up, (p + Vector2(1.0f)) * 0.5f);
        const uint32_t n = static_cast<uint32_t>(outline.size());
        for (uint32_t i = 0; i < n; ++i) mesh->AddTriangle(centre, centre + 1 + i, centre + 1 + (i + 1) % n);
        mesh->Finish();
        meshes.push_back(std::move(mesh));
    }
    return meshes;
}

namespace {

// The neutral board under the item being knitted: one flat plane whose texture shows the item's
// unknitted stitches, so a target shows its own hue whatever the table's colour.
void BuildItemBacking(Scene& scene, SceneObject& tableSpace, SceneObject& board, Pattern& pattern) {
    SceneObject* plate = scene.CreateObject("itemBacking", tableSpace.transform());
    auto* renderer = plate->AddComponent<MeshRenderer>();
    renderer->mesh = Primitives::Plane(Vector2(1.0f));
    // The texture carries the board's colour; until an item paints it, it is plain.
    renderer->sharedMaterial = MakeMaterial("ItemBacking", Color(1.0f));
    renderer->sharedMaterial->softness = 0.9f;
    renderer->backdrop = true;  // still while the item is knitted: painted once, when it starts
    plate->SetActive(false);
    auto* backing = board.AddComponent<ItemBacking>();
    backing->board = &pattern;
    backing->backing = plate;
    backing->home = tableSpace.transform();
    backing->boardColor = BoardLayout::kBackingColor;
    pattern.targetBoard = backing;
}

}  // namespace

void BuildBoard(Scene& scene, SceneObject& game) {
    const BoardMaterials materials = MakeMaterials();
    GameManager* manager = GameManager::Instance();

    SceneObject* stitchTemplate = BuildStitchTemplate(scene, game, materials);

    SceneObject* tableSpace = scene.CreateObject("TableSpace", game.transform());
    tableSpace->transform()->SetLocalPosition(BoardLayout::kTableSpacePosition);
    tableSpace->transform()->SetLocalScale(BoardLayout::kTableSpaceScale);

    SceneObject* board = scene.CreateObject("Board", tableSpace->transform());
    board->transform()->SetLocalPosition(BoardLayout::kBoardRest);
    board->transform()->SetLocalEulerAngles(BoardLayout::kBoardEuler);
    auto* pattern = board->AddComponent<Pattern>();
    pattern->normalMaterial = materials.normal;
    pattern->bonusMaterial = materials.bonus;
    pattern->autoMaterial = materials.autoMark;
    pattern->symbolMeshes = BuildSymbolMeshes();
    // The items stand a little above the board (the content lifts some holders by 0.1, and a zoom
    // enlarges that); seen from above at a slant, a point higher up shows higher on the screen.
    const float boardHeight = BoardLayout::kBoardRest.y + 0.2f;
    auto* windows = board->AddComponent<BoardWindows>();
    windows->board = pattern;
    SceneObject* cameraObject = game.FindChild("Main Camera");
    windows->camera = cameraObject ? cameraObject->GetComponent<Camera>() : nullptr;
    windows->tableSpace = tableSpace;
    windows->itemHeight = boardHeight;
    windows->lowestItemHeight = BoardLayout::kBoardRest.y;
    windows->viewPosition = StageLayout::kGameView.position;
    windows->viewPitch = StageLayout::kGameView.pitch;
    windows->viewFieldOfView = StageLayout::kGameView.fieldOfView;
    auto rect = [](const float(&r)[4]) { return BoardWindows::ScreenRect{r[0], r[1], r[2], r[3]}; };
    windows->knitScreen = rect(BoardLayout::kKnitScreen);
    windows->shortBottom = BoardLayout::kKnitShortBottom;
    windows->shortRight = BoardLayout::kKnitShortRight;
    windows->overviewScreen = rect(BoardLayout::kOverviewScreen);
    windows->neighbourScreen = rect(BoardLayout::kNeighbourScreen);

    BuildBalls(scene, *tableSpace, materials, *pattern);
    windows->ballRow = tableSpace->FindChild("BallRow");
    windows->ballRowHome = BoardLayout::kBallRowPosition;
    windows->Apply();
    NodeMatrix* needles = BuildNeedles(scene, *board);
    BuildItemBacking(scene, *tableSpace, *board, *pattern);
    auto* tidy = board->AddComponent<TableTidy>();
    tidy->board = pattern;
    tidy->needles = needles;

    manager->nodeGO = stitchTemplate;
    manager->currentPattern = pattern;
}
