/*
 * Keeps a button's interactable state in step with rewarded videos: enabling reads the network's
 * answer through AdsManager, and two event handlers change it afterwards.
 */
#include "services/RewardAdButton.h"

#include "core/BusSystem.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "ports/AdNetworkPort.h"
#include "services/AdsManager.h"

RewardAdButton::~RewardAdButton() {
    AdNetwork().UnsubscribeAll(this);
}

void RewardAdButton::OnEnable() {
    thisButton = sceneObject()->GetComponent<Button>();
    // Sets the starting state, since the handlers below act only on later events.
    if (thisButton) thisButton->SetInteractable(AdsManager::Instance()->RewardedVideoReady());
    subs.Add(BusSystem::OnRewardedAvailable, this, &RewardAdButton::UpdateAvailability);
    subs.Add(AdNetwork().OnRewardedVideoAdClosed, this, &RewardAdButton::HandleRewardedClose);
}

void RewardAdButton::UpdateAvailability() {
    if (thisButton) thisButton->SetInteractable(true);
}

void RewardAdButton::HandleRewardedClose() {
    if (thisButton) thisButton->SetInteractable(false);
}
