#pragma once
/// The offline network that the desktop, web and headless builds ship with. It always "has" ads:
/// - an interstitial is ready interstitialLoadSeconds (1 s of game time) after each load request,
///   unless interstitials are switched off (then the load fails);
/// - rewarded videos are available from the first Update on, unless switched off; the one shown is
///   used up and the next is available as soon as it closes;
/// - the banner loads at the first Update after its request and stays.
/// A shown ad stays on screen (screen()) until Watch (played to its end: a rewarded video pays out,
/// then closes), Close (closed early: pays nothing) or a tap on its close control (PressClose). Game
/// time alone never ends an ad; it only runs the countdown the overlay shows.
/// Output channel: {"ad":"interstitial","action":"show"}, {"ad":"rewarded","action":"show",
/// "placement":"EndCoins"}, then "reward" (rewarded only) and "close", both with the placement for a
/// rewarded video.
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "ports/AdNetworkPort.h"

class LocalAdNetwork : public AdNetworkPort {
  public:
    struct Settings {
        float interstitialLoadSeconds = 1.0f;
        /// Length of an interstitial; its close control shows after interstitialCloseAfter seconds.
        float interstitialSeconds = 5.0f;
        float interstitialCloseAfter = 3.0f;
        /// Length of a rewarded video; closing it before the end pays nothing. The close control
        /// shows after rewardedCloseAfter seconds.
        float rewardedSeconds = 15.0f;
        float rewardedCloseAfter = 5.0f;
    };

    enum class AdKind { Interstitial, Rewarded };

    /// The full-screen ad as the renderer draws it: an "Advertisement" overlay with a countdown and,
    /// once allowed, a close control.
    struct AdScreen {
        bool visible = false;
        AdKind kind = AdKind::Interstitial;
        std::string placement;  // rewarded only
        float secondsShown = 0.0f;
        float length = 0.0f;
        float closeAfter = 0.0f;
        bool canClose() const;
        /// Played to its end (a rewarded video then pays out when closed).
        bool finished() const;
        /// Whole seconds left of the countdown (0 once finished).
        int countdown() const;
    };

    /// The banner strip at the bottom (or top) of the screen.
    struct BannerStrip {
        bool visible = false;
        BannerPosition position = BannerPosition::Bottom;
        /// Height in the 1080 x 1920 reference screen (50 points at 3x).
        float height = 150.0f;
    };

    LocalAdNetwork() : LocalAdNetwork(Settings{}) {}
    explicit LocalAdNetwork(Settings settings);

    void ValidateIntegration() override {}
    void LoadInterstitial() override;
    bool IsInterstitialReady() const override { return interstitial == InterstitialState::Ready; }
    void ShowInterstitial() override;
    bool IsRewardedVideoAvailable() const override { return rewardedFill && !screenState.visible; }
    void ShowRewardedVideo(const std::string& placementName) override;
    void LoadBanner(BannerSize size, BannerPosition position) override;
    bool IsFullScreenAdShown() const override { return screenState.visible; }
    void Update(float deltaTime) override;

    // The headless runner's commands; each delivers its notifications at once. ---------------------
    /// `ads rewarded on|off`: reports rewarded videos available or not (on every call).
    void SetRewardedFill(bool on);
    /// `ads interstitial on|off`: on makes an interstitial ready now (unless one is on screen);
    /// off fails a load under way, drops a loaded one and fails later loads.
    void SetInterstitialFill(bool on);
    /// `ad watch`: the ad on screen plays to its end and closes. False when none is on screen.
    bool Watch();
    /// `ad close`: the ad on screen is closed early. False when none is on screen.
    bool Close();
    /// A tap on the overlay's close control: ignored until closing is allowed; after a rewarded
    /// video's end it pays out as Watch does.
    bool PressClose();
    /// For tests: while on, rewarded videos are still reported available but every show fails with
    /// an error, as a real network's can when the video it said was ready does not play.
    void SetRewardedShowFails(bool on) { rewardedShowFails = on; }
    /// For tests: the banner fails to load ("No fill") when off.
    void SetBannerFill(bool on) { bannerFill = on; }

    const AdScreen& screen() const { return screenState; }
    const BannerStrip& banner() const { return bannerState; }
    bool rewardedFillOn() const { return rewardedFill; }
    bool interstitialFillOn() const { return interstitialFill; }

  private:
    enum class InterstitialState { None, Loading, Ready };
    void Post(std::function<void()> notification);
    void Deliver();
    void EndAd(bool paid);

    Settings settings;
    InterstitialState interstitial = InterstitialState::None;
    float interstitialLoadLeft = 0.0f;
    bool interstitialFill = true;
    bool rewardedFill = true;
    bool rewardedShowFails = false;
    bool bannerFill = true;
    bool bannerRequested = false;
    bool bannerPending = false;
    AdScreen screenState;
    BannerStrip bannerState;
    std::deque<std::function<void()>> queue;
    bool delivering = false;
};
