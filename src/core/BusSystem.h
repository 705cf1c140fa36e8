#pragma once
// The game's event bus: one typed slot per game event and one raiser per slot. Components subscribe
// their own member functions when they are enabled (a BusSubscriptions set releases them when the
// component is disabled or destroyed); whoever has something to announce calls the raiser. Every handler runs
// synchronously, oldest subscription first, before the raiser continues; handlers may raise further events,
// which run nested. See BusEvent for how the lists behave while they are being raised.
//
//     subs.Add(BusSystem::OnKnitPlaced, this, &UIManager::HandleKnitPlaced);   // OnEnable
//     BusSystem::CallKnitPlaced(true);
//
// Every event is declared once, in KNIT_BUS_EVENTS below: its slot, its raiser, its trace name,
// UnsubscribeAll and ClearAll all come from that one line. To add an event, add its line there.
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/IntGrid.h"
#include "core/ShopPurchase.h"
#include "engine/BusEvent.h"
#include "engine/Math.h"

// X(event, raiser[, payload type]): one line per event.
#define KNIT_BUS_EVENTS(X)                                             \
    /* Knitting input and the stitch engine. */                        \
    X(OnSelectColor, CallSelectColor, int)                             \
    X(OnChangeInputState, CallChangeInputState, bool)                  \
    X(OnRemoveToolChangeState, CallRemoveToolChangeState, bool)        \
    X(OnUpdateStickPosition, CallUpdateStickPosition)                  \
    X(OnLevelPatternInit, CallLevelPatternInit)                        \
    X(OnKnitPlaced, CallKnitPlaced, bool)                              \
    X(OnBonusKnitPlaced, CallBonusKnitPlaced, Vector3)                 \
    X(OnLevelActionEnd, CallLevelActionEnd, const IntGrid&)            \
    X(OnLevelEndResult, CallLevelEndResult, float)                     \
    X(OnRestartRequestUI, CallRestartRequestUI)                        \
    X(OnLevelEndInspectOver, CallLevelInspectOver)                     \
    X(OnLevelRestart, CallLevelRestart)                                \
    /* Level and customer flow. */                                     \
    X(OnLevelStart, CallLevelStart, int)                               \
    X(OnBonusLevelStart, CallBonusLevelStart, int)                     \
    X(OnTableSettled, CallTableSettled)                                \
    X(OnNextItem, CallNextItem)                                        \
    X(OnItemDoneViewProgress, CallItemDoneViewProgress)                \
    X(OnContinueNewClientGameDone, CallContinueNewClientGameDone)      \
    X(OnItemDoneBonus, CallItemDoneBonus)                              \
    X(OnClientInspectionStart, CallClientInspectionStart)              \
    X(OnClientCanSkip, CallClientCanSkip)                              \
    X(OnClientDone, CallClientDone)                                    \
    X(OnEndScreenShow, CallEndScreenShow)                              \
    X(OnEndChallengeScreenShow, CallEndChallengeScreenShow)            \
    X(OnClientInit, CallClientInit)                                    \
    X(OnClientRequestDone, CallClientRequestDone)                      \
    X(OnClientLeave, CallClientLeave)                                  \
    X(OnLevelNext, CallLevelNext)                                      \
    X(OnUnlockNewLevels, CallUnlockNewLevels, const std::vector<int>&) \
    X(OnClickChallengeButton, CallClickChallengeButton, int)           \
    /* Boosters, coins, looks and sound. */                            \
    X(OnAutoBonusStart, CallAutoBonusStart)                            \
    X(OnAutoBonusStop, CallAutoBonusStop)                              \
    X(OnCoinBonusStart, CallCoinBonusStart)                            \
    X(OnCoinBonusStop, CallCoinBonusStop)                              \
    X(OnUpdateCoinUI, CallUpdateCoinUI)                                \
    X(OnSpawnCoinFly, CallSpawnCoinFly)                                \
    X(OnNeedlesMaterialUpdated, CallNeedlesMaterialUpdated)            \
    X(OnPatternMaterialUpdated, CallPatternMaterialUpdated)            \
    X(OnTableMaterialUpdated, CallTableMaterialUpdated)                \
    X(OnTableColorUpdate, CallTableColorUpdate)                        \
    X(OnButtonClickSound, CallButtonClickSound)                        \
    X(OnUnlockItemAudio, CallUnlockItemAudio)                          \
    /* The normal claim (its coins) and a purchase in the shop. */     \
    X(OnClaimNormal, CallClaimNormal, int)                             \
    X(OnShopPurchase, CallShopPurchase, const ShopPurchase&)           \
    /* Advertising. */                                                 \
    X(OnInterstitialClose, CallInterstitialClose)                      \
    X(OnRewardedAvailable, CallRewardedAvailable)                      \
    X(OnRewardedUnlockShop, CallRewardedUnlockShop)                    \
    X(OnRewardedUnlock3X, CallRewardedUnlock3X)                        \
    X(OnRewardedUnlockCoinFly, CallRewardedUnlockCoinFly)              \
    X(OnRewardedUnlockChallenge, CallRewardedUnlockChallenge)          \
    X(OnRewardedUnlockBox, CallRewardedUnlockBox)                      \
    X(OnRewardedShowFailed, CallRewardedShowFailed)

class BusSystem {
  public:
    BusSystem() = delete;

#define KNIT_BUS_DECLARE_EVENT(event, raiser, ...) static inline BusEvent<__VA_ARGS__> event;
    KNIT_BUS_EVENTS(KNIT_BUS_DECLARE_EVENT)
#undef KNIT_BUS_DECLARE_EVENT

    // Raisers. Each one reports to the trace hook (when set) and then calls the handlers.
#define KNIT_BUS_DECLARE_RAISER(event, raiser, ...) static void raiser(__VA_ARGS__ __VA_OPT__(payload));
    KNIT_BUS_EVENTS(KNIT_BUS_DECLARE_RAISER)
#undef KNIT_BUS_DECLARE_RAISER

    /// Called by every raiser before its handlers run, only while set: the event's name and its
    /// payload as JSON (a grid as an array of arrays, a list as an array, a 3-vector as [x,y,z]),
    /// or nullptr for an event without payload. Used by the headless runner's --trace.
    using TraceHook = void (*)(const char* eventName, const nlohmann::json* arg);
    static inline TraceHook traceHook = nullptr;

    /// Removes every handler of `receiver` from every event. Component destructors call it so that
    /// the bus never calls into a dead component; pass the pointer the handlers were subscribed with.
    static void UnsubscribeAll(const void* receiver);

    /// Empties every event's list. For tests, so that no subscription leaks from one case into the
    /// next.
    static void ClearAll();
};
