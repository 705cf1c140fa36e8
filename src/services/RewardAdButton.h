#pragma once
// On a button that offers a rewarded video: the button is interactable while the ad network says a
// video can be shown, turns non-interactable when a rewarded video closes, and interactable again at
// the next availability report.
#include "engine/Component.h"

class Button;

class RewardAdButton : public ComponentBase<RewardAdButton> {
  public:
    RewardAdButton() = default;
    RewardAdButton(const RewardAdButton& other) : ComponentBase<RewardAdButton>(other) {}
    ~RewardAdButton() override;

    /// The button on the same object (found when enabled).
    Button* thisButton = nullptr;

    /// OnRewardedAvailable.
    void UpdateAvailability();
    /// The network's rewarded-video-closed notification.
    void HandleRewardedClose();

    void OnEnable() override;
};
