#pragma once
// Generic mesh builders for the scene's assets: boxes (sharp or rounded), spheres, cylinders and
// cones, tori, quads and planes. Every mesh is centred on the origin (a half sphere on its sphere's
// centre), finished (bounds set), and its
// triangles wind counter-clockwise seen from outside, which the renderer treats as the front face.
// Keep meshes low-poly: the software renderer pays for every triangle of the 500 stitches.
#include <glm/mat4x4.hpp>

#include "engine/Math.h"
#include "engine/Mesh.h"

namespace Primitives {

/// A box of the given size, 24 vertices with one uv square per face.
MeshPtr Cube(const Vector3& size = Vector3(1.0f));
/// A box whose edges and corners are rounded with radius (clamped to half the smallest side),
/// each rounding made of cornerSegments steps.
MeshPtr RoundedBox(const Vector3& size, float radius, int cornerSegments = 2);
/// A sphere around the y axis: segments around, rings from pole to pole.
MeshPtr Sphere(float radius, int segments = 12, int rings = 8);
/// The half of that sphere facing +z (segments across the half), open at the back: for shapes only
/// ever seen from the front, at half the triangles. HalfSphere(r, n / 2, k) shows the front of
/// Sphere(r, n, k) exactly.
MeshPtr HalfSphere(float radius, int segments = 6, int rings = 8);
/// A cylinder along y from -height/2 to height/2, closed by caps unless caps is false.
MeshPtr Cylinder(float radius, float height, int segments = 12, bool caps = true);
/// A truncated cone along y: bottomRadius at -height/2, topRadius at +height/2 (0 gives a cone).
MeshPtr Frustum(float bottomRadius, float topRadius, float height, int segments = 12, bool caps = true);
/// A ring lying in the xz plane around the y axis.
MeshPtr Torus(float majorRadius, float minorRadius, int majorSegments = 16, int minorSegments = 8);
/// A rectangle in the xy plane facing +z, uv (0,0) at the bottom-left.
MeshPtr Quad(const Vector2& size = Vector2(1.0f));
/// A rectangle in the xz plane facing +y, uv (0,0) at the -x, +z corner.
MeshPtr Plane(const Vector2& size = Vector2(1.0f));

/// Appends part to mesh, moved by transform (normals follow), so that one object can be built from
/// several primitives and drawn at once. Call mesh.Finish() afterwards.
void Append(Mesh& mesh, const Mesh& part, const glm::mat4& transform = glm::mat4(1.0f));

}  // namespace Primitives
