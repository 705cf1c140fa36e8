/*
 * Drives the game's screens: menu buttons, request list, streak bar, end-of-item panel, gift box,
 * claims and flying coins. BusSystem events bound in OnEnable start most handlers, which read and
 * write the flags and counters kept in GameManager. StartLevel rebuilds reqList, and ResetUI moves
 * along it as items are finished. At an item's end ShowProgressUI runs LerpProgressBar, or goes
 * straight to AnimateEndBox, which either offers the gift box or opens the gate that
 * ContinueNewClient checks. Coins from every source pass through TakeCoin and, when the template
 * has a Coin, through one pool.
 */
#include "ui/UIManager.h"

#include "ui/MoneyFly.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "board/Pattern.h"
#include "content/PatternManager.h"
#include "core/BusSystem.h"
#include "core/ExtensionMethods.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "flow/GameManager.h"
#include "meta/ChallengeManager.h"
#include "meta/ShopManager.h"
#include "services/AdsManager.h"
#include "ui/Coin.h"
#include "ui/ItemRequest.h"
#include "ui/SymbolStrip.h"

namespace {

using Placement = GameManager::RewardedPlacement;

// In percent units, added after the multiplication by 100. It is far smaller than the step between
// real results: 299 of 300 gives 99.667 and still shows 99.
constexpr float kPercentAllowance = 0.001f;

/// A fraction 0..1 as a whole percent, truncated toward zero. A result such as 59 of 100 stitches
/// arrives as 0.59f, which times 100 is 58.99999: the small allowance lets it show 59. Real
/// fractions of a few hundred stitches never come that close below a whole percent.
int Percent(float fraction) {
    return static_cast<int>(fraction * 100.0f + kPercentAllowance);
}

std::string PercentText(int percent) {
    return std::to_string(percent) + "%";
}

std::string MatchText(int percent) {
    return std::to_string(percent) + "% Match";
}

// t is not clamped here. Callers either clamp it or loop only while elapsed is below the duration
// and then set the end value themselves.
float Lerp(float from, float to, float t) {
    return from + (to - from) * t;
}

void SetText(Text* text, std::string value) {
    if (text) text->text = std::move(value);
}

// A null image is skipped, so an unassigned bar costs nothing but its display.
void SetFill(Image* image, float fill) {
    if (image) image->fillAmount = fill;
}

// Works byte by byte. The cast to unsigned char is required because std::toupper is undefined for
// negative values, which a plain char can hold for bytes above 127.
std::string UpperCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Dereferences the instance without a check, so GameManager must exist before any handler here
// runs.
GameManager& Game() {
    return *GameManager::Instance();
}

int CoinBalance() {
    return ShopManager::Instance()->coins;
}

}  // namespace

// Lifecycle -----------------------------------------------------------------------------------------

void UIManager::OnEnable() {
    // Each handler's parameters must fit its event. InitCustomer is bound to two events,
    // OnLevelNext and OnEndScreenShow, and is also called by Start, so it has to be harmless when
    // repeated.
    subs.Add(BusSystem::OnLevelActionEnd, this, &UIManager::EnableEndPopup);
    subs.Add(BusSystem::OnClientRequestDone, this, &UIManager::EnableUI);
    subs.Add(BusSystem::OnLevelEndResult, this, &UIManager::UpdateEndUI);
    subs.Add(BusSystem::OnLevelNext, this, &UIManager::InitCustomer);
    subs.Add(BusSystem::OnRestartRequestUI, this, &UIManager::ShowRestartUI);
    subs.Add(BusSystem::OnNextItem, this, &UIManager::ResetUI);
    subs.Add(BusSystem::OnEndScreenShow, this, &UIManager::InitCustomer);
    subs.Add(BusSystem::OnClientCanSkip, this, &UIManager::ShowSkipUI);
    subs.Add(BusSystem::OnClickChallengeButton, this, &UIManager::StartChallengeLevel);
    subs.Add(BusSystem::OnEndChallengeScreenShow, this, &UIManager::HandleEndChallengeScreenShow);
    subs.Add(BusSystem::OnItemDoneViewProgress, this, &UIManager::ShowProgressUI);
    subs.Add(BusSystem::OnItemDoneBonus, this, &UIManager::ShowBonusEndLevel);
    subs.Add(BusSystem::OnBonusKnitPlaced, this, &UIManager::SpawnCoin);
    subs.Add(BusSystem::OnUpdateCoinUI, this, &UIManager::UpdateCoinUI);
    subs.Add(BusSystem::OnRewardedUnlockCoinFly, this, &UIManager::SpawnFlyCoins);
    subs.Add(BusSystem::OnRewardedShowFailed, this, &UIManager::GiveMoneyBagBack);
    subs.Add(BusSystem::OnContinueNewClientGameDone, this, &UIManager::ContinueNewClient);
    subs.Add(BusSystem::OnAutoBonusStart, this, &UIManager::HandleAutoBonusStart);
    subs.Add(BusSystem::OnAutoBonusStop, this, &UIManager::HandleAutoBonusStop);
    subs.Add(BusSystem::OnCoinBonusStop, this, &UIManager::HandleCoinBonusStop);
    subs.Add(BusSystem::OnRewardedUnlock3X, this, &UIManager::ClaimRewarded);
    subs.Add(BusSystem::OnRewardedUnlockBox, this, &UIManager::ClaimRewardedBox);
    subs.Add(BusSystem::OnKnitPlaced, this, &UIManager::HandleKnitPlaced);

    // These three stay hidden until StartLevel or a later handler shows them.
    SetActive(pBHolder, false);
    SetActive(resultHolder(), false);
    SetActive(restartButton, false);
}

void UIManager::Start() {
    // The coins of a gold rush and of the money bag come from copies made now.
    MakeCoinPool();
    // The closed look is remembered before a prize can replace it: ClaimRewardedBox overwrites
    // both the sprite and the text, and AnimateEndBox puts these copies back for the next box.
    if (boxGiftIcon) closedBoxSprite = boxGiftIcon->sprite;
    if (boxGiftNameText) closedBoxText = boxGiftNameText->text;
    // Brings the button's interactable state in line with the flag's starting value.
    SetContinueGate(canContinueBox);
    InitCustomer();
    SetText(topBarCoinsText, std::to_string(CoinBalance()));
}

// Maps a method name to a call. ClaimCoins schedules "FinishInspect" by that string, so renaming
// the method means changing the name in both places. An unknown name returns false.
bool UIManager::ReceiveMessage(std::string_view method) {
    if (method == "FinishInspect") {
        FinishInspect();
        return true;
    }
    return false;
}

// Helpers ---------------------------------------------------------------------------------------------

void UIManager::SetActive(SceneObject* object, bool active) const {
    if (object) object->SetActive(active);
}

void UIManager::SetStreakFill(float fill) const {
    SetFill(progressBar, fill);
}

// Finds the holder of a label, so that hiding it takes the label's surroundings along. Returns
// null for a missing text or one without an object, which SetActive accepts.
SceneObject* UIManager::ParentOf(const Text* text) const {
    if (!text || !text->sceneObject()) return nullptr;
    return text->sceneObject()->parent();
}

SceneObject* UIManager::resultHolder() const {
    return ParentOf(finalPercentageText);
}

// An entry of 0 in challengeLevels counts as a new challenge; one is enough.
bool UIManager::HasNewChallenge() {
    const std::vector<int>& levels = Game().challengeLevels;
    return std::find(levels.begin(), levels.end(), 0) != levels.end();
}

// The number of items the current customer asks for, or 0 when the level has no wish list. Callers
// divide by it, so they must guard against 0, as ShowSkipUI and LerpProgressBar do.
int UIManager::WishListCount() {
    const int level = Game().currentLevel;
    if (level < 0 || level >= static_cast<int>(PatternManager::clientWishList.size())) return 0;
    return static_cast<int>(PatternManager::clientWishList[static_cast<size_t>(level)].size());
}

// Menu state and level start ----------------------------------------------------------------------

void UIManager::InitCustomer() {
    BusSystem::CallClientInit();
    SetActive(startButton, false);
    SetActive(challengeButton, false);
    SetActive(resultHolder(), false);
    SetStreakFill(0.0f);
}

void UIManager::EnableUI() {
    // The menu stays hidden while a challenge is flagged, so whoever wants it back after a
    // challenge must have cleared isChallengeLevel first.
    if (Game().isChallengeLevel) return;
    SetActive(startButton, true);
    SetActive(challengeButton, true);
    SetActive(challengeNewImg, HasNewChallenge());
    SetText(topBarCoinsText, std::to_string(CoinBalance()));
}

// Applies the current colour-assist setting to the requests already on screen. Entries come from
// reqList, so requests removed from the container must also leave that list.
void UIManager::RefreshSymbols() {
    for (ItemRequest* request : reqList)
        if (request && request->symbolStrip) request->symbolStrip->Show(GameManager::Instance()->colorAssist);
}

void UIManager::StartLevel() {
    GameManager& game = Game();
    BusSystem::CallButtonClickSound();
    // The customer's total starts again here; ShowSkipUI later divides it by the number of wishes.
    game.currentClientPercentage = 0.0f;
    SetStreakFill(0.0f);

    SetActive(startButton, false);
    SetActive(challengeButton, false);
    SetActive(resultHolder(), false);
    // The streak bar belongs to normal levels only, matching the early return in HandleKnitPlaced.
    SetActive(pBHolder, !game.isBonusLevel && !game.isChallengeLevel);

    // The container's children and reqList go together: the list holds plain pointers to
    // components on those children, and ResetUI or RefreshSymbols would otherwise reach removed
    // requests.
    if (itemRequestContainer) ExtensionMethods::RemoveAllChildren(itemRequestContainer->transform());
    reqList = {};

    if (game.isBonusLevel) {
        BusSystem::CallBonusLevelStart(game.currentBonusLevel);
        SetActive(restartButton, false);
        SetActive(bonusStuff, true);
        SetActive(bonusUIStuff, true);
        // The balance before the first bonus coin. ShowBonusEndLevel subtracts it: starting at 120
        // and ending at 150 shows 30.
        beforeCoins = CoinBalance();
    } else {
        SetActive(undoButton, true);
        BusSystem::CallLevelStart(game.currentLevel);
        const int level = game.currentLevel;
        if (level >= 0 && level < static_cast<int>(PatternManager::clientWishList.size()) &&
            itemRequestToSpawn && itemRequestContainer) {
            // One request per wish, in wish-list order, because ResetUI uses currentClientItem as
            // an index into reqList.
            for (int item : PatternManager::clientWishList[static_cast<size_t>(level)]) {
                SceneObject* copy =
                    scene()->Instantiate(*itemRequestToSpawn, itemRequestContainer->transform());
                copy->SetActive(true);
                ItemRequest* request = copy->GetComponent<ItemRequest>();
                // A copy without an ItemRequest never enters reqList, so the list holds no null
                // entries.
                if (!request) continue;
                TexturePtr sprite;
                // Two lookups lead to the icon: the item gives an icon number, the number gives
                // the sprite. With itemNameList[7] equal to 3, item 7 shows itemIcons[3]. Any
                // index out of range leaves the sprite null.
                if (item >= 0 && item < static_cast<int>(PatternManager::itemNameList.size())) {
                    const int icon = PatternManager::itemNameList[static_cast<size_t>(item)];
                    if (icon >= 0 && icon < static_cast<int>(itemIcons.size()))
                        sprite = itemIcons[static_cast<size_t>(icon)];
                }
                request->Init(sprite);
                // The palette is looked up by the item itself, not by its icon number, so two
                // items sharing an icon can still show different colours.
                if (request->symbolStrip && item >= 0 &&
                    item < static_cast<int>(PatternManager::patternColors.size()))
                    request->symbolStrip->SetPalette(
                        PatternManager::patternColors[static_cast<size_t>(item)]);
                reqList.push_back(request);
            }
        }
        // The first wish is the one being worked on; an empty list has nothing to select.
        if (!reqList.empty()) reqList.front()->Select();
        SetActive(restartButton, true);
        SetActive(bonusStuff, false);
        SetActive(bonusUIStuff, false);
    }

    if (game.isFirstTime) SetActive(tutorialHand, true);
}

// The flag and the selected level are set before CallLevelStart, so that listeners to that event
// already see a challenge. No request list is built here.
void UIManager::StartChallengeLevel(int level) {
    GameManager& game = Game();
    game.challengeLevelSelected = level;
    game.isChallengeLevel = true;
    BusSystem::CallLevelStart(level);
    SetActive(startButton, false);
    SetActive(challengeButton, false);
    SetActive(resultHolder(), false);
    SetActive(restartButton, true);
    SetActive(bonusStuff, false);
    SetActive(bonusUIStuff, false);
}

void UIManager::LevelRestart() {
    GameManager& game = Game();
    // A tap in the second before the next item is on the board restarts nothing.
    if (game.currentPattern && !game.currentPattern->ItemIsCurrent()) return;
    // Challenge and bonus levels have no streak bar, so only a normal level gets it back, emptied.
    if (!game.isChallengeLevel && !game.isBonusLevel) {
        SetStreakFill(0.0f);
        SetActive(pBHolder, true);
    }
    BusSystem::CallLevelRestart();
    SetActive(restartButton, true);
    game.isPlaying = true;
    SetActive(restartForceButton, false);
    SetActive(resultHolder(), false);
    AdsManager::Instance()->ShowInterstitial();
}

// Expects currentClientItem to have moved on already: at 2 it finishes request 1 and selects
// request 2. At 0 there is no earlier request to finish, and past the end nothing is selected.
void UIManager::ResetUI() {
    const int item = Game().currentClientItem;
    const int count = static_cast<int>(reqList.size());
    if (item - 1 >= 0 && item - 1 < count) reqList[static_cast<size_t>(item - 1)]->Finish();
    if (item >= 0 && item < count) reqList[static_cast<size_t>(item)]->Select();
    SetStreakFill(0.0f);
    SetActive(resultHolder(), false);
    SetActive(pBHolder, true);
    SetActive(restartButton, true);
}

// The item's end ------------------------------------------------------------------------------------

void UIManager::EnableEndPopup(const IntGrid&) {
    SetActive(pBHolder, false);
    SetActive(restartButton, false);
}

void UIManager::UpdateEndUI(float result) {
    SetActive(resultHolder(), true);
    // The whole percent is worked out once and handed to the count-up, so the animation ends on
    // the same number: 0.59 gives 59 both times.
    const int p = Percent(result);
    SetText(finalPercentageText, PercentText(p));
    // A count-up still running from an earlier item gives way to this one.
    StopRoutine(percentageCor);
    percentageCor = StartRoutine(LerpPercentage(static_cast<float>(p)));
    SetActive(restartButton, false);
}

// Counts from 0 to the value, one step per frame. For 50, halfway through the duration it shows
// "25% Match".
Routine UIManager::LerpPercentage(float value) {
    const float duration = kPercentageCountDuration;
    float elapsed = 0.0f;
    const int finalValue = static_cast<int>(value);
    while (elapsed < duration) {
        SetText(finalPercentageText,
                MatchText(static_cast<int>(Lerp(0.0f, static_cast<float>(finalValue), elapsed / duration))));
        elapsed += Time::deltaTime;
        co_await NextFrame();
    }
    // The loop ends before t reaches 1, so the final number has to be written separately.
    SetText(finalPercentageText, MatchText(finalValue));
}

void UIManager::ShowRestartUI() {
    SetActive(restartForceButton, true);
}

// Streak and gold rush --------------------------------------------------------------------------------

void UIManager::HandleKnitPlaced(bool isCorrect) {
    GameManager& game = Game();
    // The first knit dismisses the tutorial hand. This stands before the level-type check below,
    // so it also works in bonus and challenge levels.
    if (tutorialHand && tutorialHand->activeInHierarchy()) {
        tutorialHand->SetActive(false);
        game.isFirstTime = false;
    }
    if (game.isBonusLevel || game.isChallengeLevel) return;

    // During a gold rush the bar shows the time left, written by StartGoldRush, so the streak is
    // neither counted nor drawn. Otherwise a trigger of 20 with 5 correct knits in a row fills a
    // quarter, and one wrong knit empties it.
    if (!game.isGoldRush) {
        game.correctNodesStreak = isCorrect ? game.correctNodesStreak + 1 : 0;
        SetStreakFill(static_cast<float>(game.correctNodesStreak) /
                      static_cast<float>(std::max(1, game.goldRushStreakTrigger)));
    }
    if (game.correctNodesStreak == game.goldRushStreakTrigger) {
        // Cleared at once, since the count is frozen during the rush: left at the trigger value,
        // it would start another rush with each further knit.
        game.correctNodesStreak = 0;
        game.isGoldRush = true;
        HandleCoinBonusStart();
        BusSystem::CallCoinBonusStart();
        goldRushCor = StartRoutine(StartGoldRush());
    }
}

void UIManager::HandleCoinBonusStart() {
    SetActive(coinBonusObject, true);
}

// Counts the rush down and empties the streak bar from 1 to 0. A duration of 0 skips the loop and
// ends the rush straight away.
Routine UIManager::StartGoldRush() {
    const float total = Game().goldRushDuration;
    float elapsed = 0.0f;
    while (elapsed < total) {
        // Nobody can knit with the settings or the shop open (or the window away): the rush waits.
        if (!Game().isPaused) elapsed += Time::deltaTime;
        SetStreakFill(Lerp(1.0f, 0.0f, std::clamp(total > 0.0f ? elapsed / total : 1.0f, 0.0f, 1.0f)));
        co_await NextFrame();
    }
    // Cleared before the event, so that listeners find the rush already over and the next knit
    // counts towards a new streak.
    Game().isGoldRush = false;
    BusSystem::CallCoinBonusStop();
}

// Runs when StartGoldRush reports its end, and for any other raiser of OnCoinBonusStop. Stopping
// the routine keeps it from writing to the bar after it is emptied.
void UIManager::HandleCoinBonusStop() {
    SetActive(coinBonusObject, false);
    if (goldRushCor) {
        // The handle itself stays: it marks that a gold rush has been started.
        RoutineHandle running = goldRushCor;
        StopRoutine(running);
        SetStreakFill(0.0f);
    }
}

// Auto power-up ---------------------------------------------------------------------------------------

void UIManager::HandleAutoBonusStart() {
    SetActive(autoBonusObject, true);
    // Only the gold rush picture is switched off; its object stays as it is. A rush can therefore
    // start or end during the power-up, and HandleAutoBonusStop merely turns the picture on again.
    if (coinBonusObject)
        if (Image* image = coinBonusObject->GetComponent<Image>()) image->SetEnabled(false);
    // A new power-up restarts the bar from full.
    StopRoutine(autoBonusCor);
    autoBonusCor = StartRoutine(AutoBonusPB());
}

// Only draws the time left. Reaching the end stops nothing; the power-up's display is closed by
// OnAutoBonusStop.
Routine UIManager::AutoBonusPB() {
    const float total = kAutoBonusDuration;
    float elapsed = 0.0f;
    while (elapsed < total) {
        // The automatic knitting waits out a pause, and its bar with it.
        if (!Game().isPaused) elapsed += Time::deltaTime;
        SetFill(autoBonusProgressBar, Lerp(1.0f, 0.0f, std::min(elapsed / total, 1.0f)));
        co_await NextFrame();
    }
}

void UIManager::HandleAutoBonusStop() {
    SetActive(autoBonusObject, false);
    if (coinBonusObject)
        if (Image* image = coinBonusObject->GetComponent<Image>()) image->SetEnabled(true);
    if (IsRoutineRunning(autoBonusCor)) StopRoutine(autoBonusCor);
}

void UIManager::UpdateCoinUI() {
    SetText(topBarCoinsText, std::to_string(CoinBalance()));
}

void UIManager::OpenSettings() {
    // StartGoldRush and AutoBonusPB check this flag each frame, so both countdowns hold until
    // CloseSettings clears it.
    Game().isPaused = true;
}

void UIManager::CloseSettings() {
    Game().isPaused = false;
}

// End of a customer -----------------------------------------------------------------------------------

void UIManager::ShowSkipUI() {
    GameManager& game = Game();
    if (itemRequestContainer) ExtensionMethods::RemoveAllChildren(itemRequestContainer->transform());
    SetActive(undoButton, false);
    reqList = {};
    SetActive(skipUI, true);

    const int n = WishListCount();
    // Averages the summed item results over the wishes: 2.4 over 3 items is 0.8, shown as 80%.
    // Without a wish list the result is 0 rather than a division by zero.
    const float average =
        n > 0 ? std::clamp(game.currentClientPercentage / static_cast<float>(n), 0.0f, 1.0f) : 0.0f;
    const int p = Percent(average);
    SetText(finalTotalPercentage, PercentText(p));
    const int r = Random::Range(2, 4);
    SetText(finalTotalWorldPercentage, "Better than " + std::to_string(p - r) + "% of the players!");
    // Must come after the average is taken; it leaves the sum empty for the next customer.
    game.currentClientPercentage = 0.0f;

    SetActive(restartButton, false);
    SetActive(pBHolder, false);
    SetActive(resultHolder(), false);
    SetActive(coinHolder, true);

    // The same products as the claims use: one coin object stands for kEndLevelCoinValue, so the
    // label and the number of flying coins have to be changed together.
    SetText(coinText, std::to_string(kClaimCoins * Coin::kEndLevelCoinValue));
    SetText(rewardedCoinText, std::to_string(kRewardedClaimCoins * Coin::kEndLevelCoinValue));
    // ClaimCoins hid both offers for the previous customer, so they are shown again here.
    SetActive(ParentOf(coinText), true);
    SetActive(ParentOf(rewardedCoinText), true);
}

// Both offers disappear first, so a claim cannot be tapped a second time while the coins fly. The
// panel then moves on through FinishInspect after a delay.
void UIManager::ClaimCoins(int count) {
    SetActive(ParentOf(coinText), false);
    SetActive(ParentOf(rewardedCoinText), false);
    const Vector3 from = coinHolder ? coinHolder->transform()->position() : Vector3(0.0f);
    for (int i = 0; i < count; ++i) SpawnCoin(from);
    Invoke("FinishInspect", kFinishInspectDelay);
}

void UIManager::ClaimNormal() {
    ClaimCoins(kClaimCoins);
    BusSystem::CallClaimNormal(kClaimCoins * Coin::kEndLevelCoinValue);
}

void UIManager::RequestRewarded() {
    AdsManager::Instance()->ShowRewardedVideo(Placement::EndCoins);
}

// Bound to OnRewardedUnlock3X, so the coins fly when the reward is reported, not when
// RequestRewarded asks for the video.
void UIManager::ClaimRewarded() {
    ClaimCoins(kRewardedClaimCoins);
}

// Leaves the customer's summary. If another wish list follows, the progress panel opens; after the
// last one the customer is reported done directly.
void UIManager::FinishInspect() {
    const int k = Game().currentLevel + 1;
    if (k < static_cast<int>(PatternManager::clientWishList.size()))
        ShowProgressUI();
    else
        BusSystem::CallClientDone();
    // From here on the lines adjust what ShowProgressUI has just set up, such as the panel image
    // and the text it switched on, so they must stay after that call.
    SetActive(endItemBonusBG, k < static_cast<int>(nextLitemUnlockBgSpriteList.size()));
    if (endItemPanel) endItemPanel->SetEnabled(false);
    SetActive(endItemText, false);
    if (unlockItemAnimator) unlockItemAnimator->Play("UnlockItem");
    SetActive(skipUI, false);
}

// End-of-item panel and gift box ----------------------------------------------------------------------

void UIManager::SetBoxProgress(float fill) const {
    SetText(boxProgressText, PercentText(Percent(fill)));
    SetFill(boxProgressImage, fill);
}

void UIManager::ShowProgressUI() {
    GameManager& game = Game();
    SetActive(endClientPanel, true);
    // The unlock lists are indexed by level, and the panel advertises the item of the level after
    // this one.
    const int k = game.currentLevel + 1;

    // At least 1, because a remainder by 0 is undefined.
    const int interval = std::max(1, game.giftBoxInterval);
    SetBoxProgress(static_cast<float>(game.currentAnalyticsLevel % interval) / static_cast<float>(interval));

    // Both lists must reach k: the background and the icon are read together below.
    const bool hasNextUnlock = k < static_cast<int>(nextLitemUnlockBgSpriteList.size()) &&
                               k < static_cast<int>(nextLitemUnlockIconSpriteList.size());
    if (hasNextUnlock) {
        if (endItemPanel) {
            // The no-unlock case hides the section's object; bring it back with its image.
            SetActive(endItemPanel->sceneObject(), true);
            endItemPanel->SetEnabled(true);
        }
        if (unlockItemAnimator) unlockItemAnimator->Play("UnlockItem Idle");
        SetActive(endItemText, true);
        if (nextItemUnlockBg) nextItemUnlockBg->sprite = nextLitemUnlockBgSpriteList[static_cast<size_t>(k)];
        if (nextItemUnlockIcon)
            nextItemUnlockIcon->sprite = nextLitemUnlockIconSpriteList[static_cast<size_t>(k)];
        // An earlier fill still running would write to the same image in turn with the new one.
        StopRoutine(unlockCor);
        unlockCor = StartRoutine(LerpProgressBar());
        SetActive(coinHolder, false);
    } else {
        if (endItemPanel) SetActive(endItemPanel->sceneObject(), false);
        StopRoutine(boxCor);
        boxCor = StartRoutine(AnimateEndBox());
        SetActive(coinHolder, false);
        SetActive(endItemBonusBG, false);
    }
}

// Fills the icon by the share of this customer's wishes already done, then hands over to
// AnimateEndBox, so the two bars move one after the other. Continue stays closed until the box has
// been dealt with.
Routine UIManager::LerpProgressBar() {
    SetContinueGate(false);
    const float duration = kUnlockFillDuration;
    float elapsed = 0.0f;
    const GameManager& game = Game();
    const float n = static_cast<float>(std::max(1, WishListCount()));
    // With 3 wishes and currentClientItem at 1, the icon fills from 0 to a third; at 2, from a
    // third to two thirds.
    float from = static_cast<float>(game.currentClientItem - 1) / n;
    float to = static_cast<float>(game.currentClientItem) / n;
    // An index of 0 here means the customer's last item is done, the same reading as in
    // ContinueNewClient. The fill then goes on from where the icon stands up to full.
    if (to == 0.0f) {
        from = nextItemUnlockIcon ? nextItemUnlockIcon->fillAmount : 0.0f;
        to = 1.0f;
        SetText(completedText, "New Item Unlocked!");
    } else {
        SetText(completedText, "Unlock next:");
    }

    SetFill(nextItemUnlockIcon, from);
    while (elapsed < duration) {
        SetFill(nextItemUnlockIcon, Lerp(from, to, elapsed / duration));
        elapsed += Time::deltaTime;
        co_await NextFrame();
    }
    SetFill(nextItemUnlockIcon, to);
    if (to == 1.0f) BusSystem::CallUnlockItemAudio();
    StopRoutine(boxCor);
    boxCor = StartRoutine(AnimateEndBox());
}

// Moves the gift box on by one level. With an interval of 5, level 8 runs from 0.6 to 0.8, and
// level 9 from 0.8 to a full box.
Routine UIManager::AnimateEndBox() {
    const GameManager& game = Game();
    const int level = game.currentAnalyticsLevel;
    const int interval = std::max(1, game.giftBoxInterval);
    const float current = static_cast<float>(level % interval) / static_cast<float>(interval);
    // A remainder of 0 means the box is full, not empty. Setting 1.0f literally also makes the
    // exact comparison after the loop reliable.
    const float target = (level + 1) % interval == 0
                             ? 1.0f
                             : static_cast<float>((level + 1) % interval) / static_cast<float>(interval);
    const float duration = kBoxFillDuration;
    float elapsed = 0.0f;
    // Time is added before drawing and then clamped, so the last pass draws the target itself and
    // no write is needed afterwards.
    do {
        elapsed += Time::deltaTime;
        SetBoxProgress(Lerp(current, target, std::clamp(elapsed / duration, 0.0f, 1.0f)));
        co_await NextFrame();
    } while (elapsed < duration);

    // A full box keeps Continue closed until the player takes or leaves the gift; otherwise there
    // is nothing to decide and the gate opens now.
    if (target == 1.0f) {
        if (boxGiftIcon) boxGiftIcon->sprite = closedBoxSprite;
        SetText(boxGiftNameText, closedBoxText);
        SetActive(boxPanel, true);
        SetActive(equipButton, false);
        SetActive(loseItButton, true);
        // With every skin owned a video would give nothing: only leaving the box is offered.
        SetActive(requestBoxGiftButton, ShopManager::Instance()->HasLockedItem());
    } else {
        SetContinueGate(true);
    }
}

// Opens the gate when the video is requested, not when it pays out, so a video that brings no
// reward does not leave Continue closed.
void UIManager::RequestRewardedBox() {
    AdsManager::Instance()->ShowRewardedVideo(Placement::GiftBox);
    SetContinueGate(true);
}

void UIManager::ClaimRewardedBox() {
    // Hidden before the prize is drawn, so the same box does not offer a second video.
    SetActive(requestBoxGiftButton, false);
    std::pair<std::string, TexturePtr> reward = ShopManager::Instance()->GetRandomLockedReward();
    if (reward.first.empty()) {
        // Every skin was owned by the time the video paid out: nothing was won, so the box stays
        // closed and only leaving it is offered.
        LogInfo("The gift box found no locked skin to give");
        SetActive(equipButton, false);
        SetActive(loseItButton, true);
        return;
    }
    SetActive(equipButton, true);
    SetActive(loseItButton, false);
    if (boxGiftIcon) boxGiftIcon->sprite = reward.second;
    SetText(boxGiftNameText, "NEW " + UpperCase(reward.first) + "!");
    if (boxGiftAnimator) boxGiftAnimator->Play("OpenBox");
}

void UIManager::EquipAndContinue() {
    SetActive(boxPanel, false);
    SetContinueGate(true);
}

// Continue must be opened on this way out too, since LerpProgressBar may have closed it.
void UIManager::LoseGiftBox() {
    SetActive(boxPanel, false);
    SetContinueGate(true);
}

// Keeps the flag and the button in step. Change the gate only through here: ContinueNewClient
// trusts the flag, while the player sees the button.
void UIManager::SetContinueGate(bool open) {
    canContinueBox = open;
    if (continueButton)
        if (auto* button = continueButton->GetComponent<Button>()) button->SetInteractable(open);
}

void UIManager::ContinueNewClient() {
    // The event can arrive by another way than the button, so the flag is checked here as well.
    if (!canContinueBox) return;
    SetActive(endClientPanel, false);
    SetActive(endItemBonusBG, false);
    // Any index but 0 means the customer still has items waiting; 0 means the last one is done.
    if (Game().currentClientItem != 0)
        BusSystem::CallNextItem();
    else
        BusSystem::CallClientDone();
    AdsManager::Instance()->ShowInterstitial();
}

// Bonus and challenge levels --------------------------------------------------------------------------

void UIManager::ShowBonusEndLevel() {
    GameManager& game = Game();
    SetActive(bonusEndPanel, true);
    SetActive(restartButton, false);
    SetActive(pBHolder, false);
    SetActive(resultHolder(), false);
    // A challenge pays a fixed sum, added here. A bonus level's coins are already in the balance,
    // so only the difference is shown and nothing is added.
    if (game.isChallengeLevel) {
        SetText(bonusTextUI, std::to_string(kChallengeReward));
        ShopManager::Instance()->AddCoins(kChallengeReward);
        UpdateCoinUI();
    } else if (game.isBonusLevel) {
        SetText(bonusTextUI, std::to_string(CoinBalance() - beforeCoins));
    }
}

void UIManager::BonusLevelEndContinue() {
    SetActive(bonusEndPanel, false);
    BusSystem::CallClientDone();
    SetActive(bonusStuff, false);
    SetActive(bonusUIStuff, false);
}

void UIManager::HandleEndChallengeScreenShow() {
    if (HasNewChallenge() && challengeManager) challengeManager->OpenChallenges(false);
    EnableUI();
}

void UIManager::RequestRandomChallenge() {
    AdsManager::Instance()->ShowRewardedVideo(Placement::Challenge);
}

// Flying coins ------------------------------------------------------------------------------------------

Coin* UIManager::TakeCoin(Vector3 screenPosition) {
    if (!coinToSpawn || !coinContainer) return nullptr;
    Coin* model = coinToSpawn->GetComponent<Coin>();
    if (!model) {
        // A template without a Coin is only an image: shown where it starts, it never flies.
        SceneObject* copy = scene()->Instantiate(*coinToSpawn, coinContainer->transform());
        copy->transform()->SetPosition(screenPosition);
        copy->SetActive(true);
        return nullptr;
    }
    // Does nothing if Start has already made the pool.
    MakeCoinPool();
    Coin* coin = coinPool->Instantiate(coinContainer->transform());
    // Placed as a fresh copy of the template would be.
    Transform* placement = coin->transform();
    // A pooled coin may still have the rotation and scale of its last flight, so both are copied
    // from the template again.
    placement->SetLocalRotation(coinToSpawn->transform()->localRotation());
    placement->SetLocalScale(coinToSpawn->transform()->localScale());
    placement->SetPosition(screenPosition);
    // Tells the coin whose ReturnCoin takes it back into the pool.
    coin->returnTo = this;
    return coin;
}

// Can be called repeatedly: an existing pool is kept, and without a template or its Coin none is
// made.
void UIManager::MakeCoinPool() {
    if (coinPool || !coinToSpawn) return;
    if (Coin* model = coinToSpawn->GetComponent<Coin>()) {
        coinPool = std::make_unique<ObjectPool<Coin>>(model, kCoinPoolSize);
        coinPool->InitSync();
        // Every copy may fly under the coin layer at once.
        if (coinContainer) coinContainer->ReserveChildren(coinContainer->childCount() + kCoinPoolSize);
    }
}

// Coins still in the air are landed when the app loses focus; regaining it needs no action.
void UIManager::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) LandFlyingCoins();
}

void UIManager::OnApplicationQuit() {
    LandFlyingCoins();
}

void UIManager::LandFlyingCoins() {
    if (!coinContainer) return;
    // Taken first: a landed coin leaves the layer for its pool.
    std::vector<Coin*> flying;
    for (int i = 0; i < coinContainer->childCount(); ++i)
        if (Coin* coin = coinContainer->GetChild(i)->GetComponent<Coin>(); coin && coin->flying())
            flying.push_back(coin);
    for (Coin* coin : flying) coin->LandNow();
}

// The counterpart of TakeCoin: the coin goes back to the pool for reuse and is not destroyed here.
void UIManager::ReturnCoin(Coin* coin) {
    if (coinPool) coinPool->Dispose(coin);
}

void UIManager::SpawnCoin(Vector3 screenPosition) {
    Coin* coin = TakeCoin(screenPosition);
    if (!coin) return;
    const GameManager& game = Game();
    // Coins earned while knitting, in a bonus level or a gold rush, start with Init; those from
    // ClaimCoins normally take the end-of-level flight.
    if (game.isBonusLevel || game.isGoldRush)
        coin->Init(topBarCoinsHolder);
    else
        coin->InitEndLevel(topBarCoinsHolder);
}

void UIManager::GiveMoneyBagBack() {
    // Only a bag whose tap is still waiting for its video comes back.
    if (MoneyFly* bag = coinFly ? coinFly->GetComponent<MoneyFly>() : nullptr) bag->GiveBack();
}

void UIManager::SpawnFlyCoins() {
    // One tap on the bag pays once, however often the network reports the payout.
    if (MoneyFly* bag = coinFly ? coinFly->GetComponent<MoneyFly>() : nullptr; bag && !bag->TakeReward())
        return;
    // The screen's centre is the fallback; with both bag and camera present, the bag's world
    // position is turned into screen coordinates, which TakeCoin expects.
    Vector3 from(Screen::width() * 0.5f, Screen::height() * 0.5f, 0.0f);
    Camera* camera = Camera::main();
    if (coinFly && camera)
        from = camera->WorldToScreenPoint(coinFly->transform()->position());
    else
        LogWarning("The money bag or the camera is missing; its coins start at the screen's centre");
    for (int i = 0; i < kMoneyBagCoins; ++i) {
        if (!coinToSpawn || !coinContainer) return;
        if (Coin* coin = TakeCoin(from)) coin->InitCoinFly(topBarCoinsHolder);
    }
}
