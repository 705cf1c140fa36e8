#pragma once
// What the headless runner's `ads` and `ad` commands reach: the offline ad network, which stands in
// for the ad-mediation SDK outside a phone, installs itself here while it exists. Nothing in the
// game calls this; it is the test and replay side of the network.
class AdNetworkControl {
  public:
    virtual ~AdNetworkControl() = default;
    /// The network reports rewarded videos available (true) or unavailable.
    virtual void SetRewardedAvailable(bool available) = 0;
    /// The network makes an interstitial ready (true) or fails to load one.
    virtual void SetInterstitialReady(bool ready) = 0;
    /// The ad on screen plays to its end (a rewarded one pays out) and closes. False when no ad is
    /// on screen.
    virtual bool WatchShownAd() = 0;
    /// The ad on screen is closed early (a rewarded one pays nothing). False when no ad is on screen.
    virtual bool CloseShownAd() = 0;
};

/// The installed control, or nullptr when no offline network exists.
AdNetworkControl* InstalledAdNetworkControl();
/// Installs (or with nullptr removes) the control. The network removes itself when it goes.
void InstallAdNetworkControl(AdNetworkControl* control);
