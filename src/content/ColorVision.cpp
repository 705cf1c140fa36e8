/*
 * Measures how different two colours look, with or without a simulated colour-vision deficiency.
 * Difference is the main path: Simulate converts sRGB to linear light, applies a matrix and
 * converts back, ToLab moves the result into CIELAB, and DeltaE2000 compares the two Lab values.
 * ClosePairs runs that path over the pairs of a list and keeps those under a threshold. The
 * luminance and contrast functions stand apart and share only the linearisation. Nothing here
 * holds state.
 */
#include "content/ColorVision.h"

#include <algorithm>
#include <cmath>

namespace ColorVision {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Machado et al. 2009, severity 1.0, on linear RGB.
constexpr double kMatrices[4][3][3] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}},
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}},
    {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}},
};

double ToLinear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double ToGamma(double v) {
    // The matrices have negative weights, so a simulated channel can leave 0..1 and must be
    // brought back before encoding.
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

double Degrees(double radians) {
    const double d = radians * 180.0 / kPi;
    // atan2 returns -180..180, while the hue formulas below expect 0..360: -90 becomes 270.
    return d < 0 ? d + 360.0 : d;
}
double Radians(double degrees) {
    return degrees * kPi / 180.0;
}

}  // namespace

float RelativeLuminance(const Color& srgb) {
    return static_cast<float>(0.2126 * ToLinear(srgb.r) + 0.7152 * ToLinear(srgb.g) +
                              0.0722 * ToLinear(srgb.b));
}

// Taking max and min makes the argument order irrelevant. Black against white gives 1.05 / 0.05 =
// 21.
float ContrastRatio(const Color& x, const Color& y) {
    const float a = RelativeLuminance(x), b = RelativeLuminance(y);
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

const char* Name(Deficiency d) {
    switch (d) {
        case Normal:
            return "normal vision";
        case Protanopia:
            return "protanopia";
        case Deuteranopia:
            return "deuteranopia";
        case Tritanopia:
            return "tritanopia";
    }
    return "?";
}

Color Simulate(const Color& c, Deficiency d) {
    const double rgb[3] = {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)};
    double out[3];
    // The deficiency's value selects the matrix, so the enum order and the matrix order must stay
    // the same; Normal selects the identity. Alpha passes through unchanged.
    for (int i = 0; i < 3; ++i)
        out[i] = kMatrices[d][i][0] * rgb[0] + kMatrices[d][i][1] * rgb[1] + kMatrices[d][i][2] * rgb[2];
    return Color(static_cast<float>(ToGamma(out[0])), static_cast<float>(ToGamma(out[1])),
                 static_cast<float>(ToGamma(out[2])), c.a);
}

Lab ToLab(const Color& srgb) {
    const double r = ToLinear(srgb.r), g = ToLinear(srgb.g), b = ToLinear(srgb.b);
    // sRGB primaries to XYZ, relative to the D65 white.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) / 1.0;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    auto f = [](double t) {
        // Near black a straight line replaces the cube root, whose slope would grow without bound.
        // For t = 0 it gives 16 / 116, which makes L exactly 116 * 16 / 116 - 16 = 0.
        return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
    };
    const double fx = f(x), fy = f(y), fz = f(z);
    return {static_cast<float>(116.0 * fy - 16.0), static_cast<float>(500.0 * (fx - fy)),
            static_cast<float>(200.0 * (fy - fz))};
}

float DeltaE2000(const Lab& p, const Lab& q) {
    const double L1 = p.L, a1 = p.a, b1 = p.b, L2 = q.L, a2 = q.a, b2 = q.b;
    const double C1 = std::hypot(a1, b1), C2 = std::hypot(a2, b2);
    const double Cbar = (C1 + C2) / 2.0;
    const double Cbar7 = std::pow(Cbar, 7.0);
    // G stretches the a axis for dull colours: it is 0.5 at zero chroma, about 0.15 at a mean
    // chroma of 25, and fades towards 0 for vivid ones.
    const double G = 0.5 * (1.0 - std::sqrt(Cbar7 / (Cbar7 + std::pow(25.0, 7.0))));
    const double a1p = (1.0 + G) * a1, a2p = (1.0 + G) * a2;
    const double C1p = std::hypot(a1p, b1), C2p = std::hypot(a2p, b2);
    // A pure grey has no hue angle; 0 stands in for it.
    const double h1p = (a1p == 0 && b1 == 0) ? 0.0 : Degrees(std::atan2(b1, a1p));
    const double h2p = (a2p == 0 && b2 == 0) ? 0.0 : Degrees(std::atan2(b2, a2p));

    const double dLp = L2 - L1;
    const double dCp = C2p - C1p;
    double dhp = 0.0;
    // Takes the short way round the hue circle: from 350 to 10 the raw difference is -340, which
    // becomes +20. If either colour is grey the difference stays 0.
    if (C1p * C2p != 0.0) {
        dhp = h2p - h1p;
        if (dhp > 180.0) dhp -= 360.0;
        if (dhp < -180.0) dhp += 360.0;
    }
    const double dHp = 2.0 * std::sqrt(C1p * C2p) * std::sin(Radians(dhp / 2.0));

    const double Lbarp = (L1 + L2) / 2.0;
    const double Cbarp = (C1p + C2p) / 2.0;
    double hbarp = h1p + h2p;
    // The mean must also lie on the short arc: 350 and 10 are 340 apart and sum to 360, so the
    // last branch gives 0 rather than 180. With a grey, the plain sum is simply the other colour's
    // hue.
    if (C1p * C2p != 0.0) {
        if (std::fabs(h1p - h2p) <= 180.0)
            hbarp = (h1p + h2p) / 2.0;
        else if (h1p + h2p < 360.0)
            hbarp = (h1p + h2p + 360.0) / 2.0;
        else
            hbarp = (h1p + h2p - 360.0) / 2.0;
    }
    const double T = 1.0 - 0.17 * std::cos(Radians(hbarp - 30.0)) + 0.24 * std::cos(Radians(2.0 * hbarp)) +
                     0.32 * std::cos(Radians(3.0 * hbarp + 6.0)) -
                     0.20 * std::cos(Radians(4.0 * hbarp - 63.0));
    const double dTheta = 30.0 * std::exp(-std::pow((hbarp - 275.0) / 25.0, 2.0));
    const double Cbarp7 = std::pow(Cbarp, 7.0);
    const double Rc = 2.0 * std::sqrt(Cbarp7 / (Cbarp7 + std::pow(25.0, 7.0)));
    const double Lm = (Lbarp - 50.0) * (Lbarp - 50.0);
    const double Sl = 1.0 + 0.015 * Lm / std::sqrt(20.0 + Lm);
    const double Sc = 1.0 + 0.045 * Cbarp;
    const double Sh = 1.0 + 0.015 * Cbarp * T;
    // This term couples the chroma and hue differences. It matters for vivid colours with a mean
    // hue near 275, where dTheta peaks at 30, and fades away from there.
    const double Rt = -std::sin(Radians(2.0 * dTheta)) * Rc;
    const double l = dLp / Sl, c = dCp / Sc, h = dHp / Sh;
    return static_cast<float>(std::sqrt(l * l + c * c + h * h + Rt * c * h));
}

float Difference(const Color& x, const Color& y, Deficiency d) {
    return DeltaE2000(ToLab(Simulate(x, d)), ToLab(Simulate(y, d)));
}

std::vector<ClosePair> ClosePairs(const std::vector<Color>& colors, float threshold) {
    std::vector<ClosePair> out;
    for (int i = 0; i < static_cast<int>(colors.size()); ++i)
        for (int j = i + 1; j < static_cast<int>(colors.size()); ++j)
            for (Deficiency d : {Normal, Protanopia, Deuteranopia, Tritanopia}) {
                const float diff =
                    Difference(colors[static_cast<size_t>(i)], colors[static_cast<size_t>(j)], d);
                // Indices become colour numbers by adding 1. A pair can be listed up to four
                // times, once per kind of vision; a difference equal to the threshold is left out.
                if (diff < threshold) out.push_back({i + 1, j + 1, d, diff});
            }
    return out;
}

}  // namespace ColorVision
