#include "ui/MoneyFly.h"

#include <algorithm>

#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "flow/GameManager.h"
#include "services/AdsManager.h"

namespace {

constexpr const char* kStartFly = "StartFly";
constexpr int kAxisX = 0;
constexpr int kAxisZ = 2;

}  // namespace

void MoneyFly::OnEnable() {
    if (resuming) {
        // Its tweens and its delayed start ran on while it was hidden.
        resuming = false;
        return;
    }
    PlaceAtStart();
    Invoke(kStartFly, startDelay);
}

void MoneyFly::Update() {
    const bool paused = GameManager::Instance()->isPaused;
    if (paused == held) return;
    held = paused;
    scene()->tweens().SetOwnerPlaying(this, !held);
}

void MoneyFly::GiveBack() {
    if (!rewardPending) return;
    rewardPending = false;
    isClicked = false;
    resuming = true;
    sceneObject()->SetActive(true);
    resuming = false;
}

void MoneyFly::ResetFly() {
    scene()->tweens().KillTarget(transform());
    PlaceAtStart();
    Invoke(kStartFly, startDelay);
}

// How much wider than the reference screen's the view is: a tablet's shorter screen shows more at
// the sides, and the flight reaches that much further so that it still starts and ends out of sight.
float MoneyFly::Reach() {
    const float aspect = Screen::width() / Screen::height();
    return std::max(1.0f, aspect * Screen::referenceHeight / Screen::referenceWidth);
}

void MoneyFly::PlaceAtStart() {
    Vector3 start = startingPosition;
    start.x *= Reach();
    transform()->SetLocalPosition(start);
    isClicked = false;
}

void MoneyFly::StartFly() {
    isClicked = false;
    // Shown and reset in the same frame, the bag is started twice: the second start replaces the
    // first, so the two build one motion instead of two tweens fighting over each axis.
    TweenManager& tweens = scene()->tweens();
    tweens.KillTarget(transform());

    const float z = transform()->localPosition().z;
    // From the top of the sweep to its bottom and back, entered half-way: the bag starts at its
    // current height, moving down.
    tweens.LocalMoveAxis(transform(), kAxisZ, z - amplitude, waveDuration)
        .SetFrom(z + amplitude)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo)
        .SetOwner(this)
        .Goto(waveDuration * 0.5f, true);
    tweens.LocalMoveAxis(transform(), kAxisX, endXValue * Reach(), duration)
        .SetEase(Ease::Linear)
        .SetOwner(this);
    // Started while the game is paused (its delay ran out behind a panel): it waits at its start.
    if (held) tweens.SetOwnerPlaying(this, false);
}

void MoneyFly::OnFingerDown() {
    if (isClicked) return;
    // Only a tap that a video can answer takes the bag. While none can be shown (the network has
    // not loaded the next one yet, or has none to give) the bag flies on, and a later tap may still
    // have it, instead of vanishing for nothing.
    AdsManager* ads = AdsManager::Instance();
    if (!ads->isRVready || !ads->RewardedVideoReady()) return;
    isClicked = true;
    rewardPending = true;
    ads->ShowRewardedVideo(GameManager::RewardedPlacement::GameCoinFly);
    sceneObject()->SetActive(false);
}

bool MoneyFly::TakeReward() {
    const bool pending = rewardPending;
    rewardPending = false;
    return pending;
}

bool MoneyFly::ReceiveMessage(std::string_view method) {
    if (method == kStartFly) {
        StartFly();
        return true;
    }
    return false;
}
