#pragma once
// The game's one gateway to the ad network: interstitials between customers and on restarts (after
// a cooldown), rewarded videos asked for by placement (each placement's reward is paid through its
// bus event), and the banner at the bottom. It also counts paid-out rewarded videos across runs
// ("AdsViewed") and sends the attribution events at the 1st, 10th and 25th of them and when the
// items numbered 1, 2, 10 and 25 are passed.
#include <string>

#include "engine/Component.h"
#include "flow/GameManager.h"
#include "ports/AdNetworkPort.h"
#include "ports/ServiceSettings.h"

class AdsManager : public ComponentBase<AdsManager> {
  public:
    using RewardedPlacement = GameManager::RewardedPlacement;

    AdsManager() = default;
    AdsManager(const AdsManager& other);
    ~AdsManager() override;

    /// The registered instance; else the first AdsManager in the current scene, inactive objects
    /// included; else a new object "AdsManager" with one.
    static AdsManager* Instance();

    bool isInterstitialReady = false;
    /// Seconds left before an interstitial may be shown; one is shown only once this is below zero.
    float currentCooldown = 30.0f;
    float maxCooldown = 30.0f;
    /// The rewarded-video availability last reported by the network.
    bool isRVready = false;
    /// The placement of the last rewarded video asked for: its reward is paid on payout.
    RewardedPlacement currentPlacement = RewardedPlacement::Shop;
    /// The attribution tokens TUTORIAL_PASS, LEVEL_2, LEVEL_10, LEVEL_25, REWARDED_1, REWARDED_10
    /// and REWARDED_25 (settings, never printed).
    AttributionTokens tokens = GetServiceSettings().attributionTokens;

    /// Shows an interstitial when one is loaded and the cooldown has run out; otherwise raises
    /// OnInterstitialClose at once.
    void ShowInterstitial();
    /// Asks for a rewarded video for the placement; nothing happens while none is available.
    void ShowRewardedVideo(RewardedPlacement placement);
    /// Asks the network directly whether a rewarded video is available.
    bool RewardedVideoReady() const;
    /// OnLevelEndInspectOver: the level-milestone attribution events.
    void OnNewLevel();

    /// The network's name of a placement: "Shop", "EndCoins", "GameCoinFly", "Challenge", "GiftBox".
    static const char* PlacementName(RewardedPlacement placement);

    // The network's notifications.
    void InterstitialAdReadyEvent();
    void InterstitialAdLoadFailedEvent(const AdError& error);
    void InterstitialAdShowSucceededEvent();
    void InterstitialAdShowFailedEvent(const AdError& error);
    void InterstitialAdClickedEvent();
    void InterstitialAdOpenedEvent();
    void InterstitialAdClosedEvent();
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdRewardedEvent(const AdPlacementInfo& placement);
    void RewardedVideoAdShowFailedEvent(const AdError& error);
    void BannerAdLoadedEvent();
    void BannerAdLoadFailedEvent(const AdError& error);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

  private:
    static constexpr const char* ADS_VIEWED = "AdsViewed";

    void SendAttribution(const char* name, const std::string& token);
    void CountRewardedView();

    static inline AdsManager* _instance = nullptr;
    static inline uint32_t _instanceId = 0;  // the id _instance was made with (ids are never reused)
    // The interstitial notifications are taken once, on the first enable, and kept while disabled.
    bool interstitialHandlersSubscribed = false;
};
