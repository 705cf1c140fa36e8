#include "engine/PortraitView.h"

#include <cmath>

#include "engine/Screen.h"

PortraitView PortraitView::Fit(int framebufferWidth, int framebufferHeight) {
    PortraitView v;
    if (framebufferWidth <= 0 || framebufferHeight <= 0) return v;
    const double aspect = Screen::referenceWidth / Screen::referenceHeight;
    if (framebufferWidth > framebufferHeight * aspect) {
        v.height = framebufferHeight;
        v.width = static_cast<int>(std::lround(framebufferHeight * aspect));
    } else {
        v.width = framebufferWidth;
        v.height = static_cast<int>(std::lround(framebufferWidth / aspect));
    }
    v.x = (framebufferWidth - v.width) / 2;
    v.y = (framebufferHeight - v.height) / 2;
    return v;
}

Vector2 PortraitView::WindowToScreen(const Vector2& windowPoint, int framebufferHeight,
                                     float windowScale) const {
    if (width <= 0 || height <= 0) return Vector2(-1.0f);
    const float fx = windowPoint.x * windowScale;
    const float fy = static_cast<float>(framebufferHeight) - windowPoint.y * windowScale;
    return Vector2((fx - static_cast<float>(x)) / static_cast<float>(width) * Screen::referenceWidth,
                   (fy - static_cast<float>(y)) / static_cast<float>(height) * Screen::referenceHeight);
}

Vector2 PortraitView::ScreenToFramebuffer(const Vector2& s) const {
    return Vector2(static_cast<float>(x) + s.x / Screen::referenceWidth * static_cast<float>(width),
                   static_cast<float>(y) + s.y / Screen::referenceHeight * static_cast<float>(height));
}

bool PortraitView::OnScreen(const Vector2& s) {
    return s.x >= 0.0f && s.y >= 0.0f && s.x <= Screen::referenceWidth && s.y <= Screen::referenceHeight;
}
