/*
 * Each start records what the coin is worth in pendingValue and builds a tween sequence owned by
 * the coin. The sequence's completion and LandNow both end in Land, which pays the wallet and
 * gives the coin up.
 */
#include "ui/Coin.h"

#include "core/BusSystem.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/ui/UIRect.h"
#include "meta/ShopManager.h"
#include "ui/UIManager.h"

namespace {

// Without a target the coin's own position serves, so the flight still runs and pays.
Vector3 LandingPoint(UIRect* target, Transform* fallback) {
    return target ? target->transform()->position() : fallback->position();
}

}  // namespace

// Clearing hasLanded lets a coin from the pool land again.
void Coin::Init(UIRect* target) {
    hasLanded = false;
    pendingValue = kStitchCoinValue;
    TweenManager& tweens = scene()->tweens();
    tweens.Sequence()
        .Append(
            tweens.Move(transform(), LandingPoint(target, transform()), kStitchFlight).SetEase(Ease::InCubic))
        .OnComplete([this] { Land(); })
        .SetOwner(this);
}

void Coin::InitEndLevel(UIRect* target) {
    StartWaveFlight(target, kEndLevelCoinValue);
}

void Coin::InitCoinFly(UIRect* target) {
    StartWaveFlight(target, kMoneyBagCoinValue);
}

// The wait delays both moves, so a flight takes 2 to 2.5 s.
void Coin::StartWaveFlight(UIRect* target, int value) {
    hasLanded = false;
    pendingValue = value;
    const int dx = Random::Range(-100, 100);
    const int dy = Random::Range(-100, 100);
    const Vector3 start = transform()->position();
    firstWaveTarget = Vector3(start.x + static_cast<float>(dx), start.y + static_cast<float>(dy), 0.0f);

    TweenManager& tweens = scene()->tweens();
    const Vector3 landing = LandingPoint(target, transform());
    tweens.Sequence()
        .Append(tweens.Move(transform(), firstWaveTarget, kWaveFlight).SetEase(Ease::OutSine))
        .Append(tweens.Move(transform(), landing, kWaveFlight).SetEase(Ease::InCubic))
        .PrependInterval(Random::Range(0.0f, kMaxStartWait))
        .OnComplete([this] { Land(); })
        .SetOwner(this);
}

// The sequence is killed first, so that it cannot go on moving a coin already back in the pool.
void Coin::LandNow() {
    if (!flying() || sceneObject()->isDestroyPending()) return;
    scene()->tweens().KillOwner(this);
    Land();
}

// The value is zeroed before the calls out, so flying() is already false there; the wallet is paid
// before the event announces it.
void Coin::Land() {
    if (hasLanded) return;
    hasLanded = true;
    const int value = pendingValue;
    pendingValue = 0;
    ShopManager::Instance()->AddCoins(value);
    BusSystem::CallUpdateCoinUI();
    if (returnTo)
        returnTo->ReturnCoin(this);
    else
        scene()->Destroy(sceneObject());
}
