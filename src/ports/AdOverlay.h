#pragma once
// The offline ad network's full-screen ad and banner as the interface's overlay layer (UIOverlay):
// where they sit on the reference screen, what they show, and the tap on the ad's close control.
// It is the overlay in use from the first use of the ad network on, and shows whatever the
// installed local network has on screen (nothing while another network is installed).
#include "engine/ui/UIOverlay.h"
#include "engine/ui/UIRect.h"
#include "ports/AdNetworkPort.h"
#include "ports/LocalAdNetwork.h"

namespace AdOverlay {

/// The network whose ad and banner are shown (the installed local one), or null.
LocalAdNetwork* Network();
/// The close control of the full-screen ad, at the top-right corner.
Rect CloseButton();
/// The banner strip along the bottom or top edge.
Rect Banner(const LocalAdNetwork::BannerStrip& banner);
/// Makes the ad overlay the interface's overlay layer.
void Install();

}  // namespace AdOverlay
