#include "services/Ledger.h"

#include <cstdarg>
#include <cstdio>

#include "board/NodeMatrix.h"
#include "core/BusSystem.h"
#include "engine/Clock.h"
#include "flow/GameManager.h"
#include "ports/AdNetworkPort.h"
#include "ports/AppData.h"
#include "services/AdsManager.h"
#include "ui/Coin.h"
#include "ui/UIManager.h"

Ledger::~Ledger() {
    AdNetwork().UnsubscribeAll(this);
}

void Ledger::Awake() {
    file = JsonLinesFile(ServiceFilePath(AppDataDir(), kFileName));
}

void Ledger::OnEnable() {
    subs.Add(BusSystem::OnLevelStart, this, &Ledger::HandleLevelStart);
    subs.Add(BusSystem::OnBonusLevelStart, this, &Ledger::HandleBonusLevelStart);
    subs.Add(BusSystem::OnClaimNormal, this, &Ledger::HandleClaimNormal);
    subs.Add(BusSystem::OnRewardedUnlock3X, this, &Ledger::HandleRewardedClaim);
    subs.Add(BusSystem::OnRewardedUnlockCoinFly, this, &Ledger::HandleMoneyBag);
    subs.Add(BusSystem::OnBonusKnitPlaced, this, &Ledger::HandleStitchCoin);
    subs.Add(BusSystem::OnCoinBonusStop, this, &Ledger::FlushStitchCoins);
    subs.Add(BusSystem::OnItemDoneBonus, this, &Ledger::HandleItemDoneBonus);
    subs.Add(BusSystem::OnLevelEndResult, this, &Ledger::HandleItemResult);
    subs.Add(BusSystem::OnShopPurchase, this, &Ledger::HandleShopPurchase);
    AdNetworkPort& network = AdNetwork();
    subs.Add(network.OnInterstitialAdOpened, this, &Ledger::HandleInterstitialOpened);
    subs.Add(network.OnRewardedVideoAdRewarded, this, &Ledger::HandleRewardedPaid);
    subs.Add(network.OnRewardedVideoAdClosed, this, &Ledger::HandleRewardedClosed);
}

void Ledger::Start() {
    const GameManager& game = *GameManager::Instance();
    levelKind = game.isBonusLevel ? "bonus" : "level";
    levelNumber = game.isBonusLevel ? game.currentBonusLevel : game.currentLevel;
}

void Ledger::OnDisable() {
    // Quitting in the middle of a gold rush or a bonus item: what it has paid so far.
    FlushStitchCoins();
}

void Ledger::OnApplicationFocus(bool hasFocus) {
    // The page or the app may be closed while it is away.
    if (!hasFocus) FlushStitchCoins();
}

void Ledger::Write(const char* format, ...) {
    if (!keeping()) return;
    // Every value is a number or one of the fixed names of this file: nothing to escape.
    char line[224];
    const int head = std::snprintf(line, sizeof line,
                                   "{\"time\":\"%s\",\"ledger\":", FormatUtcTime(WallClockNow()).c_str());
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + head, sizeof line - head - 1, format, args);
    va_end(args);
    file.AppendText(std::string(line) + "}");
}

// Levels and items ----------------------------------------------------------------------------------

void Ledger::HandleLevelStart(int level) {
    levelKind = GameManager::Instance()->isChallengeLevel ? "challenge" : "level";
    levelNumber = level;
}

void Ledger::HandleBonusLevelStart(int bonus) {
    levelKind = "bonus";
    levelNumber = bonus;
}

void Ledger::HandleItemResult(float match) {
    // The item is over: so are the stitch coins of a bonus item.
    FlushStitchCoins();
    Write("\"item\",\"analyticsLevel\":%d,\"match\":%.4f,\"passed\":%s",
          GameManager::Instance()->currentAnalyticsLevel, static_cast<double>(match),
          match < NodeMatrix::kPassMark ? "false" : "true");
}

// Coins ---------------------------------------------------------------------------------------------

void Ledger::Credit(int coins, const char* source) {
    Write("\"credit\",\"coins\":%d,\"source\":\"%s\",\"kind\":\"%s\",\"level\":%d", coins, source, levelKind,
          levelNumber);
}

void Ledger::HandleClaimNormal(int coins) {
    Credit(coins, "claim");
}

void Ledger::HandleRewardedClaim() {
    Credit(UIManager::kRewardedClaimCoins * Coin::kEndLevelCoinValue, "rewardedClaim");
}

void Ledger::HandleMoneyBag() {
    // As the bag itself: one video pays one burst, however often the network reports its payout.
    if (bagPaid) return;
    bagPaid = true;
    Credit(UIManager::kMoneyBagCoins * Coin::kMoneyBagCoinValue, "moneyBag");
}

void Ledger::HandleStitchCoin(Vector3) {
    // What the interface's coin for this stitch brings when it lands.
    const GameManager& game = *GameManager::Instance();
    const char* source = game.isBonusLevel ? "bonusStitches" : "goldRush";
    if (stitchSource != source) FlushStitchCoins();
    stitchSource = source;
    stitchCoins += game.isBonusLevel || game.isGoldRush ? Coin::kStitchCoinValue : Coin::kEndLevelCoinValue;
}

void Ledger::FlushStitchCoins() {
    if (stitchCoins == 0) return;
    const int coins = stitchCoins;
    stitchCoins = 0;
    Credit(coins, stitchSource);
}

void Ledger::HandleItemDoneBonus() {
    if (GameManager::Instance()->isChallengeLevel) Credit(UIManager::kChallengeReward, "challenge");
}

void Ledger::HandleShopPurchase(const ShopPurchase& purchase) {
    static constexpr const char* kCategories[] = {"needles", "patterns", "backgrounds"};
    const bool known = purchase.category >= 0 && purchase.category < 3;
    Write("\"spend\",\"coins\":%d,\"category\":\"%s\",\"item\":%d", purchase.coins,
          known ? kCategories[purchase.category] : "", purchase.item);
}

// Ads -----------------------------------------------------------------------------------------------

void Ledger::HandleInterstitialOpened() {
    Write("\"ad\",\"format\":\"interstitial\",\"kind\":\"%s\",\"level\":%d", levelKind, levelNumber);
}

void Ledger::HandleRewardedPaid(const AdPlacementInfo&) {
    rewardedPaid = true;
}

void Ledger::HandleRewardedClosed() {
    // The placement the game asked for, whose reward it pays: only one video is on screen at a time.
    Write("\"ad\",\"format\":\"rewarded\",\"placement\":\"%s\",\"kind\":\"%s\",\"level\":%d,\"paid\":%s",
          AdsManager::PlacementName(AdsManager::Instance()->currentPlacement), levelKind, levelNumber,
          rewardedPaid ? "true" : "false");
    rewardedPaid = false;
    bagPaid = false;
}
