/*
 * Fits the game's rectangle into a framebuffer and converts points between window, screen and
 * framebuffer. Fit settles the screen's height first, then the rectangle, then the insets; the two
 * conversions rely on the rectangle and screenHeight it stored. Window points count y from the
 * top, the rest from the bottom.
 */
#include "engine/PortraitView.h"

#include <algorithm>
#include <cmath>

#include "engine/Screen.h"

PortraitView PortraitView::Fit(int framebufferWidth, int framebufferHeight, float insetTopPixels,
                               float insetBottomPixels) {
    PortraitView v;
    if (framebufferWidth <= 0 || framebufferHeight <= 0) return v;
    const double shape = static_cast<double>(framebufferHeight) / framebufferWidth;
    // (4:3 itself, as pixels give it, is in the range.)
    v.screenHeight =
        shape < Screen::minAspect - 1e-4
            ? Screen::referenceHeight
            : static_cast<float>(Screen::referenceWidth * std::min<double>(shape, Screen::maxAspect));
    // A 1920 x 1080 framebuffer has shape 0.5625, so it shows the 1920-tall reference screen: the
    // height stays 1080, the width is 607.5 rounded to 608, and x becomes 656.
    const double aspect = Screen::referenceWidth / v.screenHeight;
    if (framebufferWidth > framebufferHeight * aspect) {
        v.height = framebufferHeight;
        v.width = static_cast<int>(std::lround(framebufferHeight * aspect));
    } else {
        v.width = framebufferWidth;
        v.height = static_cast<int>(std::lround(framebufferWidth / aspect));
    }
    v.x = (framebufferWidth - v.width) / 2;
    v.y = (framebufferHeight - v.height) / 2;
    const float unitsPerPixel = Screen::referenceWidth / static_cast<float>(v.width);
    const float above = static_cast<float>(framebufferHeight - v.y - v.height),
                below = static_cast<float>(v.y);
    // The bar takes up its inset first; an inset smaller than the bar gives 0, not a negative
    // value.
    v.insetTop = std::max(0.0f, insetTopPixels - above) * unitsPerPixel;
    v.insetBottom = std::max(0.0f, insetBottomPixels - below) * unitsPerPixel;
    return v;
}

Vector2 PortraitView::WindowToScreen(const Vector2& windowPoint, int framebufferHeight,
                                     float windowScale) const {
    // Without a rectangle the divisions below would be by zero; this point fails OnScreen.
    if (width <= 0 || height <= 0) return Vector2(-1.0f);
    const float fx = windowPoint.x * windowScale;
    const float fy = static_cast<float>(framebufferHeight) - windowPoint.y * windowScale;
    return Vector2((fx - static_cast<float>(x)) / static_cast<float>(width) * Screen::referenceWidth,
                   (fy - static_cast<float>(y)) / static_cast<float>(height) * screenHeight);
}

Vector2 PortraitView::ScreenToFramebuffer(const Vector2& s) const {
    return Vector2(static_cast<float>(x) + s.x / Screen::referenceWidth * static_cast<float>(width),
                   static_cast<float>(y) + s.y / screenHeight * static_cast<float>(height));
}

bool PortraitView::OnScreen(const Vector2& s) {
    return s.x >= 0.0f && s.y >= 0.0f && s.x <= Screen::width() && s.y <= Screen::height();
}
