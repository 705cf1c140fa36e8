/*
 * Holds the one installed ad network and lets it be swapped. AdNetwork and SetAdNetwork both go
 * through Installed, whose first call creates the offline network, even when that call comes from
 * SetAdNetwork.
 */
#include "ports/AdNetworkPort.h"

#include "ports/LocalAdNetwork.h"

#include <cmath>

#include "ports/AdOverlay.h"
#include "ports/OutputEvents.h"

namespace {

// The comma expression installs the overlay before the network is constructed, and the static runs
// both only once.
std::unique_ptr<AdNetworkPort>& Installed() {
    // The offline network shows its ads on the interface's overlay layer.
    static std::unique_ptr<AdNetworkPort> port = (AdOverlay::Install(), std::make_unique<LocalAdNetwork>());
    return port;
}
}  // namespace

// Each slot is listed by hand: an event added to the class needs a line here, or its handlers
// outlive their receiver.
void AdNetworkPort::UnsubscribeAll(const void* receiver) {
    OnInterstitialAdReady.UnsubscribeAll(receiver);
    OnInterstitialAdLoadFailed.UnsubscribeAll(receiver);
    OnInterstitialAdShowSucceeded.UnsubscribeAll(receiver);
    OnInterstitialAdShowFailed.UnsubscribeAll(receiver);
    OnInterstitialAdClicked.UnsubscribeAll(receiver);
    OnInterstitialAdOpened.UnsubscribeAll(receiver);
    OnInterstitialAdClosed.UnsubscribeAll(receiver);
    OnRewardedVideoAdOpened.UnsubscribeAll(receiver);
    OnRewardedVideoAdClosed.UnsubscribeAll(receiver);
    OnRewardedVideoAvailabilityChanged.UnsubscribeAll(receiver);
    OnRewardedVideoAdRewarded.UnsubscribeAll(receiver);
    OnRewardedVideoAdShowFailed.UnsubscribeAll(receiver);
    OnBannerAdLoaded.UnsubscribeAll(receiver);
    OnBannerAdLoadFailed.UnsubscribeAll(receiver);
}

AdNetworkPort& AdNetwork() {
    return *Installed();
}

// Null brings in a fresh offline network, so the port is never empty. The previous network is
// destroyed together with its event slots: references from AdNetwork() then dangle, and receivers
// must subscribe again.
void SetAdNetwork(std::unique_ptr<AdNetworkPort> port) {
    Installed() = port ? std::move(port) : std::make_unique<LocalAdNetwork>();
}
