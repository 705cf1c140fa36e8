#pragma once
// The game's state and progression: which level, bonus level or challenge level is played, which
// item of the wish list is on the needles, the chosen colour, the booster flags and their settings.
// Restores the progress when enabled and stores it when a customer is finished; decides what
// follows a finished item and a finished customer; owns the stitch pool; drives the camera between
// menu and game. Reached through Instance(); the fields are read and written directly.
//
// Stored keys: "CurrentLevel", "isBonusLevel", "CurrentBonusLevel" (ints), "ChallengeLevel" (the
// challenge entries joined by ","), "FirstTime" ("No").
#include <memory>
#include <string>
#include <vector>

#include "board/NodeGO.h"
#include "core/ObjectPool.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

class Animator;
class Pattern;
class SceneObject;

class GameManager : public ComponentBase<GameManager> {
  public:
    /// Which rewarded video was asked for; decides the reward paid out.
    enum class RewardedPlacement { Shop = 0, EndCoins = 1, GameCoinFly = 2, Challenge = 3, GiftBox = 4 };

    GameManager() = default;
    GameManager(const GameManager&) = delete;
    ~GameManager() override;

    /// The registered instance; else the first GameManager in the current scene, inactive objects
    /// included; else a new object "GameManager" with one. Never null while a scene is current.
    static GameManager* Instance();

  private:
    static inline GameManager* _instance = nullptr;
    static inline uint32_t _instanceId = 0;  // the id _instance was made with (ids are never reused)

  public:
    Ref<Pattern> currentPattern;
    Ref<SceneObject> endGameLoseContainer;
    Ref<SceneObject> endGameWinContainer;
    bool isPlaying = false;
    bool isPaused = false;
    Ref<Animator> cameraAnimator;
    int currentLevel = 0;
    int currentBonusLevel = 0;
    int currentClientItem = 0;
    int currentSelectedColor = -1;
    bool isFirstTime = false;
    int currentAnalyticsLevel = 0;
    float currentLevelResult = 0.0f;
    float currentClientPercentage = 0.0f;
    /// One entry per challenge level: -1 locked, 0 unlocked and not scored, 1..100 best percent.
    std::vector<int> challengeLevels;
    /// Levels whose finish unlocks challenge levels (a scene setting).
    std::vector<int> challengeLevelsToUnlock;
    Vector2 autoPowerupPosition{-1.0f, -1.0f};
    bool isChallengeLevel = false;
    int challengeLevelSelected = 0;
    bool isBonusLevel = false;
    bool isAutoLevel = false;
    /// Template of one stitch (carries a NodeGO).
    Ref<SceneObject> nodeGO;
    /// Every stitch object of the items on the table; null when there is no stitch template.
    std::unique_ptr<ObjectPool<NodeGO>> nodeGOPrefabObjectPool;
    bool canVibrate = false;
    /// Colour assist: balls, stitches and request icons carry their colour's symbol (SettingsManager).
    bool colorAssist = false;
    bool isGoldRush = false;
    int giftBoxInterval = 0;

    // Gold Rush
    int goldRushStreakTrigger = 30;
    float goldRushDuration = 8.0f;
    int correctNodesStreak = 0;

    static constexpr int kStitchPoolSize = 500;

    /// Writes "ChallengeLevel" from challengeLevels; does not flush the store.
    void SaveChallengeProgress();

    // Bus handlers.
    void HandleEndGame();
    void HandleGameStart(int level);
    void HandleEndGameRestart();
    void HandleClientDone();
    void HandleClientFinishedAll();
    void UpdateCamera();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    /// Losing the focus pauses the game as the settings panel does; regaining it puts the pause
    /// flag back as it was, so a settings panel or shop that was open keeps the game paused.
    /// Repeated notices of the same change are ignored.
    void OnApplicationFocus(bool hasFocus) override;

  private:
    bool focusLost = false;
    bool pausedBeforeFocusLoss = false;
    static constexpr const char* CURRENT_LEVEL = "CurrentLevel";
    static constexpr const char* CHALLENGE_LEVEL = "ChallengeLevel";
    static constexpr const char* CURRENT_BONUS_LEVEL = "CurrentBonusLevel";
    static constexpr const char* FIRST_TIME = "FirstTime";

    void RestoreProgress();
    void RestoreChallengeLevels();
    void UnlockChallengeLevels();
    void SetContainerActive(SceneObject* container, bool active);
};
