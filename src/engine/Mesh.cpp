/*
 * Adds vertices and derives the bounding box from them; after any change to the vertices, Finish
 * must run again, or the bounds and version stay stale.
 */
#include "engine/Mesh.h"

#include <algorithm>

uint32_t Mesh::AddVertex(Vector3 p, Vector3 n, Vector2 uv) {
    vertices.push_back({p, n, uv});
    return static_cast<uint32_t>(vertices.size() - 1);
}

void Mesh::Finish() {
    if (vertices.empty()) {
        bounds = {};
    } else {
        Vector3 lo = vertices[0].position, hi = lo;
        for (const Vertex& v : vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        bounds = Bounds::FromMinMax(lo, hi);
    }
    ++version;
}
