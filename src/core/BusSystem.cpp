#include "core/BusSystem.h"

#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace {

// A float as the double with the same shortest decimal form, so that a traced 0.8f reads 0.8
// rather than 0.800000011920929.
double TraceNumber(float value) {
    char text[32];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) return std::strtod(text, nullptr);
    }
    return static_cast<double>(value);
}

nlohmann::json ToJson(bool value) {
    return value;
}
nlohmann::json ToJson(int value) {
    return value;
}
nlohmann::json ToJson(float value) {
    return TraceNumber(value);
}
nlohmann::json ToJson(const std::vector<int>& list) {
    return list;
}
nlohmann::json ToJson(const IntGrid& grid) {
    return grid;
}
nlohmann::json ToJson(Vector3 v) {
    return nlohmann::json::array({TraceNumber(v.x), TraceNumber(v.y), TraceNumber(v.z)});
}

void TraceArg(const char* eventName, const nlohmann::json& arg) {
    BusSystem::traceHook(eventName, &arg);
}

}  // namespace

void BusSystem::CallSelectColor(int colorIndex) {
    if (traceHook) TraceArg("OnSelectColor", ToJson(colorIndex));
    OnSelectColor.Raise(colorIndex);
}
void BusSystem::CallChangeInputState(bool hold) {
    if (traceHook) TraceArg("OnChangeInputState", ToJson(hold));
    OnChangeInputState.Raise(hold);
}
void BusSystem::CallRemoveToolChangeState(bool hold) {
    if (traceHook) TraceArg("OnRemoveToolChangeState", ToJson(hold));
    OnRemoveToolChangeState.Raise(hold);
}
void BusSystem::CallUpdateStickPosition() {
    if (traceHook) traceHook("OnUpdateStickPosition", nullptr);
    OnUpdateStickPosition.Raise();
}
void BusSystem::CallLevelPatternInit() {
    if (traceHook) traceHook("OnLevelPatternInit", nullptr);
    OnLevelPatternInit.Raise();
}
void BusSystem::CallKnitPlaced(bool correct) {
    if (traceHook) TraceArg("OnKnitPlaced", ToJson(correct));
    OnKnitPlaced.Raise(correct);
}
void BusSystem::CallBonusKnitPlaced(Vector3 screenPosition) {
    if (traceHook) TraceArg("OnBonusKnitPlaced", ToJson(screenPosition));
    OnBonusKnitPlaced.Raise(screenPosition);
}
void BusSystem::CallLevelActionEnd(const IntGrid& placed) {
    if (traceHook) TraceArg("OnLevelActionEnd", ToJson(placed));
    OnLevelActionEnd.Raise(placed);
}
void BusSystem::CallLevelEndResult(float match) {
    if (traceHook) TraceArg("OnLevelEndResult", ToJson(match));
    OnLevelEndResult.Raise(match);
}
void BusSystem::CallRestartRequestUI() {
    if (traceHook) traceHook("OnRestartRequestUI", nullptr);
    OnRestartRequestUI.Raise();
}
void BusSystem::CallLevelInspectOver() {
    if (traceHook) traceHook("OnLevelEndInspectOver", nullptr);
    OnLevelEndInspectOver.Raise();
}
void BusSystem::CallLevelRestart() {
    if (traceHook) traceHook("OnLevelRestart", nullptr);
    OnLevelRestart.Raise();
}

void BusSystem::CallLevelStart(int level) {
    if (traceHook) TraceArg("OnLevelStart", ToJson(level));
    OnLevelStart.Raise(level);
}
void BusSystem::CallBonusLevelStart(int bonusIndex) {
    if (traceHook) TraceArg("OnBonusLevelStart", ToJson(bonusIndex));
    OnBonusLevelStart.Raise(bonusIndex);
}
void BusSystem::CallTableSettled() {
    if (traceHook) traceHook("OnTableSettled", nullptr);
    OnTableSettled.Raise();
}
void BusSystem::CallNextItem() {
    if (traceHook) traceHook("OnNextItem", nullptr);
    OnNextItem.Raise();
}
void BusSystem::CallItemDoneViewProgress() {
    if (traceHook) traceHook("OnItemDoneViewProgress", nullptr);
    OnItemDoneViewProgress.Raise();
}
void BusSystem::CallContinueNewClientGameDone() {
    if (traceHook) traceHook("OnContinueNewClientGameDone", nullptr);
    OnContinueNewClientGameDone.Raise();
}
void BusSystem::CallItemDoneBonus() {
    if (traceHook) traceHook("OnItemDoneBonus", nullptr);
    OnItemDoneBonus.Raise();
}
void BusSystem::CallClientInspectionStart() {
    if (traceHook) traceHook("OnClientInspectionStart", nullptr);
    OnClientInspectionStart.Raise();
}
void BusSystem::CallClientCanSkip() {
    if (traceHook) traceHook("OnClientCanSkip", nullptr);
    OnClientCanSkip.Raise();
}
void BusSystem::CallClientDone() {
    if (traceHook) traceHook("OnClientDone", nullptr);
    OnClientDone.Raise();
}
void BusSystem::CallEndScreenShow() {
    if (traceHook) traceHook("OnEndScreenShow", nullptr);
    OnEndScreenShow.Raise();
}
void BusSystem::CallEndChallengeScreenShow() {
    if (traceHook) traceHook("OnEndChallengeScreenShow", nullptr);
    OnEndChallengeScreenShow.Raise();
}
void BusSystem::CallClientInit() {
    if (traceHook) traceHook("OnClientInit", nullptr);
    OnClientInit.Raise();
}
void BusSystem::CallClientRequestDone() {
    if (traceHook) traceHook("OnClientRequestDone", nullptr);
    OnClientRequestDone.Raise();
}
void BusSystem::CallClientLeave() {
    if (traceHook) traceHook("OnClientLeave", nullptr);
    OnClientLeave.Raise();
}
void BusSystem::CallLevelNext() {
    if (traceHook) traceHook("OnLevelNext", nullptr);
    OnLevelNext.Raise();
}
void BusSystem::CallUnlockNewLevels(const std::vector<int>& challengeIndices) {
    if (traceHook) TraceArg("OnUnlockNewLevels", ToJson(challengeIndices));
    OnUnlockNewLevels.Raise(challengeIndices);
}
void BusSystem::CallClickChallengeButton(int challengeIndex) {
    if (traceHook) TraceArg("OnClickChallengeButton", ToJson(challengeIndex));
    OnClickChallengeButton.Raise(challengeIndex);
}

void BusSystem::CallAutoBonusStart() {
    if (traceHook) traceHook("OnAutoBonusStart", nullptr);
    OnAutoBonusStart.Raise();
}
void BusSystem::CallAutoBonusStop() {
    if (traceHook) traceHook("OnAutoBonusStop", nullptr);
    OnAutoBonusStop.Raise();
}
void BusSystem::CallCoinBonusStart() {
    if (traceHook) traceHook("OnCoinBonusStart", nullptr);
    OnCoinBonusStart.Raise();
}
void BusSystem::CallCoinBonusStop() {
    if (traceHook) traceHook("OnCoinBonusStop", nullptr);
    OnCoinBonusStop.Raise();
}
void BusSystem::CallUpdateCoinUI() {
    if (traceHook) traceHook("OnUpdateCoinUI", nullptr);
    OnUpdateCoinUI.Raise();
}
void BusSystem::CallSpawnCoinFly() {
    if (traceHook) traceHook("OnSpawnCoinFly", nullptr);
    OnSpawnCoinFly.Raise();
}
void BusSystem::CallNeedlesMaterialUpdated() {
    if (traceHook) traceHook("OnNeedlesMaterialUpdated", nullptr);
    OnNeedlesMaterialUpdated.Raise();
}
void BusSystem::CallPatternMaterialUpdated() {
    if (traceHook) traceHook("OnPatternMaterialUpdated", nullptr);
    OnPatternMaterialUpdated.Raise();
}
void BusSystem::CallTableMaterialUpdated() {
    if (traceHook) traceHook("OnTableMaterialUpdated", nullptr);
    OnTableMaterialUpdated.Raise();
}
void BusSystem::CallTableColorUpdate() {
    if (traceHook) traceHook("OnTableColorUpdate", nullptr);
    OnTableColorUpdate.Raise();
}
void BusSystem::CallButtonClickSound() {
    if (traceHook) traceHook("OnButtonClickSound", nullptr);
    OnButtonClickSound.Raise();
}
void BusSystem::CallUnlockItemAudio() {
    if (traceHook) traceHook("OnUnlockItemAudio", nullptr);
    OnUnlockItemAudio.Raise();
}

void BusSystem::CallInterstitialClose() {
    if (traceHook) traceHook("OnInterstitialClose", nullptr);
    OnInterstitialClose.Raise();
}
void BusSystem::CallRewardedAvailable() {
    if (traceHook) traceHook("OnRewardedAvailable", nullptr);
    OnRewardedAvailable.Raise();
}
void BusSystem::CallRewardedUnlockShop() {
    if (traceHook) traceHook("OnRewardedUnlockShop", nullptr);
    OnRewardedUnlockShop.Raise();
}
void BusSystem::CallRewardedUnlock3X() {
    if (traceHook) traceHook("OnRewardedUnlock3X", nullptr);
    OnRewardedUnlock3X.Raise();
}
void BusSystem::CallRewardedUnlockCoinFly() {
    if (traceHook) traceHook("OnRewardedUnlockCoinFly", nullptr);
    OnRewardedUnlockCoinFly.Raise();
}
void BusSystem::CallRewardedUnlockChallenge() {
    if (traceHook) traceHook("OnRewardedUnlockChallenge", nullptr);
    OnRewardedUnlockChallenge.Raise();
}
void BusSystem::CallRewardedUnlockBox() {
    if (traceHook) traceHook("OnRewardedUnlockBox", nullptr);
    OnRewardedUnlockBox.Raise();
}

void BusSystem::UnsubscribeAll(const void* receiver) {
    OnSelectColor.UnsubscribeAll(receiver);
    OnChangeInputState.UnsubscribeAll(receiver);
    OnRemoveToolChangeState.UnsubscribeAll(receiver);
    OnUpdateStickPosition.UnsubscribeAll(receiver);
    OnLevelPatternInit.UnsubscribeAll(receiver);
    OnKnitPlaced.UnsubscribeAll(receiver);
    OnBonusKnitPlaced.UnsubscribeAll(receiver);
    OnLevelActionEnd.UnsubscribeAll(receiver);
    OnLevelEndResult.UnsubscribeAll(receiver);
    OnRestartRequestUI.UnsubscribeAll(receiver);
    OnLevelEndInspectOver.UnsubscribeAll(receiver);
    OnLevelRestart.UnsubscribeAll(receiver);
    OnLevelStart.UnsubscribeAll(receiver);
    OnBonusLevelStart.UnsubscribeAll(receiver);
    OnTableSettled.UnsubscribeAll(receiver);
    OnNextItem.UnsubscribeAll(receiver);
    OnItemDoneViewProgress.UnsubscribeAll(receiver);
    OnContinueNewClientGameDone.UnsubscribeAll(receiver);
    OnItemDoneBonus.UnsubscribeAll(receiver);
    OnClientInspectionStart.UnsubscribeAll(receiver);
    OnClientCanSkip.UnsubscribeAll(receiver);
    OnClientDone.UnsubscribeAll(receiver);
    OnEndScreenShow.UnsubscribeAll(receiver);
    OnEndChallengeScreenShow.UnsubscribeAll(receiver);
    OnClientInit.UnsubscribeAll(receiver);
    OnClientRequestDone.UnsubscribeAll(receiver);
    OnClientLeave.UnsubscribeAll(receiver);
    OnLevelNext.UnsubscribeAll(receiver);
    OnUnlockNewLevels.UnsubscribeAll(receiver);
    OnClickChallengeButton.UnsubscribeAll(receiver);
    OnAutoBonusStart.UnsubscribeAll(receiver);
    OnAutoBonusStop.UnsubscribeAll(receiver);
    OnCoinBonusStart.UnsubscribeAll(receiver);
    OnCoinBonusStop.UnsubscribeAll(receiver);
    OnUpdateCoinUI.UnsubscribeAll(receiver);
    OnSpawnCoinFly.UnsubscribeAll(receiver);
    OnNeedlesMaterialUpdated.UnsubscribeAll(receiver);
    OnPatternMaterialUpdated.UnsubscribeAll(receiver);
    OnTableMaterialUpdated.UnsubscribeAll(receiver);
    OnTableColorUpdate.UnsubscribeAll(receiver);
    OnButtonClickSound.UnsubscribeAll(receiver);
    OnUnlockItemAudio.UnsubscribeAll(receiver);
    OnInterstitialClose.UnsubscribeAll(receiver);
    OnRewardedAvailable.UnsubscribeAll(receiver);
    OnRewardedUnlockShop.UnsubscribeAll(receiver);
    OnRewardedUnlock3X.UnsubscribeAll(receiver);
    OnRewardedUnlockCoinFly.UnsubscribeAll(receiver);
    OnRewardedUnlockChallenge.UnsubscribeAll(receiver);
    OnRewardedUnlockBox.UnsubscribeAll(receiver);
}

void BusSystem::ClearAll() {
    OnSelectColor.Clear();
    OnChangeInputState.Clear();
    OnRemoveToolChangeState.Clear();
    OnUpdateStickPosition.Clear();
    OnLevelPatternInit.Clear();
    OnKnitPlaced.Clear();
    OnBonusKnitPlaced.Clear();
    OnLevelActionEnd.Clear();
    OnLevelEndResult.Clear();
    OnRestartRequestUI.Clear();
    OnLevelEndInspectOver.Clear();
    OnLevelRestart.Clear();
    OnLevelStart.Clear();
    OnBonusLevelStart.Clear();
    OnTableSettled.Clear();
    OnNextItem.Clear();
    OnItemDoneViewProgress.Clear();
    OnContinueNewClientGameDone.Clear();
    OnItemDoneBonus.Clear();
    OnClientInspectionStart.Clear();
    OnClientCanSkip.Clear();
    OnClientDone.Clear();
    OnEndScreenShow.Clear();
    OnEndChallengeScreenShow.Clear();
    OnClientInit.Clear();
    OnClientRequestDone.Clear();
    OnClientLeave.Clear();
    OnLevelNext.Clear();
    OnUnlockNewLevels.Clear();
    OnClickChallengeButton.Clear();
    OnAutoBonusStart.Clear();
    OnAutoBonusStop.Clear();
    OnCoinBonusStart.Clear();
    OnCoinBonusStop.Clear();
    OnUpdateCoinUI.Clear();
    OnSpawnCoinFly.Clear();
    OnNeedlesMaterialUpdated.Clear();
    OnPatternMaterialUpdated.Clear();
    OnTableMaterialUpdated.Clear();
    OnTableColorUpdate.Clear();
    OnButtonClickSound.Clear();
    OnUnlockItemAudio.Clear();
    OnInterstitialClose.Clear();
    OnRewardedAvailable.Clear();
    OnRewardedUnlockShop.Clear();
    OnRewardedUnlock3X.Clear();
    OnRewardedUnlockCoinFly.Clear();
    OnRewardedUnlockChallenge.Clear();
    OnRewardedUnlockBox.Clear();
}
