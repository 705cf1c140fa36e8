/*
 * Holds a single unowned pointer; a later install replaces the earlier one.
 */
#include "platform/AdNetworkControl.h"

namespace {
AdNetworkControl* installed = nullptr;
}

AdNetworkControl* InstalledAdNetworkControl() {
    return installed;
}

void InstallAdNetworkControl(AdNetworkControl* control) {
    installed = control;
}
