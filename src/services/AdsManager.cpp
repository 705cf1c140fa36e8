/*
 * Runs the game's ads: it turns the ad network's events into game-wide BusSystem calls and reports
 * milestones to attribution. OnEnable and Start subscribe to the network and request the first
 * interstitial and the banner. After that, the network's callbacks keep the readiness flags
 * current, and the two Show methods check those flags. An interstitial also needs the cooldown to
 * have run below zero in Update. A rewarded video's placement is remembered when it is requested
 * and decides which reward is announced when the network grants it.
 */
#include "services/AdsManager.h"

#include <cassert>
#include <climits>

#include "core/BusSystem.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "ports/AttributionPort.h"

// The subscriptions and interstitialHandlersSubscribed are left out of the list: handlers are
// registered for one object's address, so a copy has to register its own in OnEnable and Start.
AdsManager::AdsManager(const AdsManager& other)
    : ComponentBase<AdsManager>(other),
      isInterstitialReady(other.isInterstitialReady),
      currentCooldown(other.currentCooldown),
      maxCooldown(other.maxCooldown),
      isRVready(other.isRVready),
      currentPlacement(other.currentPlacement),
      tokens(other.tokens) {}

AdsManager::~AdsManager() {
    // The network outlives every component: it must never call into a freed one.
    AdNetwork().UnsubscribeAll(this);
    // Only the registered instance clears the static; destroying a duplicate leaves the current
    // one in place.
    if (_instance == this) _instance = nullptr;
}

// The cached pointer counts only while the current scene confirms it alive under the stored id,
// since a bare pointer can't show that its object is gone. Otherwise the scene is searched, and a
// new object is made if none is found, so with a current scene callers get an instance.
AdsManager* AdsManager::Instance() {
    Scene* scene = Scene::Current();
    assert(scene && "AdsManager::Instance needs a current scene");
    // With asserts compiled out, a missing scene returns the cached pointer unchecked, and it may
    // be null.
    if (!scene) return _instance;
    if (_instance && scene->IsAlive(_instance, _instanceId)) return _instance;
    _instance = scene->FindObjectOfType<AdsManager>(true);
    if (!_instance) _instance = scene->CreateObject("AdsManager")->AddComponent<AdsManager>();
    _instanceId = _instance->instanceId();
    return _instance;
}

const char* AdsManager::PlacementName(RewardedPlacement placement) {
    switch (placement) {
        case RewardedPlacement::Shop:
            return "Shop";
        case RewardedPlacement::EndCoins:
            return "EndCoins";
        case RewardedPlacement::GameCoinFly:
            return "GameCoinFly";
        case RewardedPlacement::Challenge:
            return "Challenge";
        case RewardedPlacement::GiftBox:
            return "GiftBox";
    }
    // Reached only by a value outside the listed placements.
    return "Shop";
}

// The first live instance keeps the role: a later one waking beside it leaves the static alone and
// merely stores the same id again.
void AdsManager::Awake() {
    if (!_instance || !scene()->IsAlive(_instance, _instanceId)) _instance = this;
    _instanceId = _instance->instanceId();
}

void AdsManager::OnEnable() {
    subs.Add(BusSystem::OnLevelEndInspectOver, this, &AdsManager::OnNewLevel);
    // OnEnable can run again after a disable, but the network handlers stay registered until the
    // destructor, so the flag keeps them from being added twice.
    if (interstitialHandlersSubscribed) return;
    interstitialHandlersSubscribed = true;
    AdNetworkPort& network = AdNetwork();
    network.OnInterstitialAdReady.Subscribe(this, &AdsManager::InterstitialAdReadyEvent);
    network.OnInterstitialAdLoadFailed.Subscribe(this, &AdsManager::InterstitialAdLoadFailedEvent);
    network.OnInterstitialAdShowSucceeded.Subscribe(this, &AdsManager::InterstitialAdShowSucceededEvent);
    network.OnInterstitialAdShowFailed.Subscribe(this, &AdsManager::InterstitialAdShowFailedEvent);
    network.OnInterstitialAdClicked.Subscribe(this, &AdsManager::InterstitialAdClickedEvent);
    network.OnInterstitialAdOpened.Subscribe(this, &AdsManager::InterstitialAdOpenedEvent);
    network.OnInterstitialAdClosed.Subscribe(this, &AdsManager::InterstitialAdClosedEvent);
}

void AdsManager::Start() {
    AdNetworkPort& network = AdNetwork();
    network.ValidateIntegration();
    network.OnRewardedVideoAdOpened.Subscribe(this, &AdsManager::RewardedVideoAdOpenedEvent);
    network.OnRewardedVideoAdClosed.Subscribe(this, &AdsManager::RewardedVideoAdClosedEvent);
    network.OnRewardedVideoAvailabilityChanged.Subscribe(this,
                                                         &AdsManager::RewardedVideoAvailabilityChangedEvent);
    network.OnRewardedVideoAdRewarded.Subscribe(this, &AdsManager::RewardedVideoAdRewardedEvent);
    network.OnRewardedVideoAdShowFailed.Subscribe(this, &AdsManager::RewardedVideoAdShowFailedEvent);
    network.OnBannerAdLoaded.Subscribe(this, &AdsManager::BannerAdLoadedEvent);
    network.OnBannerAdLoadFailed.Subscribe(this, &AdsManager::BannerAdLoadFailedEvent);
    // Loads are requested after the handlers are in place, so that even an immediate answer is
    // heard.
    network.LoadInterstitial();
    network.LoadBanner(BannerSize::Standard, BannerPosition::Bottom);
    // Starts full, so no interstitial shows until maxCooldown seconds have been counted down.
    currentCooldown = maxCooldown;
}

void AdsManager::Update() {
    // Counts on past zero: a cooldown that lands exactly on 0 would otherwise never let another
    // interstitial through (one is shown only below zero).
    if (currentCooldown >= 0.0f) currentCooldown -= Time::deltaTime;
}

// The close signal is sent at once when no ad can be shown, so a caller waiting for it goes on
// either way; after a shown ad it comes from InterstitialAdClosedEvent.
void AdsManager::ShowInterstitial() {
    if (!isInterstitialReady || currentCooldown >= 0.0f) {
        BusSystem::CallInterstitialClose();
        return;
    }
    AdNetwork().ShowInterstitial();
    // One load serves one show: the flag stays down until the network reports the next ad ready.
    isInterstitialReady = false;
}

void AdsManager::ShowRewardedVideo(RewardedPlacement placement) {
    if (!isRVready) return;
    // Stored before the call because the reward and failure handlers read it, even if the network
    // answers from inside the call. A request refused above leaves the earlier placement
    // untouched.
    currentPlacement = placement;
    AdNetwork().ShowRewardedVideo(PlacementName(placement));
}

// Asks the network directly, whereas ShowRewardedVideo goes by the flag last set by the
// availability event.
bool AdsManager::RewardedVideoReady() const {
    return AdNetwork().IsRewardedVideoAvailable();
}

// Matches exact level numbers, so a level such as 3 or 11 sends nothing.
void AdsManager::OnNewLevel() {
    const int level = GameManager::Instance()->currentAnalyticsLevel;
    if (level == 1)
        SendAttribution("TUTORIAL_PASS", tokens.TUTORIAL_PASS);
    else if (level == 2)
        SendAttribution("LEVEL_2", tokens.LEVEL_2);
    else if (level == 10)
        SendAttribution("LEVEL_10", tokens.LEVEL_10);
    else if (level == 25)
        SendAttribution("LEVEL_25", tokens.LEVEL_25);
}

void AdsManager::SendAttribution(const char* name, const std::string& token) {
    Attribution().TrackEvent(AttributionEvent{name, token});
}

void AdsManager::InterstitialAdReadyEvent() {
    isInterstitialReady = true;
}

void AdsManager::InterstitialAdLoadFailedEvent(const AdError&) {}
void AdsManager::InterstitialAdShowSucceededEvent() {}
void AdsManager::InterstitialAdShowFailedEvent(const AdError&) {}
void AdsManager::InterstitialAdClickedEvent() {}
void AdsManager::InterstitialAdOpenedEvent() {}

void AdsManager::InterstitialAdClosedEvent() {
    AdNetwork().LoadInterstitial();
    BusSystem::CallInterstitialClose();
    // The wait is measured from the closing of an ad, not from its opening.
    currentCooldown = maxCooldown;
}

void AdsManager::RewardedVideoAdOpenedEvent() {}
void AdsManager::RewardedVideoAdClosedEvent() {}
void AdsManager::RewardedVideoAdShowFailedEvent(const AdError& error) {
    // A video asked for and not played pays nothing; whoever asked for it is told.
    LogWarning(std::string("Rewarded video ") + PlacementName(currentPlacement) +
               " could not be shown: " + error.description);
    BusSystem::CallRewardedShowFailed();
}

void AdsManager::RewardedVideoAvailabilityChangedEvent(bool available) {
    // Set before the signal, so a listener that calls ShowRewardedVideo at once meets the new
    // value. The signal goes out for a loss of availability too.
    isRVready = available;
    BusSystem::CallRewardedAvailable();
}

void AdsManager::RewardedVideoAdRewardedEvent(const AdPlacementInfo&) {
    // The reward follows the placement stored at the request; the network's own placement info is
    // ignored.
    switch (currentPlacement) {
        case RewardedPlacement::Shop:
            BusSystem::CallRewardedUnlockShop();
            break;
        case RewardedPlacement::EndCoins:
            BusSystem::CallRewardedUnlock3X();
            break;
        case RewardedPlacement::GameCoinFly:
            BusSystem::CallRewardedUnlockCoinFly();
            break;
        case RewardedPlacement::Challenge:
            BusSystem::CallRewardedUnlockChallenge();
            break;
        case RewardedPlacement::GiftBox:
            BusSystem::CallRewardedUnlockBox();
            break;
    }
    CountRewardedView();
    // A rewarded video also pushes back the next interstitial by a full cooldown.
    currentCooldown = maxCooldown;
}

// Counts views across sessions and reports the 1st, 10th and 25th. A missing key means the first
// view, which is stored as 1 and reported right away.
void AdsManager::CountRewardedView() {
    PreferenceStore& prefs = Prefs();
    if (!prefs.HasKey(ADS_VIEWED)) {
        prefs.SetInt(ADS_VIEWED, 1);
        prefs.Save();
        SendAttribution("REWARDED_1", tokens.REWARDED_1);
        return;
    }
    // The count before this view: on the tenth video it reads 9, 10 is stored and REWARDED_10 goes
    // out.
    const int viewed = prefs.GetInt(ADS_VIEWED);
    // A count at the end of int (only a save written by hand holds one) stays there.
    prefs.SetInt(ADS_VIEWED, viewed < INT_MAX ? viewed + 1 : viewed);
    // The count is on disk before an attribution event that depends on it goes out, so that a kill
    // never sends one twice; the other counts are written as coins are (within a quarter second),
    // without keeping the player waiting for the disk after every video.
    if (viewed == 0 || viewed == 9 || viewed == 24)
        prefs.Save();
    else
        prefs.SaveSoon();
    // Zero gets here only when the key exists with the value 0; a missing key has already returned
    // above.
    if (viewed == 0)
        SendAttribution("REWARDED_1", tokens.REWARDED_1);
    else if (viewed == 9)
        SendAttribution("REWARDED_10", tokens.REWARDED_10);
    else if (viewed == 24)
        SendAttribution("REWARDED_25", tokens.REWARDED_25);
}

void AdsManager::BannerAdLoadedEvent() {
    LogInfo("Banner loaded");
}

void AdsManager::BannerAdLoadFailedEvent(const AdError& error) {
    LogInfo("Banner error: " + error.description);
}
