#pragma once
// The one interface component of the game scene. It owns every button, bar, counter and panel of
// the screen and reacts to the bus:
// - the menu state while a customer tells the request (start and challenge buttons, the "new"
//   badge, the top-bar coin counter);
// - starting, restarting and playing a level: the request bar of item icons, the streak bar and the
//   gold rush, the auto power-up bar, the item result count-up, the tutorial hand;
// - the end-of-item panel (unlock fill, gift-box step, continue gate), the gift box, the
//   end-of-customer screen with its two claims, the bonus and challenge end panel;
// - the flying coins, credited one landing at a time (Coin);
// - the pause flag of the settings panel.
//
// Every field below the "scene references" headings is assigned by the scene builder
// (src/scene/HudScene.cpp); the code expects them set.
//
// Choices where the rules leave room:
// - The customer's average counts one result per item: the board adds only the attempt that
//   passes, and restarts do not touch the sum. The average is clamped to 0..1 before it is shown.
// - The gold-rush handle is kept after the routine ends or is stopped, so every later
//   OnCoinBonusStop also empties the streak bar.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/IntGrid.h"
#include "core/ObjectPool.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Texture.h"

class Animator;
class ChallengeManager;
class Coin;
class Image;
class ItemRequest;
class SceneObject;
class Text;
class UIRect;

class UIManager : public ComponentBase<UIManager> {
  public:
    // Scene references: the level HUD ------------------------------------------------------------
    Ref<SceneObject> startButton;
    Ref<SceneObject> challengeButton;
    Ref<SceneObject> challengeNewImg;
    Ref<SceneObject> restartButton;
    Ref<SceneObject> restartForceButton;
    Ref<SceneObject> undoButton;
    Ref<SceneObject> tutorialHand;
    Ref<SceneObject> pBHolder;
    /// The streak bar (filled image).
    Ref<Image> progressBar;
    /// The item result; its parent object is the result holder.
    Ref<Text> finalPercentageText;
    /// Request icons by item icon index.
    std::vector<TexturePtr> itemIcons;
    Ref<SceneObject> itemRequestContainer;
    /// Template of one request icon (carries an ItemRequest).
    Ref<SceneObject> itemRequestToSpawn;
    /// The top-bar coin counter, where every flying coin lands.
    Ref<UIRect> topBarCoinsHolder;
    Ref<Text> topBarCoinsText;
    Ref<SceneObject> bonusStuff;
    Ref<SceneObject> bonusUIStuff;
    Ref<SceneObject> autoBonusObject;
    Ref<Image> autoBonusProgressBar;
    /// The gold-rush indicator; its Image is switched off while the auto power-up shows.
    Ref<SceneObject> coinBonusObject;

    // Scene references: end screens and gift box -----------------------------------------------
    Ref<SceneObject> endClientPanel;
    /// The end-of-item panel's continue button: interactable exactly while the gate is open.
    Ref<SceneObject> continueButton;
    Ref<Image> endItemPanel;
    Ref<SceneObject> endItemText;
    Ref<SceneObject> endItemBonusBG;
    Ref<Animator> unlockItemAnimator;
    Ref<Text> completedText;
    Ref<Image> nextItemUnlockBg;
    Ref<Image> nextItemUnlockIcon;
    /// Plates and icons of the next unlockable item, by level number.
    std::vector<TexturePtr> nextLitemUnlockBgSpriteList;
    std::vector<TexturePtr> nextLitemUnlockIconSpriteList;
    Ref<Text> boxProgressText;
    Ref<Image> boxProgressImage;
    Ref<SceneObject> boxPanel;
    Ref<Image> boxGiftIcon;
    Ref<Text> boxGiftNameText;
    Ref<SceneObject> requestBoxGiftButton;
    Ref<SceneObject> loseItButton;
    Ref<SceneObject> equipButton;
    Ref<Animator> boxGiftAnimator;
    Ref<SceneObject> skipUI;
    Ref<Text> finalTotalPercentage;
    Ref<Text> finalTotalWorldPercentage;
    /// The claim area; claimed coins start at its position.
    Ref<SceneObject> coinHolder;
    /// Its parent object is the normal claim button.
    Ref<Text> coinText;
    /// Its parent object is the rewarded claim button.
    Ref<Text> rewardedCoinText;
    Ref<SceneObject> bonusEndPanel;
    Ref<Text> bonusTextUI;
    /// The challenge list (may be absent; then it is simply not opened).
    Ref<ChallengeManager> challengeManager;

    // Scene references: flying coins ----------------------------------------------------------------
    /// Template of a flying coin (a UI element carrying a Coin).
    Ref<SceneObject> coinToSpawn;
    /// The layer that holds flying coins.
    Ref<SceneObject> coinContainer;
    /// The money bag in the 3D scene; its coins start at its screen point.
    Ref<SceneObject> coinFly;

    // Run-time state ----------------------------------------------------------------------------------
    /// Request icons of the current customer, in wish-list order.
    std::vector<ItemRequest*> reqList;
    /// The gold-rush routine; set when a gold rush starts and kept afterwards.
    RoutineHandle goldRushCor;
    /// The auto power-up bar routine.
    RoutineHandle autoBonusCor;
    /// Coin balance when the current bonus level began.
    int beforeCoins = 0;
    /// Continue gate of the end-of-item panel.
    bool canContinueBox = true;

    // Timings -------------------------------------------------------------------------------------
    static constexpr float kPercentageCountDuration = 1.5f;
    static constexpr float kAutoBonusDuration = 2.5f;
    static constexpr float kUnlockFillDuration = 1.5f;
    static constexpr float kBoxFillDuration = 0.5f;
    static constexpr float kFinishInspectDelay = 2.5f;
    static constexpr int kClaimCoins = 20;
    static constexpr int kRewardedClaimCoins = 60;
    static constexpr int kMoneyBagCoins = 10;
    /// Coins made before the first frame: more than fly at once while stitches are knitted (one
    /// lives 0.6 s; the automatic knitting places a stitch every 0.06 s) with the money bag's.
    static constexpr int kCoinPoolSize = 24;
    static constexpr int kChallengeReward = 200;

    // Lifecycle -------------------------------------------------------------------------------------
    void OnEnable() override;
    void Start() override;
    bool ReceiveMessage(std::string_view method) override;
    /// Sent away (the window or page lost the focus) or closed: the coins in the air land now, so
    /// that what is saved then holds them.
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationQuit() override;

    // Level HUD -------------------------------------------------------------------------------------
    void InitCustomer();
    void EnableUI();
    void StartLevel();
    /// Shows or hides the colour-assist symbols of the request icons as the setting says.
    void RefreshSymbols();
    void StartChallengeLevel(int level);
    void LevelRestart();
    void ResetUI();
    void EnableEndPopup(const IntGrid& grid);
    void UpdateEndUI(float result);
    Routine LerpPercentage(float value);
    void ShowRestartUI();
    void HandleKnitPlaced(bool isCorrect);
    void HandleCoinBonusStart();
    Routine StartGoldRush();
    void HandleCoinBonusStop();
    void HandleAutoBonusStart();
    Routine AutoBonusPB();
    void HandleAutoBonusStop();
    void UpdateCoinUI();
    void OpenSettings();
    void CloseSettings();

    // End screens and gift box -------------------------------------------------------------------
    void ShowSkipUI();
    void ClaimNormal();
    void RequestRewarded();
    void ClaimRewarded();
    void FinishInspect();
    void ShowProgressUI();
    Routine LerpProgressBar();
    Routine AnimateEndBox();
    void RequestRewardedBox();
    void ClaimRewardedBox();
    void EquipAndContinue();
    void LoseGiftBox();
    void ContinueNewClient();
    void ShowBonusEndLevel();
    void BonusLevelEndContinue();
    void HandleEndChallengeScreenShow();
    void RequestRandomChallenge();

    // Coins -------------------------------------------------------------------------------------
    void SpawnCoin(Vector3 screenPosition);
    void SpawnFlyCoins();
    /// Every coin still in the air lands at once and is credited.
    void LandFlyingCoins();
    /// OnRewardedShowFailed: a money bag whose video did not show comes back.
    void GiveMoneyBagBack();

    /// The result holder (the parent object of finalPercentageText).
    SceneObject* resultHolder() const;

    /// A landed coin goes back to the pool of flying coins.
    void ReturnCoin(Coin* coin);

  private:
    /// A coin from the pool (copies of coinToSpawn made once, shown and hidden), under the coin
    /// layer at a screen position; nullptr without a template or a layer.
    Coin* TakeCoin(Vector3 screenPosition);
    void MakeCoinPool();
    std::unique_ptr<ObjectPool<Coin>> coinPool;

    // The gift box's own look, taken before the first frame: each full box opens closed again
    // rather than showing the previous prize.
    TexturePtr closedBoxSprite;
    std::string closedBoxText;

    RoutineHandle percentageCor;
    RoutineHandle unlockCor;
    RoutineHandle boxCor;

    void SetActive(SceneObject* object, bool active) const;
    void SetStreakFill(float fill) const;
    /// The parent object of a text (the claim buttons, the result holder).
    SceneObject* ParentOf(const Text* text) const;
    /// Some challenge level is unlocked and has no score yet.
    static bool HasNewChallenge();
    /// Items of the current level's wish list.
    static int WishListCount();
    void ClaimCoins(int count);
    void SetBoxProgress(float fill) const;
    /// Opens or closes the continue gate; CONTINUE shows which.
    void SetContinueGate(bool open);
};
