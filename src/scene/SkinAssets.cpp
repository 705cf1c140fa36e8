/*
 * Makes the looks a player can choose, needles, stitches and backgrounds, and the pictures the
 * shop shows for them, all from code and number tables. Meshes are put together upright from
 * primitives, then measured and laid into the board's frame straight away. Pictures are computed
 * pixel by pixel inside deferred textures, so whatever such a drawing captures must still be valid
 * when it finally runs. BuildSkins fills the meshes, materials and backgrounds, and AddShopArt
 * adds the icons, frames and badges. The lists of one kind share an order, so an index names the
 * same skin in each.
 */
#include "scene/SkinAssets.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "scene/BoardScene.h"
#include "scene/Primitives.h"

namespace {

// Each glm call multiplies on the right, so the steps act on a point in reverse: scale, then roll
// about z, then move. The scale therefore works along the part's own axes before it is tilted.
glm::mat4 Place(Vector3 at, float rollDegrees, Vector3 scale) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), at);
    m = glm::rotate(m, glm::radians(rollDegrees), Vector3(0.0f, 0.0f, 1.0f));
    return glm::scale(m, scale);
}

MeshPtr NewMesh(const std::string& name) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    return mesh;
}

// Stitches ----------------------------------------------------------------------------------------

// A unit sphere squashed into a leg of the V: long along y, tilted by roll degrees.
void AddLeg(Mesh& mesh, const Mesh& unit, Vector3 at, float roll, Vector3 radii) {
    Primitives::Append(mesh, unit, Place(at, roll, radii));
}

// A stitch drawn upright (x across, y along with the point at -y, z thickness) laid into the
// board's frame: along becomes +z, thickness y; across and along fit the board's stitch size, the
// thickness keeps the variant's proportion.
MeshPtr LayFlat(const Mesh& upright) {
    const Vector3 size = upright.bounds.size;
    const Vector3 target = BoardLayout::kStitchSize;
    const float sx = target.x / size.x, sz = target.z / size.y;
    // The last factor acts first: the mesh is centred, turned a quarter about x, then scaled. The
    // turn sends y to +z and z to -y, so the scale's middle value is the one for thickness; with
    // no target of its own, it takes the mean of the other two.
    glm::mat4 m = glm::scale(glm::mat4(1.0f), Vector3(sx, 0.5f * (sx + sz), sz));
    m = glm::rotate(m, glm::radians(90.0f), Vector3(1.0f, 0.0f, 0.0f));
    m = glm::translate(m, -upright.bounds.center);
    MeshPtr flat = NewMesh(upright.name);
    Primitives::Append(*flat, upright, m);
    flat->Finish();
    return flat;
}

// Assembles a variant upright and lets LayFlat bring it to board size, so only the proportions of
// the numbers below matter. variant must be 0 to 5 because it indexes names before the switch is
// reached; StitchMesh clamps it and BuildSkins counts within the range.
MeshPtr BuildStitch(int variant) {
    static const char* const names[] = {"StitchClassic", "StitchChunky", "StitchThin",
                                        "StitchBobble",  "StitchCable",  "StitchSeed"};
    MeshPtr mesh = NewMesh(names[variant]);
    // Few triangles: the software renderer pays for each of the item's stitches. Stitches lie on
    // the board and are only seen from above, so each part is the half of a sphere facing the
    // camera: two steps across it and four along keep the outline seen from the front, with 12
    // triangles a leg; the small parts (short legs, beads) have fewer rings.
    MeshPtr leg = Primitives::HalfSphere(1.0f, 2, 4);
    MeshPtr shortLeg = Primitives::HalfSphere(1.0f, 2, 3);
    MeshPtr bead = Primitives::HalfSphere(1.0f, 2, 2);
    MeshPtr round = Primitives::HalfSphere(1.0f, 2, 4);
    switch (variant) {
        case 0:  // two plump legs meeting at the bottom
            // A positive roll turns counter-clockwise and brings this leg's lower end inwards:
            // 0.135 * sin(28 degrees) is about 0.063, which takes that end from x = -0.07 to about
            // -0.007. The right leg mirrors it, so the two meet near x = 0.
            AddLeg(*mesh, *leg, {-0.07f, 0.0f, 0.0f}, 28.0f, {0.075f, 0.135f, 0.05f});
            AddLeg(*mesh, *leg, {0.07f, 0.0f, 0.0f}, -28.0f, {0.075f, 0.135f, 0.05f});
            break;
        case 1:  // chunky: fat, rounder legs
            AddLeg(*mesh, *leg, {-0.068f, 0.0f, 0.0f}, 24.0f, {0.09f, 0.13f, 0.08f});
            AddLeg(*mesh, *leg, {0.068f, 0.0f, 0.0f}, -24.0f, {0.09f, 0.13f, 0.08f});
            break;
        case 2:  // thin: slim, steep legs
            AddLeg(*mesh, *leg, {-0.075f, 0.0f, 0.0f}, 32.0f, {0.04f, 0.14f, 0.035f});
            AddLeg(*mesh, *leg, {0.075f, 0.0f, 0.0f}, -32.0f, {0.04f, 0.14f, 0.035f});
            break;
        case 3:  // bobble: a round knot over two short legs
            Primitives::Append(*mesh, *round, Place({0.0f, 0.02f, 0.02f}, 0.0f, {0.12f, 0.11f, 0.08f}));
            AddLeg(*mesh, *shortLeg, {-0.09f, -0.06f, 0.0f}, 35.0f, {0.05f, 0.07f, 0.04f});
            AddLeg(*mesh, *shortLeg, {0.09f, -0.06f, 0.0f}, -35.0f, {0.05f, 0.07f, 0.04f});
            break;
        case 4:  // cable: each leg a twist of three beads
            // t is -0.085, 0 and 0.085, so the beads stand about 0.03, 0.07 and 0.11 from the
            // middle and the leg leans outwards going up. The tilt switches between 58 and -2
            // degrees from bead to bead, mirrored by side, which gives the twist.
            for (int side = -1; side <= 1; side += 2) {
                for (int k = 0; k < 3; ++k) {
                    float t = (k - 1) * 0.085f;
                    Vector3 at{side * (0.07f + t * 0.47f), t, 0.0f};
                    AddLeg(*mesh, *bead, at, -side * (28.0f + (k % 2 ? -30.0f : 30.0f)),
                           {0.06f, 0.055f, 0.05f});
                }
            }
            break;
        default:  // seed: a wide purl bump over a small V
            Primitives::Append(*mesh, *round, Place({0.0f, 0.07f, 0.01f}, 0.0f, {0.15f, 0.06f, 0.06f}));
            AddLeg(*mesh, *shortLeg, {-0.05f, -0.05f, 0.0f}, 30.0f, {0.05f, 0.08f, 0.04f});
            AddLeg(*mesh, *shortLeg, {0.05f, -0.05f, 0.0f}, -30.0f, {0.05f, 0.08f, 0.04f});
            break;
    }
    mesh->Finish();
    return LayFlat(*mesh);
}

// Needles -----------------------------------------------------------------------------------------

struct NeedleLook {
    const char* name;
    Color color;
    // In build units, before kNeedleScale: 0.040 ends up as 0.0116.
    float shaftRadius;
    // Read by both BuildNeedle and NeedleIcon, so a new kind needs a shape in each. The icon has
    // no case for 3 and draws the plain ball.
    int knob;  // 0 ball, 1 rounded cube, 2 disc, 3 bamboo rings + ball, 4 gem, 5 ring
    float emission;
};

// The position in this table is the needle's skin index, since BuildSkins and AddShopArt both walk
// it in order. Moving an entry changes which needle an index means.
const NeedleLook kNeedles[] = {
    {"Maple", Color32(205, 160, 110), 0.040f, 0, 0.0f},
    {"Candy", Color32(250, 170, 200), 0.045f, 1, 0.0f},
    {"Silver", Color32(205, 210, 225), 0.032f, 2, 0.08f},
    {"Bamboo", Color32(160, 215, 170), 0.042f, 3, 0.0f},
    {"Lilac Gem", Color32(190, 165, 235), 0.040f, 4, 0.05f},
    {"Gold", Color32(245, 205, 95), 0.048f, 5, 0.12f},
};

// Built 2.0 long; the board's needle is about 0.58.
constexpr float kNeedleScale = 0.29f;

MeshPtr BuildNeedle(const NeedleLook& look) {
    MeshPtr mesh = NewMesh(std::string("Needle") + look.name);
    const float r = look.shaftRadius;
    const float shaft = 1.6f;
    const float tip = 0.28f;
    // The shaft runs from y = -0.86 to 0.74; the point to 1.0; the knob sits around -0.9.
    const float shaftCentre = -0.86f + shaft * 0.5f;
    Primitives::Append(*mesh, *Primitives::Cylinder(r, shaft, 8, false),
                       Place({0, shaftCentre, 0}, 0, Vector3(1)));
    // Centred half its length above the shaft's end, the cone spans y = 0.74 to 1.02. It starts
    // with the shaft's radius, so the two join without a step.
    Primitives::Append(*mesh, *Primitives::Frustum(r, 0.004f, tip, 8, false),
                       Place({0, 0.74f + tip * 0.5f, 0}, 0, Vector3(1)));
    const Vector3 knobAt{0.0f, -0.9f, 0.0f};
    switch (look.knob) {
        case 0:
            Primitives::Append(*mesh, *Primitives::Sphere(0.1f, 8, 6), Place(knobAt, 0, Vector3(1)));
            break;
        case 1:
            Primitives::Append(*mesh, *Primitives::RoundedBox(Vector3(0.18f), 0.05f, 1),
                               Place(knobAt, 0, Vector3(1)));
            break;
        case 2:
            Primitives::Append(*mesh, *Primitives::Cylinder(0.13f, 0.05f, 10, true),
                               Place(knobAt, 0, Vector3(1)));
            break;
        case 3:
            for (int i = 0; i < 4; ++i)
                Primitives::Append(*mesh, *Primitives::Cylinder(r * 1.35f, 0.03f, 8, false),
                                   Place({0, -0.55f + i * 0.38f, 0}, 0, Vector3(1)));
            Primitives::Append(*mesh, *Primitives::Sphere(0.085f, 8, 5), Place(knobAt, 0, Vector3(1)));
            break;
        case 4:  // an octahedron-like gem
            Primitives::Append(*mesh, *Primitives::Sphere(0.12f, 4, 2),
                               Place(knobAt, 45.0f, {1.0f, 1.3f, 1.0f}));
            break;
        default: {
            // Place only turns about z, so the ring makes its own matrix for a quarter turn about
            // x. Its centre sits at y = -0.94, a little below the other knobs'.
            glm::mat4 m = glm::translate(glm::mat4(1.0f), knobAt + Vector3(0, -0.04f, 0));
            m = glm::rotate(m, glm::radians(90.0f), Vector3(1, 0, 0));
            Primitives::Append(*mesh, *Primitives::Torus(0.09f, 0.03f, 10, 5), m);
            break;
        }
    }
    mesh->Finish();
    // Point at the origin, shaft along +y, as long as the board's needle.
    glm::mat4 m = glm::scale(glm::mat4(1.0f), Vector3(kNeedleScale));
    // The half turn on the next line acts first and sends the point from y = 1.02 to -1.02; this
    // lift by the top of the bounds then brings it to 0, and the scale comes last. A ball knob's
    // end at -1.0 goes to 2.02 and then to about 0.586.
    m = glm::translate(m, Vector3(0.0f, mesh->bounds.max().y, 0.0f));
    m = glm::rotate(m, glm::radians(180.0f), Vector3(0.0f, 0.0f, 1.0f));
    MeshPtr placed = NewMesh(mesh->name);
    Primitives::Append(*placed, *mesh, m);
    placed->Finish();
    return placed;
}

// 2D drawing for icons, frames and backgrounds ------------------------------------------------------

Color Over(Color dst, Color src, float coverage) {
    // Colours are not premultiplied by alpha, so the sum below is divided by the resulting alpha:
    // white at half coverage over clear gives alpha 0.5 and still pure white. The clamp lets
    // callers pass a raw distance as coverage.
    float a = src.a * std::clamp(coverage, 0.0f, 1.0f);
    float outA = a + dst.a * (1.0f - a);
    if (outA <= 0.0f) return Color(0.0f);
    Vector3 rgb = (Vector3(src) * a + Vector3(dst) * dst.a * (1.0f - a)) / outA;
    return Color(rgb, outA);
}

// Paints colour where the signed distance (in pixels, negative inside) is below 0, antialiased.
void Paint(Texture& t, const std::function<float(float, float)>& distance, Color color) {
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            float d = distance(x + 0.5f, y + 0.5f);
            // Only saves work: the coverage 0.5 - d is one half on the edge and already 0 at d =
            // 0.5, so the pixels skipped here would not change.
            if (d > 1.0f) continue;
            t.SetPixel(x, y, Over(t.GetPixel(x, y), color, 0.5f - d));
        }
}

// h is how far from a to b the nearest point lies; clamping it to 0..1 rounds the ends. a and b
// must differ, or the division is 0 by 0.
float Capsule(float px, float py, Vector2 a, Vector2 b, float radius) {
    Vector2 p{px, py}, ab = b - a;
    float h = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - a - ab * h) - radius;
}

// Turns the point into the ellipse's axes, where k is 1 on the outline. The distance is exact
// along the short axis but too small along the long one: with radii 7 and 15, a point 1.5 px
// beyond the long end gives 0.7, so the edge is softer there. In pictures whose rows run down, a
// positive angle turns clockwise.
float Ellipse(float px, float py, Vector2 c, Vector2 r, float angleDegrees) {
    float s = std::sin(glm::radians(angleDegrees)), co = std::cos(glm::radians(angleDegrees));
    Vector2 d{px - c.x, py - c.y};
    Vector2 q{d.x * co + d.y * s, -d.x * s + d.y * co};
    float k = glm::length(q / r);
    return (k - 1.0f) * std::min(r.x, r.y);
}

// Measures to a box shrunk by radius and then takes radius off again, which rounds the corners.
// radius should not exceed half the shorter side.
float RoundedRect(float px, float py, Vector2 min, Vector2 max, float radius) {
    Vector2 c = (min + max) * 0.5f, h = (max - min) * 0.5f - Vector2(radius);
    Vector2 q = glm::abs(Vector2(px, py) - c) - h;
    return glm::length(glm::max(q, Vector2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

TexturePtr NewTexture(const std::string& name, int size, Color fill = Color(0.0f)) {
    return std::make_shared<Texture>(name, size, size, fill);
}

Color Darker(Color c, float f) {
    return Color(Vector3(c) * f, c.a);
}

// For side = -1 the needle runs from a knob at (18, 82) to a point at (74, 12), and side = 1
// mirrors it. The second is painted over the first, and its outline keeps them apart where they
// cross.
TexturePtr NeedleIcon(const NeedleLook& look) {
    TexturePtr t = NewTexture(std::string("Icon") + look.name, 96);
    const Color outline = Darker(look.color, 0.6f);
    for (int side = -1; side <= 1; side += 2) {
        // Two crossed needles, points at the top.
        Vector2 knob{48.0f + side * 30.0f, 82.0f}, point{48.0f - side * 26.0f, 12.0f};
        Paint(
            *t, [&](float x, float y) { return Capsule(x, y, knob, point, 5.5f); }, outline);
        Paint(
            *t, [&](float x, float y) { return Capsule(x, y, knob, point, 3.5f); }, look.color);
        // grow swells the shape, so the same code draws the outline, 2 px larger, and then the
        // fill. In the ring it widens the band on both sides, giving the hole a rim too. For the
        // diamond, 0.7071 turns the summed offsets into the distance from its slanted edge.
        auto knobShape = [&](float x, float y, float grow) {
            switch (look.knob) {
                case 1:
                    return RoundedRect(x, y, knob - Vector2(9 + grow), knob + Vector2(9 + grow), 3);
                case 2:
                    return Ellipse(x, y, knob, {13 + grow, 5 + grow}, side * -20.0f);
                case 4:
                    return (std::abs(x - knob.x) + std::abs(y - knob.y)) * 0.7071f - (8 + grow);
                case 5:
                    return std::abs(glm::length(Vector2(x, y) - knob) - 8) - (3 + grow);
                default:
                    return glm::length(Vector2(x, y) - knob) - (9 + grow);
            }
        };
        Paint(
            *t, [&](float x, float y) { return knobShape(x, y, 2.0f); }, outline);
        Paint(
            *t, [&](float x, float y) { return knobShape(x, y, 0.0f); }, look.color);
    }
    return t;
}

// The variant numbers mean the same as in BuildStitch, with 0 falling to the default. A change to
// one stitch's shape needs a matching change in the other function.
TexturePtr StitchIcon(int variant) {
    TexturePtr t = NewTexture("IconStitch" + std::to_string(variant), 96);
    const Color yarn = Color32(240, 140, 150), edge = Color32(170, 80, 95);
    // Two columns of two stitches.
    for (int col = 0; col < 2; ++col)
        for (int row = 0; row < 2; ++row) {
            Vector2 c{30.0f + col * 36.0f, 30.0f + row * 36.0f};
            // Each leg brings its own 1.5 px edge, so a later leg is set off from the one it
            // overlaps. The order of the calls below is thus the stacking order.
            auto leg = [&](Vector2 at, Vector2 r, float angle) {
                Paint(
                    *t, [&](float x, float y) { return Ellipse(x, y, at, r + Vector2(1.5f), angle); }, edge);
                Paint(
                    *t, [&](float x, float y) { return Ellipse(x, y, at, r, angle); }, yarn);
            };
            switch (variant) {
                case 1:
                    leg(c + Vector2(-8, 0), {9, 15}, -24);
                    leg(c + Vector2(8, 0), {9, 15}, 24);
                    break;
                case 2:
                    leg(c + Vector2(-8, 0), {4, 15}, -32);
                    leg(c + Vector2(8, 0), {4, 15}, 32);
                    break;
                case 3:
                    leg(c + Vector2(-10, 7), {5, 8}, -35);
                    leg(c + Vector2(10, 7), {5, 8}, 35);
                    leg(c, {12, 11}, 0);
                    break;
                case 4:
                    for (int k = 0; k < 3; ++k)
                        for (int side = -1; side <= 1; side += 2)
                            leg(c + Vector2(side * (8 - (k - 1) * 4.0f), (k - 1) * 9.0f), {6, 5},
                                side * 40.0f);
                    break;
                case 5:
                    leg(c + Vector2(-6, 6), {5, 9}, -30);
                    leg(c + Vector2(6, 6), {5, 9}, 30);
                    leg(c + Vector2(0, -8), {15, 6}, 0);
                    break;
                default:
                    // The left leg's angle is negative, unlike the mesh's roll, because y runs
                    // down here; the lower ends still meet in the middle.
                    leg(c + Vector2(-8, 0), {7, 15}, -28);
                    leg(c + Vector2(8, 0), {7, 15}, 28);
                    break;
            }
        }
    return t;
}

// Backgrounds: 128 x 128 tiles, one over the whole table top.
constexpr int kTile = 128;

// Drawn when first shown: the table shows one background, the shop the others.
TexturePtr Tile(const std::string& name, const std::function<Color(int, int)>& pixel) {
    auto flags = [](Texture& t) {
        t.repeat = true;
        // One tile covers the whole table top, so both camera views show every texel over several
        // screen pixels, even at the far edge: no mipmaps (the table fills the screen).
        t.mipmaps = false;
    };
    // Everything is captured by value, because the drawing runs after this call has returned and
    // its arguments may be gone.
    TexturePtr t = Texture::Deferred(name, kTile, kTile, [name, pixel, flags] {
        TexturePtr drawn = std::make_shared<Texture>(name, kTile, kTile);
        flags(*drawn);
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x) drawn->SetPixel(x, y, pixel(x, y));
        return drawn;
    });
    // The flags go on the handle as well as on the drawn texture, so that the two agree.
    flags(*t);
    return t;
}

// Repeatable noise from 0 to 1, both included: a position gives the same value on every draw. The
// arithmetic is unsigned, so overflow wraps in a defined way.
float Hash(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

Color Mix(Color a, Color b, float t) {
    return a + (b - a) * t;
}

// Squares of 16 px get the full tint where two bands cross, half where one runs and none
// elsewhere: x = 20, y = 5 lies in a row band only and gets 0.5. The pattern's 32 px period
// divides the tile, so it continues across the edges.
TexturePtr Gingham(const std::string& name, Color tint) {
    const Color white(1.0f, 0.99f, 0.97f, 1.0f);
    return Tile(name, [=](int x, int y) {
        bool bx = (x / 16) % 2 == 0, by = (y / 16) % 2 == 0;
        float k = (bx && by) ? 1.0f : (bx || by) ? 0.5f : 0.0f;
        return Mix(white, tint, k);
    });
}

// The order of the add calls is the background's skin index. Each call appends a name and a
// texture together, so the two lists match as long as names comes in empty.
std::vector<TexturePtr> BuildBackgrounds(std::vector<std::string>& names) {
    std::vector<TexturePtr> out;
    auto add = [&](const char* name, TexturePtr t) {
        names.push_back(name);
        out.push_back(std::move(t));
    };
    add("Linen", Tile("BgLinen", [](int x, int y) {
            float weave = ((x % 4 < 2) != (y % 4 < 2)) ? 0.03f : 0.0f;
            float n = Hash(x, y) * 0.04f;
            return Color(0.97f - weave - n, 0.94f - weave - n, 0.89f - weave - n, 1.0f);
        }));
    add("Pink Gingham", Gingham("BgGinghamPink", Color32(244, 170, 190)));
    add("Blue Gingham", Gingham("BgGinghamBlue", Color32(160, 195, 240)));
    add("Maple Wood", Tile("BgWood", [](int x, int y) {
            int plank = y / 32;
            float grain =
                0.5f + 0.5f * std::sin((x + plank * 37) * 0.09f + std::sin(y * 0.35f + plank) * 2.0f);
            Color light = Color32(232, 196, 150), dark = Color32(206, 162, 112);
            // The mix stays within 0 and 0.75. Dividing x by 3 holds the noise for three pixels
            // along the plank, which makes short streaks.
            Color c = Mix(light, dark, grain * 0.6f + Hash(x / 3, y) * 0.15f);
            // Dark lines mark the first row of each 32 px plank and one joint in it. The shift by
            // 53 moves the joint from plank to plank: x = 0, 75, 22 and 97.
            if (y % 32 == 0 || (x + plank * 53) % kTile == 0) c = Darker(c, 0.78f);
            return c;
        }));
    add("Mint Dots", Tile("BgDots", [](int x, int y) {
            const Color base = Color32(214, 244, 228), dot = Color(1.0f);
            // The search takes in neighbouring cells because a dot on a cell's corner can belong
            // to another one: pixel (2, 2) is nearest to the dot at (0, 0), which comes from cell
            // (-1, -1). This also completes the dots on the tile's edges.
            float best = 1e9f;
            for (int oy = -1; oy <= 1; ++oy)
                for (int ox = -1; ox <= 1; ++ox) {
                    // Two dots per 32 px cell, offset rows.
                    float cx = std::floor(x / 32.0f + ox) * 32 + 16,
                          cy = std::floor(y / 32.0f + oy) * 32 + 16;
                    best = std::min(best, glm::length(Vector2(x + 0.5f - cx, y + 0.5f - cy)));
                    best = std::min(best, glm::length(Vector2(x + 0.5f - cx - 16, y + 0.5f - cy - 16)));
                }
            return Mix(base, dot, std::clamp(6.5f - best, 0.0f, 1.0f));
        }));
    add("Lemon Stripes", Tile("BgStripes", [](int x, int y) {
            int band = ((x + y) / 16) % 2;
            return band ? Color32(255, 240, 180) : Color32(255, 251, 235);
        }));
    add("Lilac Check", Tile("BgCheck", [](int x, int y) {
            return ((x / 32) + (y / 32)) % 2 ? Color32(214, 198, 240) : Color32(244, 238, 252);
        }));
    add("Picnic Plaid", Tile("BgPlaid", [](int x, int y) {
            Color c = Color32(250, 236, 226);
            auto band = [](int v, int period, int width) { return v % period < width; };
            // The two wide bands are mixed in one after the other, so their crossings are deeper:
            // 0.55 * 0.55, about 0.30, of the ground is left there.
            if (band(x, 64, 20)) c = Mix(c, Color32(226, 120, 120), 0.45f);
            if (band(y, 64, 20)) c = Mix(c, Color32(226, 120, 120), 0.45f);
            // The shift by 40 puts the thin lines at 24 to 27 and 88 to 91, between the wide
            // bands. A single test for both directions mixes their crossings once.
            if (band(x + 40, 64, 4) || band(y + 40, 64, 4)) c = Mix(c, Color32(120, 170, 140), 0.5f);
            return c;
        }));
    add("Sweet Hearts", Tile("BgHearts", [](int x, int y) {
            const Color base = Color32(255, 232, 238), heart = Color32(246, 150, 175);
            // A heart per 32 px cell: (u^2 + v^2 - 1)^3 - u^2 v^3 <= 0, y up.
            float u = ((x % 32) + 0.5f - 16.0f) / 9.0f, v = (16.0f - ((y % 32) + 0.5f)) / 9.0f + 0.2f;
            // With the whole exponent 3, pow accepts a negative base and keeps its sign, which the
            // test relies on. Near the middle of a cell the base is about -0.93 and its cube about
            // -0.81, so the pixel takes the heart colour.
            float f = std::pow(u * u + v * v - 1.0f, 3.0f) - u * u * v * v * v;
            return f <= 0.0f ? heart : base;
        }));
    return out;
}

// The border is a whole rounded square with the fill painted over its middle. A width of 5 leaves
// the fill from 7 to 89 with a corner radius of 15, smaller than the outer 18 so that the corners
// follow each other.
TexturePtr Frame(const std::string& name, Color fill, Color border, float borderWidth) {
    TexturePtr t = NewTexture(name, 96);
    Paint(
        *t,
        [](float x, float y) {
            return RoundedRect(x, y, {2, 2}, {94, 94}, 18);
        },
        border);
    Paint(
        *t,
        [&](float x, float y) {
            return RoundedRect(x, y, Vector2(2 + borderWidth), Vector2(94 - borderWidth),
                               18 - borderWidth * 0.6f);
        },
        fill);
    return t;
}

// A badge: a white disc with a rim, and a padlock or a tick on it. Texture rows run down the picture.
// One pass over the pixels, the shapes' distances inline.
TexturePtr Badge(const std::string& name, Color rim, bool padlock) {
    TexturePtr t = NewTexture(name, 96);
    const Color white(1.0f);
    const Color ink = padlock ? Color32(120, 108, 146) : Color32(60, 160, 110);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float disc = glm::length(Vector2(px - 48, py - 48));
            // Half coverage falls at a radius of 44 here and at 37 for the white disc laid on top,
            // which leaves a rim 7 px wide.
            Color c = Over(Color(0.0f), rim, 44.5f - disc);
            c = Over(c, white, 37.5f - disc);
            // The absolute value turns the ellipse into a band for the shackle, whose lower part
            // merges into the body starting at y = 44. The tick is two strokes that share the
            // point (43, 63).
            const float mark = padlock ? std::min(std::abs(Ellipse(px, py, {48, 40}, {11, 12}, 0)) - 3.5f,
                                                  RoundedRect(px, py, {31, 44}, {65, 70}, 5))
                                       : std::min(Capsule(px, py, {30, 50}, {43, 63}, 6.0f),
                                                  Capsule(px, py, {43, 63}, {67, 35}, 6.0f));
            c = Over(c, ink, 0.5f - mark);
            if (padlock) c = Over(c, white, 4.5f - glm::length(Vector2(px - 48, py - 55)));
            t->SetPixel(x, y, c);
        }
    return t;
}

TexturePtr LaterBadge(const std::string& name, Color rim, bool padlock) {
    return Texture::Deferred(name, 96, 96, [name, rim, padlock] { return Badge(name, rim, padlock); });
}

}  // namespace

namespace SkinAssets {

// Has to match the names and cases in BuildStitch, the cases in StitchIcon and stitchNames in
// BuildSkins; a further variant touches all of them.
int StitchVariantCount() {
    return 6;
}

// A number out of range gives the nearest variant: -1 becomes 0 and 9 becomes 5. Each call builds
// a new mesh.
MeshPtr StitchMesh(int variant) {
    return BuildStitch(std::clamp(variant, 0, StitchVariantCount() - 1));
}

SkinSet BuildSkins() {
    SkinSet set;
    for (const NeedleLook& look : kNeedles) {
        set.needleNames.push_back(look.name);
        set.needleMeshes.push_back(BuildNeedle(look));
        MaterialPtr m = MakeMaterial(std::string("Needle") + look.name, look.color);
        m->softness = 0.3f;
        m->emission = look.emission;
        set.needleMaterials.push_back(m);
    }
    static const char* const stitchNames[] = {"Classic", "Chunky", "Thin", "Bobble", "Cable", "Seed"};
    for (int v = 0; v < StitchVariantCount(); ++v) {
        set.stitchNames.push_back(stitchNames[v]);
        set.stitchMeshes.push_back(BuildStitch(v));
        MaterialPtr m = MakeMaterial(std::string("Stitch") + stitchNames[v], Color(1.0f));
        m->softness = 0.8f;
        set.stitchMaterials.push_back(m);
    }
    set.backgrounds = BuildBackgrounds(set.backgroundNames);
    return set;
}

void AddShopArt(SkinSet& set) {
    // All of it 96 x 96 and drawn when the shop first shows it.
    auto later = [](std::string name, std::function<TexturePtr()> draw) {
        return Texture::Deferred(std::move(name), 96, 96, std::move(draw));
    };
    // Cleared first, so a second call on the same set replaces the icons instead of doubling the
    // list.
    set.needleIcons.clear();
    // look refers to an entry of kNeedles, which lives as long as the program, so the deferred
    // drawing may hold a reference. The stitch number below is copied instead, because its loop
    // variable is gone by then.
    for (const NeedleLook& look : kNeedles)
        set.needleIcons.push_back(
            later(std::string("Icon") + look.name, [&look] { return NeedleIcon(look); }));
    set.stitchIcons.clear();
    for (int v = 0; v < StitchVariantCount(); ++v)
        set.stitchIcons.push_back(later("IconStitch" + std::to_string(v), [v] { return StitchIcon(v); }));
    set.lockedFrame = later("FrameLocked", [] {
        return Frame("FrameLocked", Color32(226, 222, 236), Color32(196, 190, 214), 5);
    });
    set.unlockedFrame = later("FrameUnlocked", [] {
        return Frame("FrameUnlocked", Color32(255, 249, 240), Color32(240, 214, 196), 5);
    });
    set.selectedFrame = later("FrameSelected", [] {
        return Frame("FrameSelected", Color32(222, 247, 232), Color32(110, 200, 150), 9);
    });
    set.lockBadge = LaterBadge("BadgeLocked", Color32(196, 190, 214), true);
    set.selectedBadge = LaterBadge("BadgeSelected", Color32(110, 200, 150), false);
}

SkinSet Build() {
    SkinSet set = BuildSkins();
    AddShopArt(set);
    return set;
}

}  // namespace SkinAssets
