#pragma once
// The ad-mediation network: interstitials, rewarded videos by placement name and a banner, and the
// notifications it sends about them. The game talks to whatever port is installed; the one that
// ships is the offline network below.
//
// Notifications are typed event slots (same semantics as the game's bus events). They are always
// delivered on the main thread, from Update (called once per frame by the frame loop) or from one of
// the offline network's own commands, never from inside a call the game makes into the network:
//     AdNetwork().OnInterstitialAdReady.Subscribe(this, &AdsManager::InterstitialAdReadyEvent);
// A receiver must unsubscribe before it goes (UnsubscribeAll(this) drops every slot at once).
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/BusEvent.h"

struct AdError {
    int code = 0;
    std::string description;
};

/// What a rewarded video paid out, as the network describes it.
struct AdPlacementInfo {
    std::string placementName;
    std::string rewardName;
    int rewardAmount = 0;
};

/// The network's standard banner (320 x 50 points) is the only size the game asks for.
enum class BannerSize { Standard };
enum class BannerPosition { Bottom, Top };

class AdNetworkPort {
  public:
    virtual ~AdNetworkPort() = default;

    /// A diagnostic of the network's set-up (logs what is missing, if anything).
    virtual void ValidateIntegration() = 0;
    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual void ShowInterstitial() = 0;
    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo(const std::string& placementName) = 0;
    virtual void LoadBanner(BannerSize size, BannerPosition position) = 0;
    /// True while an interstitial or a rewarded video covers the screen (from its show until it
    /// closes); the game's time stands still meanwhile. The banner never counts.
    virtual bool IsFullScreenAdShown() const = 0;
    /// Once per frame on the main thread, after the scene's step, with the frame's game time.
    virtual void Update(float deltaTime) = 0;

    // Interstitial notifications.
    BusEvent<> OnInterstitialAdReady;
    BusEvent<const AdError&> OnInterstitialAdLoadFailed;
    BusEvent<> OnInterstitialAdShowSucceeded;
    BusEvent<const AdError&> OnInterstitialAdShowFailed;
    BusEvent<> OnInterstitialAdClicked;
    BusEvent<> OnInterstitialAdOpened;
    BusEvent<> OnInterstitialAdClosed;
    // Rewarded-video notifications.
    BusEvent<> OnRewardedVideoAdOpened;
    BusEvent<> OnRewardedVideoAdClosed;
    BusEvent<bool> OnRewardedVideoAvailabilityChanged;
    BusEvent<const AdPlacementInfo&> OnRewardedVideoAdRewarded;
    BusEvent<const AdError&> OnRewardedVideoAdShowFailed;
    // Banner notifications.
    BusEvent<> OnBannerAdLoaded;
    BusEvent<const AdError&> OnBannerAdLoadFailed;

    /// Removes every notification handler of receiver.
    void UnsubscribeAll(const void* receiver);
};

/// The installed network (an offline one until another is installed).
AdNetworkPort& AdNetwork();
void SetAdNetwork(std::unique_ptr<AdNetworkPort> port);
