/*
 * Simulates an ad network without leaving the process. A load or show request changes the state at
 * once but only queues its notifications; they reach the game when Deliver runs, at the end of
 * Update, of the fill switches and of EndAd. One AdScreen holds whichever full-screen ad is up, so
 * an interstitial and a rewarded video exclude each other. Update advances the load wait and the
 * shown seconds, while Watch, Close and PressClose all end the ad through EndAd.
 */
#include "ports/LocalAdNetwork.h"

#include <cmath>
#include "ports/AdOverlay.h"
#include "ports/OutputEvents.h"

namespace {

// Float game time summed frame by frame: a wait that is due within this margin counts as done.
constexpr float kTimeSlack = 1e-4f;

const AdError kNoFill{509, "No fill"};

const AdError kNotReady{510, "No ad is ready"};

const AdError kAlreadyShowing{511, "An ad is already on screen"};
const AdError kShowError{520, "The video could not be played"};
}  // namespace

bool LocalAdNetwork::AdScreen::canClose() const {
    return visible && secondsShown + kTimeSlack >= closeAfter;
}

bool LocalAdNetwork::AdScreen::finished() const {
    return visible && secondsShown + kTimeSlack >= length;
}

// Rounds up, so a 15 s video shows 15 until a full second has passed. Subtracting the slack keeps
// a sum of 13.99995 from showing 2 where 1 is due.
int LocalAdNetwork::AdScreen::countdown() const {
    if (!visible || finished()) return 0;
    return static_cast<int>(std::ceil(length - secondsShown - kTimeSlack));
}

// Only queued here, which gives the game time to subscribe. The closure reads rewardedFill when it
// runs, not when it is posted.
LocalAdNetwork::LocalAdNetwork(Settings s) : settings(s) {
    // The first videos are "loaded" by the time the game looks: announced at the first Update.
    Post([this] { OnRewardedVideoAvailabilityChanged.Raise(rewardedFill); });
}

void LocalAdNetwork::Post(std::function<void()> notification) {
    queue.push_back(std::move(notification));
}

// Runs notifications in posting order, including those that handlers add meanwhile. A nested call
// returns at once, so one handler finishes before the next notification starts.
void LocalAdNetwork::Deliver() {
    if (delivering) return;  // a handler called back in: the loop below picks up what it posted
    delivering = true;
    while (!queue.empty()) {
        std::function<void()> next = std::move(queue.front());
        queue.pop_front();
        next();
    }
    delivering = false;
}

// A repeated request never restarts the wait: a ready ad is announced again, a load under way goes
// on. Whether there is fill is decided when the wait ends, in Update.
void LocalAdNetwork::LoadInterstitial() {
    if (interstitial == InterstitialState::Ready) {
        Post([this] { OnInterstitialAdReady.Raise(); });
        return;
    }
    if (interstitial == InterstitialState::Loading) return;
    interstitial = InterstitialState::Loading;
    interstitialLoadLeft = settings.interstitialLoadSeconds;
}

void LocalAdNetwork::ShowInterstitial() {
    // Tested before readiness, so a refused show leaves a loaded interstitial in place for later.
    if (screenState.visible) {
        Post([this] { OnInterstitialAdShowFailed.Raise(kAlreadyShowing); });
        return;
    }
    if (interstitial != InterstitialState::Ready) {
        Post([this] { OnInterstitialAdShowFailed.Raise(kNotReady); });
        return;
    }
    // Showing uses the ad up; the next one needs a new load.
    interstitial = InterstitialState::None;
    screenState = AdScreen{};
    screenState.visible = true;
    screenState.kind = AdKind::Interstitial;
    screenState.length = settings.interstitialSeconds;
    screenState.closeAfter = settings.interstitialCloseAfter;
    EmitOutput({{"ad", "interstitial"}, {"action", "show"}});
    Post([this] { OnInterstitialAdOpened.Raise(); });
    Post([this] { OnInterstitialAdShowSucceeded.Raise(); });
}

void LocalAdNetwork::ShowRewardedVideo(const std::string& placementName) {
    if (screenState.visible) {
        Post([this] { OnRewardedVideoAdShowFailed.Raise(kAlreadyShowing); });
        return;
    }
    if (!rewardedFill) {
        Post([this] { OnRewardedVideoAdShowFailed.Raise(kNoFill); });
        return;
    }
    if (rewardedShowFails) {
        Post([this] { OnRewardedVideoAdShowFailed.Raise(kShowError); });
        return;
    }
    screenState = AdScreen{};
    screenState.visible = true;
    screenState.kind = AdKind::Rewarded;
    screenState.placement = placementName;
    screenState.length = settings.rewardedSeconds;
    screenState.closeAfter = settings.rewardedCloseAfter;
    EmitOutput({{"ad", "rewarded"}, {"action", "show"}, {"placement", placementName}});
    Post([this] { OnRewardedVideoAdOpened.Raise(); });
    // The video on screen is used up until it closes.
    Post([this] { OnRewardedVideoAvailabilityChanged.Raise(false); });
}

// The request flag is never cleared, so later calls change nothing, not even the position, and a
// failed load is not retried.
void LocalAdNetwork::LoadBanner(BannerSize, BannerPosition position) {
    if (bannerRequested) return;  // one banner, never reloaded
    bannerRequested = true;
    bannerPending = true;
    bannerState.position = position;
}

// Deliver comes last, so whatever this step completes is announced in the same call. A load
// requested by a handler starts counting at the next Update.
void LocalAdNetwork::Update(float deltaTime) {
    if (screenState.visible) screenState.secondsShown += deltaTime;
    if (interstitial == InterstitialState::Loading) {
        interstitialLoadLeft -= deltaTime;
        if (interstitialLoadLeft <= kTimeSlack) {
            if (interstitialFill) {
                interstitial = InterstitialState::Ready;
                Post([this] { OnInterstitialAdReady.Raise(); });
            } else {
                interstitial = InterstitialState::None;
                Post([this] { OnInterstitialAdLoadFailed.Raise(kNoFill); });
            }
        }
    }
    if (bannerPending) {
        bannerPending = false;
        if (bannerFill) {
            bannerState.visible = true;
            Post([this] { OnBannerAdLoaded.Raise(); });
        } else {
            Post([this] { OnBannerAdLoadFailed.Raise(kNoFill); });
        }
    }
    Deliver();
}

void LocalAdNetwork::SetRewardedFill(bool on) {
    rewardedFill = on;
    // Captured now, unlike in the constructor. While a full-screen ad is up this is false even
    // when switching on.
    bool available = IsRewardedVideoAvailable();
    Post([this, available] { OnRewardedVideoAvailabilityChanged.Raise(available); });
    Deliver();
}

void LocalAdNetwork::SetInterstitialFill(bool on) {
    interstitialFill = on;
    bool interstitialOnScreen = screenState.visible && screenState.kind == AdKind::Interstitial;
    if (on) {
        // Switching on also cuts short a load under way, without waiting out its remaining
        // seconds.
        if (interstitial != InterstitialState::Ready && !interstitialOnScreen) {
            interstitial = InterstitialState::Ready;
            Post([this] { OnInterstitialAdReady.Raise(); });
        }
    } else if (interstitial == InterstitialState::Loading) {
        interstitial = InterstitialState::None;
        Post([this] { OnInterstitialAdLoadFailed.Raise(kNoFill); });
    } else {
        interstitial = InterstitialState::None;  // a loaded one has expired
    }
    Deliver();
}

void LocalAdNetwork::EndAd(bool paid) {
    AdScreen ended = screenState;
    // Cleared before the handlers run, so they see no ad on screen and can show the next one.
    screenState = AdScreen{};
    if (ended.kind == AdKind::Interstitial) {
        EmitOutput({{"ad", "interstitial"}, {"action", "close"}});
        Post([this] { OnInterstitialAdClosed.Raise(); });
    } else {
        std::string placement = ended.placement;
        if (paid) {
            EmitOutput({{"ad", "rewarded"}, {"action", "reward"}, {"placement", placement}});
            // Captures placement by value: when EndAd is called from a handler, the closure runs
            // after this function has returned. The reward is queued ahead of the close
            // notification.
            Post([this, placement] {
                OnRewardedVideoAdRewarded.Raise(AdPlacementInfo{placement, "Reward", 1});
            });
        }
        EmitOutput({{"ad", "rewarded"}, {"action", "close"}, {"placement", placement}});
        Post([this] { OnRewardedVideoAdClosed.Raise(); });
        if (rewardedFill) Post([this] { OnRewardedVideoAvailabilityChanged.Raise(rewardedFill); });
    }
    Deliver();
}

// Pays for a rewarded video however few seconds were shown.
bool LocalAdNetwork::Watch() {
    if (!screenState.visible) return false;
    EndAd(/*paid=*/true);
    return true;
}

// Ignores closeAfter, and pays nothing even if the video has finished.
bool LocalAdNetwork::Close() {
    if (!screenState.visible) return false;
    EndAd(/*paid=*/false);
    return true;
}

// With the default settings a tap on a rewarded video does nothing before 5 s, closes unpaid from
// 5 s, and pays from 15 s.
bool LocalAdNetwork::PressClose() {
    if (!screenState.canClose()) return false;
    EndAd(/*paid=*/screenState.kind == AdKind::Rewarded && screenState.finished());
    return true;
}
