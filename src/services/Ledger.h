#pragma once
// The game's own ledger of what the analytics events leave out, for the designer's report: every
// coin credit with its source, every coin spent in the shop, every ad shown, every item's match. It
// listens to the bus and the ad network and appends one JSON line per record to
// <data dir>/ledger.jsonl (rotated and capped as the analytics log is); nothing of it is sent
// anywhere. Without a data directory it keeps nothing.
//
//   {"time":"…Z","ledger":"credit","coins":200,"source":"claim","kind":"level","level":3}
//   {"time":"…Z","ledger":"spend","coins":1000,"category":"needles","item":4}
//   {"time":"…Z","ledger":"ad","format":"rewarded","placement":"EndCoins","kind":"level","level":3,"paid":true}
//   {"time":"…Z","ledger":"ad","format":"interstitial","kind":"level","level":3}
//   {"time":"…Z","ledger":"item","analyticsLevel":12,"match":0.9375,"passed":true}
//
// Sources: "claim", "rewardedClaim", "moneyBag", "goldRush", "bonusStitches", "challenge". A credit
// is written when the coins are granted (they land in the wallet over the next seconds); the stitch
// coins of a gold rush or of a bonus item are summed into one line when the rush or the item ends.
// Kind and level: the level last started ("level", "bonus" or "challenge" and its number), so that
// what follows a level's end (its interstitial, say) still counts for it.
#include <string>

#include "core/ShopPurchase.h"
#include "engine/Component.h"
#include "engine/JsonLinesFile.h"
#include "engine/Math.h"
#include "engine/ServiceFiles.h"

struct AdPlacementInfo;

class Ledger : public ComponentBase<Ledger> {
  public:
    /// The file's name in the data directory.
    static constexpr const char* kFileName = "ledger.jsonl";

    Ledger() = default;
    Ledger(const Ledger& other) : ComponentBase<Ledger>(other) {}
    ~Ledger() override;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnApplicationFocus(bool hasFocus) override;

    const std::string& filePath() const { return file.path(); }

  private:
    void HandleLevelStart(int level);
    void HandleBonusLevelStart(int bonus);
    void HandleClaimNormal(int coins);
    void HandleRewardedClaim();
    void HandleMoneyBag();
    void HandleStitchCoin(Vector3);
    void HandleItemDoneBonus();
    void HandleItemResult(float match);
    void HandleShopPurchase(const ShopPurchase& purchase);
    void HandleInterstitialOpened();
    void HandleRewardedPaid(const AdPlacementInfo&);
    void HandleRewardedClosed();
    void FlushStitchCoins();

    void Credit(int coins, const char* source);
    /// Appends {"time":"…","ledger":<fields>}, the fields written by printf from format: the record's
    /// name ("credit", "spend", "ad", "item") and the rest.
    void Write(const char* format, ...);
    bool keeping() const { return !file.path().empty(); }

    JsonLinesFile file;
    // The level last started; before the first start, the one the save stands at.
    const char* levelKind = "level";
    int levelNumber = 0;
    // Stitch coins not yet written, and whose they are.
    int stitchCoins = 0;
    const char* stitchSource = nullptr;
    // The rewarded video on screen has paid out; its money-bag burst has been written.
    bool rewardedPaid = false;
    bool bagPaid = false;
};
