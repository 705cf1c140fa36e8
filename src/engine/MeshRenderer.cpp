/*
 * Makes a renderer's private material on demand and computes its world-space box.
 */
#include "engine/MeshRenderer.h"

#include <algorithm>

#include "engine/Transform.h"

Material* MeshRenderer::material() {
    if (!ownMaterial) ownMaterial = std::make_shared<Material>(sharedMaterial ? *sharedMaterial : Material());
    return ownMaterial.get();
}

Bounds MeshRenderer::bounds() const {
    if (!mesh || !transform()) return {};
    const glm::mat4 m = transform()->localToWorldMatrix();
    const Vector3 lo = mesh->bounds.min(), hi = mesh->bounds.max();
    // Starts inside out, so the first corner replaces both.
    Vector3 wlo(1e30f), whi(-1e30f);
    // The bits of i pick the corner: 5 takes hi.x, lo.y, hi.z. Under rotation any of the eight can
    // be outermost.
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        const Vector3 w = Vector3(m * glm::vec4(corner, 1.0f));
        wlo = glm::min(wlo, w);
        whi = glm::max(whi, w);
    }
    return Bounds::FromMinMax(wlo, whi);
}
