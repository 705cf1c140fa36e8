#pragma once
// Triangle meshes built in code. The renderer uploads a mesh again whenever its version changes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

struct Bounds {
    Vector3 center{0.0f};
    Vector3 size{0.0f};
    Vector3 min() const { return center - size * 0.5f; }
    Vector3 max() const { return center + size * 0.5f; }
    static Bounds FromMinMax(const Vector3& lo, const Vector3& hi) { return {(lo + hi) * 0.5f, hi - lo}; }
};

struct Vertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
};

struct Mesh {
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // triangles
    Bounds bounds;
    uint32_t version = 1;
    /// Seen from anywhere, no two of its front faces overlap (a convex solid, a flat shape): drawn
    /// alone it needs no depth of its own. Set by the primitives that are; false for anything built.
    bool convex = false;
    /// A box inside the closed solid the mesh encloses (a size of zero: none). What lies behind
    /// one of its faces as seen from the camera is hidden by the mesh, and the renderer leaves it
    /// out. Set by the primitives that are solid; none for anything built.
    Bounds solidBox;

    /// Recomputes bounds from the vertices and marks the mesh changed.
    void Finish();
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
    uint32_t AddVertex(Vector3 p, Vector3 n, Vector2 uv);
};

using MeshPtr = std::shared_ptr<Mesh>;
