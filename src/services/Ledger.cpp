#include "services/Ledger.h"

#include <cmath>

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
    subs.Add(BusSystem::OnLevelActionEnd, this, &Ledger::HandleItemEnd);
    subs.Add(BusSystem::OnItemDoneBonus, this, &Ledger::HandleItemDoneBonus);
    subs.Add(BusSystem::OnLevelEndResult, this, &Ledger::HandleItemResult);
    subs.Add(BusSystem::OnShopPurchase, this, &Ledger::HandleShopPurchase);
    AdNetworkPort& network = AdNetwork();
    subs.Add(network.OnInterstitialAdOpened, this, &Ledger::HandleInterstitialOpened);
    subs.Add(network.OnRewardedVideoAdOpened, this, &Ledger::HandleRewardedOpened);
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

Ledger::Line Ledger::Begin(const char* record) const {
    return {{"time", FormatUtcTime(WallClockNow())}, {"ledger", record}};
}

void Ledger::AddLevel(Line& line) const {
    line["kind"] = levelKind;
    line["level"] = levelNumber;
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
    if (!keeping()) return;
    Line line = Begin("item");
    line["analyticsLevel"] = GameManager::Instance()->currentAnalyticsLevel;
    line["match"] = std::round(static_cast<double>(match) * 10000.0) / 10000.0;
    line["passed"] = !(match < NodeMatrix::kPassMark);
    file.Append(line);
}

// Coins ---------------------------------------------------------------------------------------------

void Ledger::Credit(int coins, const char* source) {
    if (!keeping()) return;
    Line line = Begin("credit");
    line["coins"] = coins;
    line["source"] = source;
    AddLevel(line);
    file.Append(line);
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

void Ledger::HandleItemEnd(const IntGrid&) {
    FlushStitchCoins();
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
    if (!keeping()) return;
    static constexpr const char* kCategories[] = {"needles", "patterns", "backgrounds"};
    Line line = Begin("spend");
    line["coins"] = purchase.coins;
    line["category"] = purchase.category >= 0 && purchase.category < 3 ? kCategories[purchase.category] : "";
    line["item"] = purchase.item;
    file.Append(line);
}

// Ads -----------------------------------------------------------------------------------------------

void Ledger::HandleInterstitialOpened() {
    if (!keeping()) return;
    Line line = Begin("ad");
    line["format"] = "interstitial";
    AddLevel(line);
    file.Append(line);
}

void Ledger::HandleRewardedOpened() {
    rewardedShown = true;
    rewardedPaid = false;
    bagPaid = false;
    rewardedPlacement = AdsManager::PlacementName(AdsManager::Instance()->currentPlacement);
}

void Ledger::HandleRewardedPaid(const AdPlacementInfo&) {
    rewardedPaid = true;
    // The placement whose reward the game pays.
    rewardedPlacement = AdsManager::PlacementName(AdsManager::Instance()->currentPlacement);
}

void Ledger::HandleRewardedClosed() {
    if (!rewardedShown) return;
    rewardedShown = false;
    if (!keeping()) return;
    Line line = Begin("ad");
    line["format"] = "rewarded";
    line["placement"] = rewardedPlacement;
    AddLevel(line);
    line["paid"] = rewardedPaid;
    file.Append(line);
}
