/*
 * Builds the symbol outlines, tests points against them, and picks a symbol and an ink for each
 * yarn. The outlines are computed once, on first use, and kept in a table that Outline and
 * Contains share. Assign works on palette indices alone and Ink on colour alone, so neither
 * depends on the shapes.
 */
#include "content/ColorSymbols.h"

#include <cassert>
#include <cmath>

namespace ColorSymbols {

namespace {

constexpr float kTau = 6.2831853f;

std::vector<Vector2> Ring(int points, float radius, float startDeg) {
    std::vector<Vector2> out;
    for (int i = 0; i < points; ++i) {
        const float a = startDeg / 360.0f * kTau + kTau * static_cast<float>(i) / static_cast<float>(points);
        out.emplace_back(radius * std::cos(a), radius * std::sin(a));
    }
    return out;
}

std::vector<Vector2> StarOutline() {
    std::vector<Vector2> out;
    // Even points are the tips and odd ones the notches. The quarter-turn start puts tip 0
    // straight up, at y = 0.98 - 0.04 = 0.94.
    for (int i = 0; i < 10; ++i) {
        const float r = i % 2 == 0 ? 0.98f : 0.42f;
        const float a = kTau / 4.0f + kTau * static_cast<float>(i) / 10.0f;
        out.emplace_back(r * std::cos(a), r * std::sin(a) - 0.04f);
    }
    return out;
}

// The straight-edged shapes as one table of corners: triangle, square, diamond, then the cross.
constexpr float kCorners[][2] = {
    {-0.95f, -0.72f}, {0.95f, -0.72f}, {0.0f, 0.92f},                                    // triangle
    {-0.74f, -0.74f}, {0.74f, -0.74f}, {0.74f, 0.74f}, {-0.74f, 0.74f},                  // square
    {0.0f, -0.98f},   {0.78f, 0.0f},   {0.0f, 0.98f},  {-0.78f, 0.0f},                   // diamond
    {0.3f, -0.9f},    {0.3f, -0.3f},   {0.9f, -0.3f},  {0.9f, 0.3f},    {0.3f, 0.3f},    // cross
    {0.3f, 0.9f},     {-0.3f, 0.9f},   {-0.3f, 0.3f},  {-0.9f, 0.3f},   {-0.9f, -0.3f},  //
    {-0.3f, -0.3f},   {-0.3f, -0.9f},
};

std::vector<Vector2> Corners(int first, int count) {
    std::vector<Vector2> out;
    for (int i = first; i < first + count; ++i) out.emplace_back(kCorners[i][0], kCorners[i][1]);
    return out;
}

std::vector<Vector2> HeartOutline() {
    // The classic heart curve, walked counter-clockwise, scaled into the unit square.
    std::vector<Vector2> out;
    constexpr int kSteps = 40;
    for (int i = 0; i < kSteps; ++i) {
        const float t = kTau * static_cast<float>(i) / kSteps;
        const float s = std::sin(t);
        // The minus sign makes the walk leave the top towards the left, which is what turns it
        // counter-clockwise.
        const float x = -16.0f * s * s * s;
        const float y =
            13.0f * std::cos(t) - 5.0f * std::cos(2 * t) - 2.0f * std::cos(3 * t) - std::cos(4 * t);
        // The bottom point, t = pi, has y = -17 and lands at (-17 + 2.5) / 16 = -0.91; the widest
        // x, 16, becomes 0.94.
        out.emplace_back(x / 17.0f, (y + 2.5f) / 16.0f);
    }
    return out;
}

// The order here must match the Symbol enum, since a symbol's value is its index. The static table
// also keeps the references returned by Outline valid between calls.
const std::vector<std::vector<Vector2>>& Outlines() {
    static const std::vector<std::vector<Vector2>> outlines = {
        Ring(28, 0.82f, 0.0f), Corners(0, 3), Corners(3, 4),  Corners(7, 4),
        Corners(11, 12),       StarOutline(), HeartOutline(),
    };
    return outlines;
}

float Luminance(const Color& c) {
    auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

}  // namespace

const std::vector<Vector2>& Outline(int symbol) {
    // The assert disappears in builds with NDEBUG, so a valid index is the caller's duty.
    assert(symbol >= 0 && symbol < kCount);
    return Outlines()[static_cast<size_t>(symbol)];
}

bool Contains(int symbol, Vector2 p) {
    const std::vector<Vector2>& points = Outline(symbol);
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Vector2 a = points[i], b = points[j];
        // Counts the edges crossed by a ray going right from p; an odd count means inside. The
        // first test also rules out horizontal edges, so the division never meets a.y == b.y, and
        // a corner shared by two edges is not counted twice.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

std::vector<int> Assign(const std::vector<int>& paletteIndices) {
    std::vector<int> symbols;
    for (int palette : paletteIndices) {
        // The second modulo brings negative indices into range: -1 gives -1 + 7 = 6.
        int symbol = ((palette % kCount) + kCount) % kCount;
        // An item has at most three colours, so a free symbol is always near.
        for (int tries = 0; tries < kCount; ++tries) {
            bool taken = false;
            for (int s : symbols) taken = taken || s == symbol;
            // Earlier colours keep their symbol and later ones move on: indices {2, 9} both start
            // at 2, so the second takes 3. Beyond seven colours the search finds nothing free and
            // a symbol repeats.
            if (!taken) break;
            symbol = (symbol + 1) % kCount;
        }
        symbols.push_back(symbol);
    }
    return symbols;
}

Color Ink(const Color& yarn) {
    static const Color kDark(0.09f, 0.07f, 0.10f, 1.0f);
    static const Color kLight(1.0f, 1.0f, 1.0f, 1.0f);
    const float l = Luminance(yarn);
    // Contrast ratio against each ink: (lighter + 0.05) / (darker + 0.05).
    const float againstDark = (l + 0.05f) / (Luminance(kDark) + 0.05f);
    // White has luminance 1, hence 1.05 on top. A tie goes to the dark ink.
    const float againstLight = (1.05f) / (l + 0.05f);
    return againstDark >= againstLight ? kDark : kLight;
}

}  // namespace ColorSymbols
