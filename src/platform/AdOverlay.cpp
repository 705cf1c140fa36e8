/*
 * Computes ad rectangles in reference-screen units, with y growing upward from the bottom edge.
 */
#include "platform/AdOverlay.h"

#include "platform/Screen.h"
#include "platform/Services.h"

namespace AdOverlay {

LocalAdNetwork* Network() {
    return InstalledLocalServices().ads;
}

Rect CloseButton() {
    // The margin to the right and top edges is 170 - 130 = 40 units.
    return Rect{Screen::referenceWidth - 170.0f, Screen::referenceHeight - 170.0f, 130.0f, 130.0f};
}

Rect Banner(const LocalAdNetwork::BannerStrip& banner) {
    const float y = banner.position == BannerPosition::Top ? Screen::referenceHeight - banner.height : 0.0f;
    return Rect{0.0f, y, Screen::referenceWidth, banner.height};
}

}  // namespace AdOverlay
