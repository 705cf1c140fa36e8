#pragma once
// How colours look to players with a colour-vision deficiency, and how far apart two colours look:
// the simulation of Machado, Oliveira and Fernandes (2009) at full severity, applied in linear RGB,
// and the CIEDE2000 colour difference over CIELAB (D65). The palette check over the content uses
// both to find the items whose yarns a player could confuse.
#include <array>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace ColorVision {

enum Deficiency { Normal, Protanopia, Deuteranopia, Tritanopia };
inline constexpr Deficiency kDeficiencies[] = {Protanopia, Deuteranopia, Tritanopia};
const char* Name(Deficiency d);

struct Lab {
    float L, a, b;
};

/// The sRGB colour as a player with the deficiency sees it (still sRGB, clamped to 0..1).
Color Simulate(const Color& c, Deficiency d);
Lab ToLab(const Color& srgb);
/// CIEDE2000 difference (kL = kC = kH = 1).
float DeltaE2000(const Lab& x, const Lab& y);
/// The difference two sRGB colours show to a player with the deficiency.
float Difference(const Color& x, const Color& y, Deficiency d);

/// WCAG 2 relative luminance of an sRGB colour (0 black .. 1 white).
float RelativeLuminance(const Color& srgb);
/// WCAG 2 contrast ratio of two opaque sRGB colours, 1 to 21: (lighter + 0.05) / (darker + 0.05).
float ContrastRatio(const Color& x, const Color& y);

/// Two yarns closer than this read as one colour at a glance.
inline constexpr float kTooClose = 10.0f;

/// A pair of an item's colours (colour numbers from 1) that looks too close under a deficiency.
struct ClosePair {
    int first, second;
    Deficiency deficiency;
    float difference;
};
/// Every pair of the colours that is too close, for each deficiency (and normal vision).
std::vector<ClosePair> ClosePairs(const std::vector<Color>& colors, float threshold = kTooClose);

}  // namespace ColorVision
