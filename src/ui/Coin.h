#pragma once
// One flying coin on the coin layer. It is a copy of the coin template, flies to the counter and is
// credited when it lands, then goes back to the interface's pool of coins (destroyed when it came
// from none):
//   Init         a stitch coin: straight to the counter in 0.6 s (in-cubic), 1 coin;
//   InitEndLevel a claimed coin: after a random wait of 0..0.5 s, 1 s out-sine to a scattered point
//                near its start, then 1 s in-cubic to the counter, 10 coins;
//   InitCoinFly  a money-bag coin: the same flight, 100 coins.
// Each landing adds to the wallet (ShopManager::AddCoins, which hands the save to the writer without
// waiting) and raises OnUpdateCoinUI. LandNow ends a flight at once and credits it (the game is being
// closed or sent away while coins are in the air).
// The landing point is read once, when the flight starts.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

class UIManager;
class UIRect;

class Coin : public ComponentBase<Coin> {
  public:
    /// The point of the scatter move: the start offset by a random amount, depth 0.
    Vector3 firstWaveTarget{0.0f};
    /// The interface whose pool the coin goes back to when it lands.
    Ref<UIManager> returnTo;

    static constexpr float kStitchFlight = 0.6f;
    static constexpr float kWaveFlight = 1.0f;
    static constexpr float kMaxStartWait = 0.5f;
    static constexpr int kStitchCoinValue = 1;
    static constexpr int kEndLevelCoinValue = 10;
    static constexpr int kMoneyBagCoinValue = 100;

    void Init(UIRect* target);
    void InitEndLevel(UIRect* target);
    void InitCoinFly(UIRect* target);

    /// Whether the coin has landed (and been credited).
    bool landed() const { return hasLanded; }
    /// Whether the coin is on its way to the counter, to be credited when it lands.
    bool flying() const { return pendingValue > 0; }
    /// Ends the flight here and now: the coin is credited as at its landing. Nothing when not flying.
    void LandNow();

  private:
    void StartWaveFlight(UIRect* target, int value);
    void Land();

    bool hasLanded = false;
    int pendingValue = 0;  // what the flight credits when it lands; 0 while not flying
};
