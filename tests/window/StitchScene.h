#pragma once
// Small scenes for the window tests and the frame benchmark, until the game scene draws the board:
// a camera, a table and a grid of stitches like an item on the board.
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/Camera.h"
#include "engine/MeshRenderer.h"
#include "engine/Scene.h"
#include "scene/Primitives.h"

namespace teststage {

inline Camera* AddCamera(Scene& scene, Vector3 position = Vector3(0, 0, 10), Vector3 euler = Vector3(0.0f)) {
    SceneObject* o = scene.CreateObject("Main Camera");
    o->transform()->SetLocalPosition(position);
    o->transform()->SetLocalEulerAngles(euler);
    auto* camera = o->AddComponent<Camera>();
    camera->backgroundColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    return camera;
}

inline MeshRenderer* AddRenderer(Scene& scene, const char* name, MeshPtr mesh, MaterialPtr material,
                                 Vector3 position, Transform* parent = nullptr) {
    SceneObject* o = scene.CreateObject(name, parent);
    o->transform()->SetLocalPosition(position);
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->sharedMaterial = std::move(material);
    return r;
}

/// A knitted V: two slanted rounded bars, as a stitch of an item looks from the front.
inline MeshPtr StitchMesh(int cornerSegments = 1) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Stitch";
    const MeshPtr bar = Primitives::RoundedBox(Vector3(0.09f, 0.2f, 0.06f), 0.025f, cornerSegments);
    for (float side : {-1.0f, 1.0f}) {
        glm::mat4 m = glm::translate(glm::mat4(1.0f), Vector3(side * 0.04f, 0.0f, 0.0f));
        m = glm::rotate(m, glm::radians(-side * 22.0f), Vector3(0, 0, 1));
        Primitives::Append(*mesh, *bar, m);
    }
    mesh->Finish();
    return mesh;
}

struct StitchGrid {
    SceneObject* holder = nullptr;
    std::vector<MeshRenderer*> stitches;  // row by row
    std::vector<MeshRenderer*> targets;   // translucent target stitches behind them, when asked
    int rows = 0, columns = 0;
    float pitch = 0.2f;
    Vector3 CellPosition(int row, int column) const {
        return holder->transform()->position() +
               Vector3((column - (columns - 1) * 0.5f) * pitch, ((rows - 1) * 0.5f - row) * pitch, 0.0f);
    }
};

/// rows x columns stitches facing the camera, each with its own colour over one shared material;
/// with translucentTargets a second grid of transparent stitches just behind.
inline StitchGrid AddStitchGrid(Scene& scene, int rows, int columns, bool translucentTargets,
                                MeshPtr mesh = StitchMesh()) {
    StitchGrid grid;
    grid.rows = rows;
    grid.columns = columns;
    grid.holder = scene.CreateObject("Board");
    const MaterialPtr wool = MakeMaterial("Wool", Color(1.0f));
    wool->softness = 0.6f;
    const MaterialPtr ghost = MakeMaterial("Target", Color(1.0f, 1.0f, 1.0f, 0.35f), BlendMode::Transparent);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const Vector3 local((c - (columns - 1) * 0.5f) * grid.pitch, ((rows - 1) * 0.5f - r) * grid.pitch,
                                0.0f);
            MeshRenderer* s = AddRenderer(scene, "Stitch", mesh, wool, local, grid.holder->transform());
            s->SetColor((r + c) % 2 ? Color(0.9f, 0.2f, 0.3f, 1.0f) : Color(0.2f, 0.5f, 0.95f, 1.0f));
            grid.stitches.push_back(s);
            if (translucentTargets) {
                MeshRenderer* t = AddRenderer(scene, "Target", mesh, ghost, local + Vector3(0, 0, -0.05f),
                                              grid.holder->transform());
                t->SetColor(Color(0.9f, 0.9f, 0.2f, 0.35f));
                grid.targets.push_back(t);
            }
        }
    }
    return grid;
}

}  // namespace teststage
