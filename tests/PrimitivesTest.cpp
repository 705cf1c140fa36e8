// The generic mesh builders: sizes, and that every triangle faces outward (the renderer culls the
// clockwise side, so a flipped triangle would be a hole in the model).
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "scene/Primitives.h"

namespace {

// Segment counts are multiples of 4 so that the facets reach the extremes of the round shapes.
struct Case {
    std::string name;
    MeshPtr mesh;
    // Full extent on x, y and z, compared with the mesh's bounds to 1e-4. The torus of radius 1
    // with a tube of 0.25 is 2 * (1 + 0.25) = 2.5 across and 2 * 0.25 = 0.5 high.
    Vector3 size;
    // Turns on the centroid check in ExpectOutward. It must stay false for the torus, whose inner
    // side faces the centre, and for the flat quad and plane, where the offset from the centre
    // lies in the surface and the dot product is 0, not above it.
    bool convex;
};

std::vector<Case> Cases() {
    return {
        {"cube", Primitives::Cube(Vector3(1, 2, 3)), Vector3(1, 2, 3), true},
        {"rounded box", Primitives::RoundedBox(Vector3(2, 1, 1), 0.25f, 3), Vector3(2, 1, 1), true},
        {"rounded box, radius past half", Primitives::RoundedBox(Vector3(1, 1, 0.4f), 0.5f, 2),
         Vector3(1, 1, 0.4f), true},
        {"sphere", Primitives::Sphere(0.5f, 12, 6), Vector3(1, 1, 1), true},
        {"cylinder", Primitives::Cylinder(0.25f, 2.0f, 8), Vector3(0.5f, 2.0f, 0.5f), true},
        {"cone", Primitives::Frustum(0.5f, 0.0f, 1.0f, 8), Vector3(1.0f, 1.0f, 1.0f), true},
        {"upside-down cone", Primitives::Frustum(0.0f, 0.5f, 1.0f, 8), Vector3(1.0f, 1.0f, 1.0f), true},
        {"torus", Primitives::Torus(1.0f, 0.25f, 12, 8), Vector3(2.5f, 0.5f, 2.5f), false},
        {"quad", Primitives::Quad(Vector2(2, 1)), Vector3(2, 1, 0), false},
        {"plane", Primitives::Plane(Vector2(2, 1)), Vector3(2, 0, 1), false},
    };
}

// The cross product of two edges, left unnormalized: it points to the side from which a, b, c run
// counter-clockwise, and its length is twice the triangle's area. (0,0,0), (1,0,0), (0,1,0) give
// (0,0,1). The argument i is the position of the triangle's first index, not the triangle's
// number.
Vector3 FaceNormal(const Mesh& m, size_t i) {
    const Vector3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                  c = m.vertices[m.indices[i + 2]].position;
    return glm::cross(b - a, c - a);
}

// The checks run from the index list to the geometry, since each later one reads through what the
// earlier ones established. A failed ASSERT leaves only this function; the calling test goes on.
void ExpectOutward(const Mesh& m, bool convex, const std::string& name) {
    ASSERT_FALSE(m.indices.empty()) << name;
    // The triangle loop below reads i + 1 and i + 2, so a leftover index or two would take it past
    // the end.
    ASSERT_EQ(m.indices.size() % 3, 0u) << name;
    for (uint32_t index : m.indices) ASSERT_LT(index, m.vertices.size()) << name;
    for (const Vertex& v : m.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << name;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const Vector3 fn = FaceNormal(m, i);
        // A collapsed triangle has a zero normal; without this check it would fail the next one
        // and be reported as wrongly wound.
        ASSERT_GT(glm::length(fn), 1e-9f) << name << ": degenerate triangle " << i / 3;
        // Each corner's normal is tested alone, so one bad corner can't hide in an average of
        // three. Above 0 means less than 90 degrees from the face normal, which leaves room for
        // smooth shading.
        for (int k = 0; k < 3; ++k)
            ASSERT_GT(glm::dot(fn, m.vertices[m.indices[i + k]].normal), 0.0f)
                << name << ": triangle " << i / 3 << " winds against its normals";
        // A mesh with both its winding and its normals flipped would pass the check above. On a
        // convex shape the way from the centre to a triangle must also agree with its face normal.
        if (convex) {
            const Vector3 centroid =
                (m.vertices[m.indices[i]].position + m.vertices[m.indices[i + 1]].position +
                 m.vertices[m.indices[i + 2]].position) /
                3.0f;
            ASSERT_GT(glm::dot(fn, centroid - m.bounds.center), 0.0f)
                << name << ": triangle " << i / 3 << " faces in";
        }
    }
}

TEST(PrimitivesTest, EveryShapeHasItsSizeAndFacesOutward) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(c.mesh->bounds.size[axis], c.size[axis], 1e-4f);
        // The builders are expected to centre their shapes on the origin; a mesh of the right size
        // but shifted would pass the size check.
        EXPECT_NEAR(glm::length(c.mesh->bounds.center), 0.0f, 1e-4f);
        ExpectOutward(*c.mesh, c.convex, c.name);
    }
}

// Stitches are built of half spheres: what the camera sees must be the sphere's own front.
TEST(PrimitivesTest, AHalfSphereIsTheFrontOfItsSphereAtHalfTheTriangles) {
    for (int rings : {2, 3, 4, 8}) {
        SCOPED_TRACE("rings " + std::to_string(rings));
        const MeshPtr half = Primitives::HalfSphere(1.0f, 2, rings);
        // Four segments around the whole sphere against two around the half, so both have the same
        // facets on the front side.
        const MeshPtr whole = Primitives::Sphere(1.0f, 4, rings);
        ASSERT_EQ(half->indices.size() * 2, whole->indices.size());
        ExpectOutward(*half, false, "half sphere");
        // Measured from the sphere's centre, the origin, because the centre of the half sphere's
        // bounds lies in front of it. One corner is enough: the dot product with the face normal
        // is the same for every point of the triangle's plane.
        for (size_t i = 0; i < half->indices.size(); i += 3) {
            const Vector3 a = half->vertices[half->indices[i]].position;
            EXPECT_GT(glm::dot(FaceNormal(*half, i), a), 0.0f) << "triangle " << i / 3 << " faces in";
        }
        // The small tolerance lets vertices on the cut at z 0 be off by rounding.
        for (const Vertex& v : half->vertices) EXPECT_GE(v.position.z, -1e-5f);
        EXPECT_NEAR(half->bounds.size.x, whole->bounds.size.x, 1e-4f);
        EXPECT_NEAR(half->bounds.size.z, whole->bounds.size.z * 0.5f, 1e-4f);
        // Every triangle of the sphere's front half is one of the half sphere's.
        auto same = [](const Vector3& p, const Vector3& q) { return glm::length(p - q) < 1e-5f; };
        for (size_t i = 0; i < whole->indices.size(); i += 3) {
            const Vertex* t[3];
            // A triangle is in front only if all three corners are, again with the rounding
            // tolerance of the cut.
            bool front = true;
            for (int k = 0; k < 3; ++k) {
                t[k] = &whole->vertices[whole->indices[i + k]];
                front = front && t[k]->position.z >= -1e-5f;
            }
            if (!front) continue;
            bool found = false;
            for (size_t j = 0; j < half->indices.size() && !found; j += 3) {
                // Assumed to match until a corner differs. Corner k is compared with corner k
                // only, so the same triangle listed from another starting corner doesn't count as
                // found.
                found = true;
                for (int k = 0; k < 3; ++k) {
                    const Vertex& h = half->vertices[half->indices[j + k]];
                    found = found && same(h.position, t[k]->position) && same(h.normal, t[k]->normal);
                }
            }
            EXPECT_TRUE(found) << "front triangle " << i / 3 << " of the sphere is missing";
        }
    }
}

TEST(PrimitivesTest, RoundedBoxBendsItsEdgesOntoTheRadius) {
    const MeshPtr box = Primitives::RoundedBox(Vector3(2, 2, 2), 0.5f, 3);
    // Every vertex lies at the radius from the inner box [-0.5, 0.5]^3, along its normal.
    for (const Vertex& v : box->vertices) {
        // Clamping gives the nearest point of the inner box, whose half size is 1 - 0.5 = 0.5. The
        // vertex (1, 0.5, 0.5) goes to (0.5, 0.5, 0.5), a distance of 0.5.
        const Vector3 inner = glm::clamp(v.position, Vector3(-0.5f), Vector3(0.5f));
        EXPECT_NEAR(glm::length(v.position - inner), 0.5f, 1e-4f);
        EXPECT_NEAR(glm::dot(glm::normalize(v.position - inner), v.normal), 1.0f, 1e-4f);
    }
}

TEST(PrimitivesTest, AppendMovesPartsAndKeepsMirroredPartsFacingOutward) {
    Mesh needle;
    Primitives::Append(needle, *Primitives::Cylinder(0.1f, 1.0f, 6),
                       glm::translate(glm::mat4(1.0f), Vector3(0, 0.5f, 0)));
    Primitives::Append(needle, *Primitives::Frustum(0.1f, 0.0f, 0.3f, 6),
                       glm::translate(glm::mat4(1.0f), Vector3(0, 1.15f, 0)));
    needle.Finish();
    // The cylinder, 1 high and raised by 0.5, spans 0 to 1. The cone, 0.3 high and raised by 1.15,
    // spans 1 to 1.3 and so stands exactly on top.
    EXPECT_NEAR(needle.bounds.min().y, 0.0f, 1e-5f);
    EXPECT_NEAR(needle.bounds.max().y, 1.3f, 1e-5f);
    ExpectOutward(needle, false, "needle");

    // A scale of -1 on one axis reverses the winding of every triangle, so Append has to turn the
    // index order back. The 2 on y makes the scale uneven as well, which tests that the normals
    // come out at unit length.
    Mesh mirrored;
    Primitives::Append(mirrored, *Primitives::Sphere(1.0f, 8, 5),
                       glm::scale(glm::mat4(1.0f), Vector3(-1, 2, 1)));
    mirrored.Finish();
    EXPECT_NEAR(mirrored.bounds.size.y, 4.0f, 1e-4f);
    ExpectOutward(mirrored, true, "mirrored sphere");
}

}  // namespace
