#pragma once
// Where the offline ad network's full-screen ad and banner sit on the reference screen, shared by
// the renderer that draws them and the finger that taps the ad's close control.
#include "platform/AdNetworkPort.h"
#include "platform/UIRect.h"

namespace AdOverlay {

/// The network whose ad and banner are shown (the installed local one), or null.
LocalAdNetwork* Network();
/// The close control of the full-screen ad, at the top-right corner.
Rect CloseButton();
/// The banner strip along the bottom or top edge.
Rect Banner(const LocalAdNetwork::BannerStrip& banner);

}  // namespace AdOverlay
