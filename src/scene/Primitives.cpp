/*
 * Builds simple meshes procedurally as vertices with outward normals and uvs plus indexed
 * triangles. Each shape lays its vertices out as rows or rings, then joins neighbouring ones by
 * index arithmetic, so the order of the AddVertex loops and the index formulas must change
 * together. Round shapes repeat their first column at the end, because the two copies share a
 * position but need different uvs. Box, sphere and cylinder variants funnel into one general
 * builder each. Append merges a transformed part into a bigger mesh and leaves the final Finish to
 * its caller, while the builders finish their own result.
 */
#include "scene/Primitives.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Primitives {
namespace {

MeshPtr NewMesh(const char* name) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    return mesh;
}

// Sample positions along one axis of a rounded box, from -half to +half: the rounding bands get
// steps of equal angle once the box face is bent onto its inner box.
std::vector<float> AxisSamples(float half, float radius, int steps) {
    // A face lies radius beyond the inner box, so an offset of radius * tan(angle) gives that
    // angle once bent; each face covers 45 degrees and its neighbour the rest. With half 0.5,
    // radius 0.1 and 2 steps the samples are -0.5, -0.441, -0.4, 0.4, 0.441, 0.5.
    const float inner = half - radius;
    std::vector<float> s;
    if (radius <= 0.0f || steps <= 0) return {-half, half};
    for (int k = steps; k >= 1; --k) s.push_back(-inner - radius * std::tan(kPi * 0.25f * k / steps));
    s.push_back(-inner);
    // When the radius uses up the whole half side, -inner and inner meet at zero; a second sample
    // there would add a column of zero-width triangles.
    if (inner > 1e-6f) s.push_back(inner);
    for (int k = 1; k <= steps; ++k) s.push_back(inner + radius * std::tan(kPi * 0.25f * k / steps));
    return s;
}

}  // namespace

MeshPtr RoundedBox(const Vector3& size, float radius, int cornerSegments) {
    MeshPtr mesh = NewMesh(radius > 0.0f ? "RoundedBox" : "Cube");
    const Vector3 half = size * 0.5f;
    // A larger radius would turn the inner box inside out. At the limit the box has no flat part
    // left along its thinnest side.
    radius = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
    const Vector3 inner = half - Vector3(radius);
    // Face normal, then the u and v axes with u x v = normal (counter-clockwise seen from outside).
    struct Face {
        Vector3 n, u, v;
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    auto axisOf = [](const Vector3& a) {
        return std::fabs(a.x) > 0.5f ? 0 : (std::fabs(a.y) > 0.5f ? 1 : 2);
    };
    for (const Face& f : faces) {
        const float hn = half[axisOf(f.n)], hu = half[axisOf(f.u)], hv = half[axisOf(f.v)];
        const std::vector<float> us = AxisSamples(hu, radius, cornerSegments);
        const std::vector<float> vs = AxisSamples(hv, radius, cornerSegments);
        // Faces share no vertices, so each grid starts at its own base and sharp boxes keep a
        // separate normal per face.
        const uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
        for (float v : vs) {
            for (float u : us) {
                const Vector3 p = f.n * hn + f.u * u + f.v * v;
                Vector3 pos = p, normal = f.n;
                if (radius > 0.0f) {
                    // The point is pulled to distance radius from the nearest point c of the inner
                    // box. On the flat part this changes nothing. For a unit box with radius 0.1,
                    // the edge point (0.5, 0.5, 0) has c (0.4, 0.4, 0) and lands at about (0.471,
                    // 0.471, 0). The neighbouring face computes the same position and normal
                    // there, so the seam neither gaps nor shows in the shading.
                    const Vector3 c = glm::clamp(p, -inner, inner);
                    const Vector3 d = p - c;
                    normal = glm::length(d) > 1e-7f ? glm::normalize(d) : f.n;
                    pos = c + normal * radius;
                }
                // The uv comes from the unbent grid position, so it still runs from 0 to 1 across
                // the face whatever the rounding.
                mesh->AddVertex(pos, normal, Vector2((u + hu) / (2 * hu), (v + hv) / (2 * hv)));
            }
        }
        const uint32_t nu = static_cast<uint32_t>(us.size());
        for (uint32_t j = 0; j + 1 < vs.size(); ++j) {
            for (uint32_t i = 0; i + 1 < nu; ++i) {
                // The corners go round the cell as a, b along u, then c, d one row up in v; since
                // u x v is the normal, this order is counter-clockwise from outside.
                const uint32_t a = base + j * nu + i, b = a + 1, c = a + nu + 1, d = a + nu;
                mesh->AddTriangle(a, b, c);
                mesh->AddTriangle(a, c, d);
            }
        }
    }
    mesh->convex = true;
    // Through the whole box along its thinnest side and inside the roundings along the others:
    // its two largest faces are the box's flat faces there.
    const int thin = half.x <= half.y && half.x <= half.z ? 0 : (half.y <= half.z ? 1 : 2);
    Vector3 solid = inner;
    solid[thin] = half[thin];
    mesh->solidBox = {Vector3(0.0f), solid * 2.0f};
    mesh->Finish();
    return mesh;
}

MeshPtr Cube(const Vector3& size) {
    // Radius 0 leaves two samples per axis, hence four corners and two triangles on each face.
    return RoundedBox(size, 0.0f, 0);
}

namespace {

// The part of a sphere from +x round towards +z by span radians, around the y axis.
MeshPtr SpherePart(const char* name, float radius, int segments, int rings, float span) {
    MeshPtr mesh = NewMesh(name);
    // A full turn needs three segments to enclose any volume, while a partial span can make do
    // with one.
    segments = std::max(segments, span < 2.0f * kPi ? 1 : 3);
    rings = std::max(rings, 2);
    for (int i = 0; i <= rings; ++i) {
        // Rows run from the +y pole down to the -y pole, and each pole is a whole row of
        // coincident vertices, so its triangles can have their own u.
        const float phi = kPi * i / rings;
        for (int j = 0; j <= segments; ++j) {
            const float theta = span * j / segments;
            const Vector3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            mesh->AddVertex(n * radius, n,
                            Vector2(static_cast<float>(j) / segments, 1.0f - static_cast<float>(i) / rings));
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            const uint32_t a = i * row + j, b = a + row, c = a + 1, d = b + 1;
            // In the first row a and c are both the pole, and in the last row b and d are, so one
            // triangle of each cell there would have no area. That leaves 2 * segments * (rings -
            // 1) triangles, 168 for 12 by 8.
            if (i != 0) mesh->AddTriangle(a, c, d);
            if (i != rings - 1) mesh->AddTriangle(a, d, b);
        }
    }
    mesh->convex = true;
    mesh->Finish();
    return mesh;
}

}  // namespace

MeshPtr Sphere(float radius, int segments, int rings) {
    return SpherePart("Sphere", radius, segments, rings, 2.0f * kPi);
}

MeshPtr HalfSphere(float radius, int segments, int rings) {
    return SpherePart("HalfSphere", radius, segments, rings, kPi);
}

MeshPtr Frustum(float bottomRadius, float topRadius, float height, int segments, bool caps) {
    MeshPtr mesh = NewMesh(topRadius > 0.0f && bottomRadius > 0.0f ? "Cylinder" : "Cone");
    segments = std::max(segments, 3);
    const float y0 = -height * 0.5f, y1 = height * 0.5f;
    const float slope = bottomRadius - topRadius;
    for (int j = 0; j <= segments; ++j) {
        const float theta = 2.0f * kPi * j / segments;
        const float cx = std::cos(theta), sz = std::sin(theta);
        // The normal is perpendicular to the slanted side, not just radial: bottom radius 2, top
        // radius 0 and height 2 tilt it 45 degrees upwards. A wider top tilts it downwards.
        const Vector3 n = glm::normalize(Vector3(cx * height, slope, sz * height));
        const float u = static_cast<float>(j) / segments;
        mesh->AddVertex(Vector3(cx * bottomRadius, y0, sz * bottomRadius), n, Vector2(u, 0.0f));
        mesh->AddVertex(Vector3(cx * topRadius, y1, sz * topRadius), n, Vector2(u, 1.0f));
    }
    for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
        // Bottom and top vertices alternate, so even indices are on the bottom ring and odd ones
        // on the top. A ring of radius 0 collapses to a point, and the triangle with two corners
        // on it is left out.
        const uint32_t a = 2 * j, b = a + 1, c = a + 2, d = a + 3;
        if (topRadius > 0.0f) mesh->AddTriangle(a, b, d);
        if (bottomRadius > 0.0f) mesh->AddTriangle(a, d, c);
    }
    if (caps) {
        // Caps get their own rim vertices because the side's normals would shade the edge as if it
        // were round. The index formula relies on the rim following directly after the centre.
        // Rising theta runs clockwise seen from above, so the top cap swaps its corners.
        auto cap = [&](float y, float r, bool top) {
            if (r <= 0.0f) return;
            const Vector3 n(0.0f, top ? 1.0f : -1.0f, 0.0f);
            const uint32_t center = mesh->AddVertex(Vector3(0.0f, y, 0.0f), n, Vector2(0.5f));
            for (int j = 0; j <= segments; ++j) {
                const float theta = 2.0f * kPi * j / segments;
                const float cx = std::cos(theta), sz = std::sin(theta);
                mesh->AddVertex(Vector3(cx * r, y, sz * r), n, Vector2(0.5f + cx * 0.5f, 0.5f + sz * 0.5f));
            }
            for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
                const uint32_t a = center + 1 + j, b = a + 1;
                if (top)
                    mesh->AddTriangle(center, b, a);
                else
                    mesh->AddTriangle(center, a, b);
            }
        };
        cap(y0, bottomRadius, false);
        cap(y1, topRadius, true);
    }
    mesh->convex = true;
    mesh->Finish();
    return mesh;
}

MeshPtr Cylinder(float radius, float height, int segments, bool caps) {
    return Frustum(radius, radius, height, segments, caps);
}

MeshPtr Torus(float majorRadius, float minorRadius, int majorSegments, int minorSegments) {
    MeshPtr mesh = NewMesh("Torus");
    majorSegments = std::max(majorSegments, 3);
    minorSegments = std::max(minorSegments, 3);
    for (int i = 0; i <= majorSegments; ++i) {
        const float u = 2.0f * kPi * i / majorSegments;
        for (int j = 0; j <= minorSegments; ++j) {
            const float v = 2.0f * kPi * j / minorSegments;
            // The normal points from the tube's centre line to the surface; u goes round the ring
            // and v round the tube.
            const Vector3 n(std::cos(v) * std::cos(u), std::sin(v), std::cos(v) * std::sin(u));
            const Vector3 center(majorRadius * std::cos(u), 0.0f, majorRadius * std::sin(u));
            mesh->AddVertex(
                center + n * minorRadius, n,
                Vector2(static_cast<float>(i) / majorSegments, static_cast<float>(j) / minorSegments));
        }
    }
    const uint32_t row = static_cast<uint32_t>(minorSegments + 1);
    for (int i = 0; i < majorSegments; ++i) {
        for (int j = 0; j < minorSegments; ++j) {
            const uint32_t a = i * row + j, b = a + row, c = a + 1, d = b + 1;
            mesh->AddTriangle(a, c, d);
            mesh->AddTriangle(a, d, b);
        }
    }
    mesh->Finish();
    return mesh;
}

MeshPtr Quad(const Vector2& size) {
    MeshPtr mesh = NewMesh("Quad");
    const Vector2 h = size * 0.5f;
    const Vector3 n(0, 0, 1);
    mesh->AddVertex(Vector3(-h.x, -h.y, 0), n, Vector2(0, 0));
    mesh->AddVertex(Vector3(h.x, -h.y, 0), n, Vector2(1, 0));
    mesh->AddVertex(Vector3(h.x, h.y, 0), n, Vector2(1, 1));
    mesh->AddVertex(Vector3(-h.x, h.y, 0), n, Vector2(0, 1));
    mesh->AddTriangle(0, 1, 2);
    mesh->AddTriangle(0, 2, 3);
    mesh->convex = true;
    mesh->Finish();
    return mesh;
}

MeshPtr Plane(const Vector2& size) {
    MeshPtr mesh = NewMesh("Plane");
    // The first edge lies at +z and v grows towards -z, which keeps the winding counter-clockwise
    // seen from above.
    const Vector2 h = size * 0.5f;
    const Vector3 n(0, 1, 0);
    mesh->AddVertex(Vector3(-h.x, 0, h.y), n, Vector2(0, 0));
    mesh->AddVertex(Vector3(h.x, 0, h.y), n, Vector2(1, 0));
    mesh->AddVertex(Vector3(h.x, 0, -h.y), n, Vector2(1, 1));
    mesh->AddVertex(Vector3(-h.x, 0, -h.y), n, Vector2(0, 1));
    mesh->AddTriangle(0, 1, 2);
    mesh->AddTriangle(0, 2, 3);
    mesh->convex = true;
    mesh->Finish();
    return mesh;
}

// The part must be a different mesh, since its index list would otherwise grow as fast as the loop
// reads it. Its convex flag and solidBox are not carried over.
void Append(Mesh& mesh, const Mesh& part, const glm::mat4& transform) {
    const glm::mat3 linear(transform);
    // The inverse transpose keeps normals perpendicular under uneven scaling: scaling x by 2 turns
    // the direction (1, 1, 0) into (0.5, 1, 0) before normalizing. The transform must be
    // invertible, so no axis may be scaled to zero.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    // A negative determinant means the transform mirrors the part, which reverses its winding;
    // swapping two corners below keeps the front faces outside.
    const bool mirrored = glm::determinant(linear) < 0.0f;
    // Taken before any vertex is added, this offset shifts the part's indices past the vertices
    // already in the mesh.
    const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
    mesh.vertices.reserve(mesh.vertices.size() + part.vertices.size());
    for (const Vertex& v : part.vertices) {
        const Vector3 n = normalMatrix * v.normal;
        const float len = glm::length(n);
        mesh.vertices.push_back(
            {Vector3(transform * glm::vec4(v.position, 1.0f)), len > 0.0f ? n / len : v.normal, v.uv});
    }
    mesh.indices.reserve(mesh.indices.size() + part.indices.size());
    for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
        const uint32_t a = base + part.indices[i], b = base + part.indices[i + 1],
                       c = base + part.indices[i + 2];
        if (mirrored)
            mesh.AddTriangle(a, c, b);
        else
            mesh.AddTriangle(a, b, c);
    }
}

}  // namespace Primitives
