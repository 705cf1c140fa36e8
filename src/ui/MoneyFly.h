#pragma once
// The flying money bag: a 3D object that waits a moment after it is shown (or reset), then drifts
// sideways to endXValue while bobbing up and down on its local z. A tap asks for a rewarded video
// with the GameCoinFly placement and hides the bag (while no video can be shown, a tap does nothing
// and the bag flies on); the interface pays the video's reward (a burst
// of coins from the bag's position) and asks the bag through TakeReward, so that one tap pays at
// most once however often the network reports the payout. A video that then fails to show gives
// the bag back (GiveBack), flying on. While the game is paused (the settings or the shop open, the
// window away), when nobody can tap it, the bag waits where it is.
#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"

class MoneyFly : public ComponentBase<MoneyFly> {
  public:
    /// The bag has been tapped since its last start.
    bool isClicked = false;
    /// Half-height of the bobbing, in local units.
    float amplitude = 1.0f;
    /// Seconds of one bobbing sweep (top to bottom).
    float waveDuration = 1.5f;
    /// Seconds of the sideways flight.
    float duration = 5.0f;
    /// Seconds from showing or resetting the bag to the start of its flight.
    float startDelay = 5.0f;
    Vector3 startingPosition{-4.03f, 0.93f, 2.8f};
    /// Local x at the end of the flight.
    float endXValue = 4.0f;

    /// Starts the bobbing (from the current height, downwards first) and the sideways flight.
    void StartFly();
    /// Stops the bag's tweens, puts it back at its start and starts it again after startDelay.
    void ResetFly();

    /// The reward of the video a tap asked for: true once per tap that asked for one, false for
    /// any further payout until the bag is tapped again.
    bool TakeReward();
    /// A tap asked for a video whose reward has not been taken yet.
    bool isRewardPending() const { return rewardPending; }
    /// The video a tap asked for could not be shown: the bag comes back where its flight has got
    /// to, flying on, and a later tap may ask again.
    void GiveBack();

    void OnEnable() override;
    void Update() override;
    void OnFingerDown() override;
    bool ReceiveMessage(std::string_view method) override;

  private:
    static float Reach();
    void PlaceAtStart();

    bool rewardPending = false;
    /// Shown again by GiveBack: the flight goes on instead of starting over.
    bool resuming = false;
    /// Its tweens are held for a pause.
    bool held = false;
};
