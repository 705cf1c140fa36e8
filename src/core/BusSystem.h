#pragma once
// The game's event bus: one typed slot per game event and one raiser per slot. Components subscribe
// their own member functions when they are enabled and unsubscribe them when they are disabled;
// whoever has something to announce calls the raiser. Every handler runs synchronously, oldest
// subscription first, before the raiser continues; handlers may raise further events, which run
// nested. See BusEvent for how the lists behave while they are being raised.
//
//     BusSystem::OnKnitPlaced.Subscribe(this, &UIManager::HandleKnitPlaced);   // OnEnable
//     BusSystem::OnKnitPlaced.Unsubscribe(this, &UIManager::HandleKnitPlaced); // OnDisable
//     BusSystem::CallKnitPlaced(true);
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/IntGrid.h"
#include "engine/BusEvent.h"
#include "engine/Math.h"

class BusSystem {
  public:
    BusSystem() = delete;

    // Knitting input and the stitch engine.
    static inline BusEvent<int> OnSelectColor;
    static inline BusEvent<bool> OnChangeInputState;
    static inline BusEvent<bool> OnRemoveToolChangeState;
    static inline BusEvent<> OnUpdateStickPosition;
    static inline BusEvent<> OnLevelPatternInit;
    static inline BusEvent<bool> OnKnitPlaced;
    static inline BusEvent<Vector3> OnBonusKnitPlaced;
    static inline BusEvent<const IntGrid&> OnLevelActionEnd;
    static inline BusEvent<float> OnLevelEndResult;
    static inline BusEvent<> OnRestartRequestUI;
    static inline BusEvent<> OnLevelEndInspectOver;
    static inline BusEvent<> OnLevelRestart;

    // Level and customer flow.
    static inline BusEvent<int> OnLevelStart;
    static inline BusEvent<int> OnBonusLevelStart;
    static inline BusEvent<> OnTableSettled;
    static inline BusEvent<> OnNextItem;
    static inline BusEvent<> OnItemDoneViewProgress;
    static inline BusEvent<> OnContinueNewClientGameDone;
    static inline BusEvent<> OnItemDoneBonus;
    static inline BusEvent<> OnClientInspectionStart;
    static inline BusEvent<> OnClientCanSkip;
    static inline BusEvent<> OnClientDone;
    static inline BusEvent<> OnEndScreenShow;
    static inline BusEvent<> OnEndChallengeScreenShow;
    static inline BusEvent<> OnClientInit;
    static inline BusEvent<> OnClientRequestDone;
    static inline BusEvent<> OnClientLeave;
    static inline BusEvent<> OnLevelNext;
    static inline BusEvent<const std::vector<int>&> OnUnlockNewLevels;
    static inline BusEvent<int> OnClickChallengeButton;

    // Boosters, coins, looks and sound.
    static inline BusEvent<> OnAutoBonusStart;
    static inline BusEvent<> OnAutoBonusStop;
    static inline BusEvent<> OnCoinBonusStart;
    static inline BusEvent<> OnCoinBonusStop;
    static inline BusEvent<> OnUpdateCoinUI;
    static inline BusEvent<> OnSpawnCoinFly;
    static inline BusEvent<> OnNeedlesMaterialUpdated;
    static inline BusEvent<> OnPatternMaterialUpdated;
    static inline BusEvent<> OnTableMaterialUpdated;
    static inline BusEvent<> OnTableColorUpdate;
    static inline BusEvent<> OnButtonClickSound;
    static inline BusEvent<> OnUnlockItemAudio;

    // Advertising.
    static inline BusEvent<> OnInterstitialClose;
    static inline BusEvent<> OnRewardedAvailable;
    static inline BusEvent<> OnRewardedUnlockShop;
    static inline BusEvent<> OnRewardedUnlock3X;
    static inline BusEvent<> OnRewardedUnlockCoinFly;
    static inline BusEvent<> OnRewardedUnlockChallenge;
    static inline BusEvent<> OnRewardedUnlockBox;

    // Raisers. Each one reports to the trace hook (when set) and then calls the handlers.
    // Knitting input and the stitch engine.
    static void CallSelectColor(int colorIndex);
    static void CallChangeInputState(bool hold);
    static void CallRemoveToolChangeState(bool hold);
    static void CallUpdateStickPosition();
    static void CallLevelPatternInit();
    static void CallKnitPlaced(bool correct);
    static void CallBonusKnitPlaced(Vector3 screenPosition);
    static void CallLevelActionEnd(const IntGrid& placed);
    static void CallLevelEndResult(float match);
    static void CallRestartRequestUI();
    static void CallLevelInspectOver();
    static void CallLevelRestart();

    // Level and customer flow.
    static void CallLevelStart(int level);
    static void CallBonusLevelStart(int bonusIndex);
    static void CallTableSettled();
    static void CallNextItem();
    static void CallItemDoneViewProgress();
    static void CallContinueNewClientGameDone();
    static void CallItemDoneBonus();
    static void CallClientInspectionStart();
    static void CallClientCanSkip();
    static void CallClientDone();
    static void CallEndScreenShow();
    static void CallEndChallengeScreenShow();
    static void CallClientInit();
    static void CallClientRequestDone();
    static void CallClientLeave();
    static void CallLevelNext();
    static void CallUnlockNewLevels(const std::vector<int>& challengeIndices);
    static void CallClickChallengeButton(int challengeIndex);

    // Boosters, coins, looks and sound.
    static void CallAutoBonusStart();
    static void CallAutoBonusStop();
    static void CallCoinBonusStart();
    static void CallCoinBonusStop();
    static void CallUpdateCoinUI();
    static void CallSpawnCoinFly();
    static void CallNeedlesMaterialUpdated();
    static void CallPatternMaterialUpdated();
    static void CallTableMaterialUpdated();
    static void CallTableColorUpdate();
    static void CallButtonClickSound();
    static void CallUnlockItemAudio();

    // Advertising.
    static void CallInterstitialClose();
    static void CallRewardedAvailable();
    static void CallRewardedUnlockShop();
    static void CallRewardedUnlock3X();
    static void CallRewardedUnlockCoinFly();
    static void CallRewardedUnlockChallenge();
    static void CallRewardedUnlockBox();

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
