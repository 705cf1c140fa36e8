/*
 * Draws the icon pixel by pixel from distances to simple shapes. MakeWindowIcon measures how far
 * each pixel centre lies from the needle, knob and ball, Edge turns that distance into coverage,
 * and Over stacks the layers from back to front. All lengths are fractions of size, so the picture
 * scales with it.
 */
#include "app/desktop/WindowIcon.h"

#include <algorithm>
#include <cmath>

namespace {

// Coverage of a disc edge or a stroke: 1 inside, fading over one pixel.
float Edge(float signedDistance) {
    // Half a pixel inside gives 1, the edge itself 0.5, and half a pixel outside 0.
    return std::clamp(0.5f - signedDistance, 0.0f, 1.0f);
}

float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a;
    // Clamping t keeps the nearest point between the ends, which rounds them off. The points a and
    // b must differ, as the squared length of ab is the divisor.
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

Color Over(Color below, Color above, float coverage) {
    const float a = above.a * coverage;
    const float outA = a + below.a * (1.0f - a);
    // Two fully transparent layers would otherwise divide by zero below.
    if (outA <= 0.0f) return Color(0.0f);
    // The colours are not premultiplied, so each is weighted by its alpha and the sum is divided
    // by the resulting alpha.
    const Vector3 rgb = (Vector3(above) * a + Vector3(below) * below.a * (1.0f - a)) / outA;
    return Color(rgb, outA);
}

}  // namespace

Texture MakeWindowIcon(int size) {
    Texture icon("WindowIcon", size, size, Color(0.0f));
    const float s = static_cast<float>(size);
    const Vector2 center(s * 0.45f, s * 0.55f);
    const float radius = s * 0.36f;
    const Color yarn = Color32(240, 128, 160);
    const Color strand = Color32(200, 84, 124);
    const Color needle = Color32(236, 220, 190);
    const Color knob = Color32(120, 170, 220);
    const Vector2 needleFrom(s * 0.12f, s * 0.90f), needleTo(s * 0.90f, s * 0.12f);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Vector2 p(x + 0.5f, y + 0.5f);
            Color c(0.0f);
            // The needle behind the ball.
            c = Over(c, needle, Edge(SegmentDistance(p, needleFrom, needleTo) - s * 0.035f));
            c = Over(c, knob, Edge(glm::length(p - needleFrom) - s * 0.07f));
            const Vector2 d = p - center;
            const float dist = glm::length(d);
            const float ball = Edge(dist - radius);
            if (ball > 0.0f) {
                // Wound strands: two crossing families of arcs, shaded towards the rim.
                const float u = (d.x * 0.8f + d.y * 0.6f) / radius, v = (d.x * -0.6f + d.y * 0.8f) / radius;
                const float wound = std::fabs(std::sin(u * 7.0f + v * v * 2.0f));
                const float cross = std::fabs(std::sin(v * 5.0f - u * u * 1.5f));
                const float line = std::max(wound, cross) > 0.92f ? 1.0f : 0.0f;
                Color ballColor = line > 0.0f ? strand : yarn;
                // Brightness falls from 1 at the centre to 0.65 at the rim, mostly near the rim
                // because of the cube.
                const float shade = 1.0f - 0.35f * std::pow(dist / radius, 3.0f);
                ballColor = Color(Vector3(ballColor) * shade, 1.0f);
                c = Over(c, ballColor, ball);
            }
            // The needle's tip in front of the ball.
            if (p.x > center.x + radius * 0.55f)
                c = Over(c, needle, Edge(SegmentDistance(p, needleFrom, needleTo) - s * 0.035f));
            icon.SetPixel(x, y, c);
        }
    }
    return icon;
}
