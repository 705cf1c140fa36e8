/*
 * Keeps the progress of play and answers the bus events of a level. OnEnable loads the stored
 * progress and subscribes; a level start is reported to analytics, HandleEndGame counts the
 * finished items and picks the event that follows, and HandleClientDone stores the result and
 * moves the progress on. isChallengeLevel and isBonusLevel decide which path runs, and the
 * challenge wins where both are set. Instance finds or makes the registered manager that other
 * classes work with.
 */
#include "flow/GameManager.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "content/PatternManager.h"
#include "core/BusSystem.h"
#include "core/IntList.h"
#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "ports/AnalyticsPort.h"

namespace {

// The level content this manager indexes: how many levels, bonus and challenge patterns there are,
// and each level's wish list.
int LevelCount() {
    return static_cast<int>(PatternManager::clientWishList.size());
}
int BonusLevelCount() {
    return static_cast<int>(PatternManager::bonusLevelsPatternList.size());
}
int ChallengeLevelCount() {
    return static_cast<int>(PatternManager::challengeLevelsPatternList.size());
}
// An index outside the table counts as an empty list, so FirstWishedItem gives 0 for it instead of
// reading past the end.
int WishListLength(int level) {
    if (level < 0 || level >= LevelCount()) return 0;
    return static_cast<int>(PatternManager::clientWishList[static_cast<size_t>(level)].size());
}
int FirstWishedItem(int level) {
    return WishListLength(level) > 0 ? PatternManager::clientWishList[static_cast<size_t>(level)][0] : 0;
}

// Far more than there will ever be challenge levels, and small enough that a damaged value costs
// nothing to read.
constexpr size_t kMaxStoredChallengeEntries = 4096;

std::string Numbered(const char* prefix, int number) {
    return prefix + std::to_string(number);
}

}  // namespace

// A second manager that goes away leaves the registered one in place.
GameManager::~GameManager() {
    if (_instance == this) _instance = nullptr;
}

GameManager* GameManager::Instance() {
    Scene* scene = Scene::Current();
    assert(scene && "GameManager::Instance needs a current scene");
    if (!scene) return _instance;
    // The pointer is checked together with its id, because the address of a freed manager may be
    // used again by another object. When the check fails, a search and then a new object replace
    // it.
    if (_instance && scene->IsAlive(_instance, _instanceId)) return _instance;
    _instance = scene->FindObjectOfType<GameManager>(true);
    if (!_instance) {
        SceneObject* object = scene->CreateObject("GameManager");
        // Awake registers the new component; store it in any case.
        _instance = object->AddComponent<GameManager>();
    }
    _instanceId = _instance->instanceId();
    return _instance;
}

// A registered instance that is still alive keeps its place, so a second manager does not take
// over. The pool is built from the NodeGO on the template; if either is absent,
// nodeGOPrefabObjectPool stays null, which HandleClientDone allows for.
void GameManager::Awake() {
    if (!_instance || !scene()->IsAlive(_instance, _instanceId)) _instance = this;
    _instanceId = _instance->instanceId();

    if (!nodeGO) {
        LogError("GameManager has no stitch template (nodeGO); the stitch pool is not built");
        return;
    }
    NodeGO* node = nodeGO->GetComponent<NodeGO>();
    if (!node) {
        LogError("The stitch template '" + nodeGO->name + "' has no NodeGO; the stitch pool is not built");
        return;
    }
    nodeGOPrefabObjectPool = std::make_unique<ObjectPool<NodeGO>>(node, kStitchPoolSize);
    nodeGOPrefabObjectPool->InitSync();
}

void GameManager::OnEnable() {
    RestoreProgress();

    subs.Add(BusSystem::OnLevelEndInspectOver, this, &GameManager::HandleEndGame);
    subs.Add(BusSystem::OnLevelStart, this, &GameManager::HandleGameStart);
    subs.Add(BusSystem::OnBonusLevelStart, this, &GameManager::HandleGameStart);
    subs.Add(BusSystem::OnLevelNext, this, &GameManager::HandleEndGameRestart);
    subs.Add(BusSystem::OnLevelRestart, this, &GameManager::HandleEndGameRestart);
    subs.Add(BusSystem::OnClientDone, this, &GameManager::HandleClientDone);
    subs.Add(BusSystem::OnEndScreenShow, this, &GameManager::HandleClientFinishedAll);
    subs.Add(BusSystem::OnTableSettled, this, &GameManager::UpdateCamera);
}

void GameManager::OnApplicationFocus(bool hasFocus) {
    // A repeated loss would save the pause set by the first one as the earlier state, and the game
    // would stay paused once the focus returned.
    if (focusLost == !hasFocus) return;
    focusLost = !hasFocus;
    if (focusLost) {
        pausedBeforeFocusLoss = isPaused;
        isPaused = true;
    } else {
        isPaused = pausedBeforeFocusLoss;
    }
}

void GameManager::Start() {
    Analytics().Initialize();
    giftBoxInterval = 5;
}

void GameManager::RestoreProgress() {
    PreferenceStore& prefs = Prefs();
    // The bonus flag and the analytics level are restored just when a level is stored; otherwise
    // they keep their values. The range check comes first so that the wished item is taken from
    // the corrected level.
    if (prefs.HasKey(CURRENT_LEVEL)) {
        currentLevel = prefs.GetInt(CURRENT_LEVEL);
        // A table that shrank (or a damaged value) starts over at the first level.
        if (currentLevel < 0 || currentLevel >= LevelCount()) currentLevel = 0;
        isBonusLevel = prefs.GetInt("isBonusLevel") == 1;
        currentAnalyticsLevel = FirstWishedItem(currentLevel);
    }

    currentBonusLevel = prefs.GetInt(CURRENT_BONUS_LEVEL);
    if (currentBonusLevel < 0 || currentBonusLevel >= BonusLevelCount()) currentBonusLevel = 0;

    RestoreChallengeLevels();

    // The key is written at once, so isFirstTime holds for this restore and is false at the next
    // one that finds the key.
    isFirstTime = !prefs.HasKey(FIRST_TIME);
    if (isFirstTime) {
        prefs.SetString(FIRST_TIME, "No");
        prefs.Save();
    }
}

void GameManager::RestoreChallengeLevels() {
    // Enabling again reads the store again rather than adding to what is held.
    challengeLevels.clear();
    PreferenceStore& prefs = Prefs();
    if (prefs.HasKey(CHALLENGE_LEVEL)) {
        const std::string stored = prefs.GetString(CHALLENGE_LEVEL);
        const IntListParse parse = ParseIntList(stored, kMaxStoredChallengeEntries);
        // An entry that is not a number keeps its place and stays locked.
        challengeLevels = FillMissing(parse, -1);
        if (parse.badTokens > 0 || parse.truncated) {
            std::string message = "Stored \"ChallengeLevel\" is damaged: ";
            if (parse.badTokens > 0)
                message += std::to_string(parse.badTokens) + " entries are not numbers and read as locked";
            if (parse.truncated) {
                if (parse.badTokens > 0) message += "; ";
                message +=
                    "only the first " + std::to_string(kMaxStoredChallengeEntries) + " entries are read";
            }
            LogWarning(message);
        }
    }
    const size_t wanted = static_cast<size_t>(ChallengeLevelCount());
    // Entries are added for new levels but none are cut: with five levels, a stored "80,0" becomes
    // 80, 0, -1, -1, -1, while a list longer than the content keeps its tail.
    if (challengeLevels.size() < wanted) challengeLevels.resize(wanted, -1);
}

void GameManager::SaveChallengeProgress() {
    Prefs().SetString(CHALLENGE_LEVEL, JoinIntList(challengeLevels));
}

void GameManager::SetContainerActive(SceneObject* container, bool active) {
    if (container) container->SetActive(active);
}

void GameManager::HandleGameStart(int level) {
    isGoldRush = false;
    SetContainerActive(endGameLoseContainer, false);
    SetContainerActive(endGameWinContainer, false);

    if (!isChallengeLevel && !isBonusLevel) {
        BusSystem::CallTableColorUpdate();
        Analytics().Progression(ProgressionStatus::Start, Numbered("Level_", level));
    }
    if (isChallengeLevel) {
        Analytics().Progression(ProgressionStatus::Start, Numbered("Challenge_", level));
    } else if (isBonusLevel) {
        Analytics().Progression(ProgressionStatus::Start, Numbered("Bonus_", level));
    }
}

void GameManager::UpdateCamera() {
    if (!cameraAnimator) return;
    if (isChallengeLevel)
        cameraAnimator->Play("CameraGameIdle");
    else
        cameraAnimator->SetTrigger("StartGame");
}

void GameManager::HandleEndGame() {
    const bool normalLevel = !isBonusLevel && !isChallengeLevel;
    // With a wish list of three, the count goes 1, 2, then 3, which meets the length and is set
    // back to 0. That 0 is what the event choice below takes as a finished list. Bonus and
    // challenge levels leave the count alone.
    if (normalLevel) ++currentClientItem;

    if (currentClientItem >= WishListLength(currentLevel)) {
        SetContainerActive(endGameWinContainer, true);
        isPlaying = false;
        currentClientItem = 0;
        Analytics().Progression(ProgressionStatus::Complete, Numbered("Level_", currentLevel));
    }

    if (!normalLevel) {
        BusSystem::CallItemDoneBonus();
    } else if (currentClientItem == 0) {
        BusSystem::CallClientInspectionStart();
    } else if (currentLevel + 1 < LevelCount()) {
        BusSystem::CallItemDoneViewProgress();
    } else {
        BusSystem::CallContinueNewClientGameDone();
    }
}

// The challenge branch depends on isChallengeLevel, which CustomerController::HandleEndGameResult
// clears on the same event, so this handler has to run before that one for the score to be kept.
void GameManager::HandleClientDone() {
    if (nodeGOPrefabObjectPool) nodeGOPrefabObjectPool->DisposeAll();
    PreferenceStore& prefs = Prefs();

    if (isChallengeLevel) {
        if (cameraAnimator) cameraAnimator->Play("CameraMenuIdle");
        // Nearest percent, ties to the even neighbour (62.5 -> 62, 63.5 -> 64).
        const int score = static_cast<int>(std::nearbyint(currentLevelResult * 100.0f));
        if (challengeLevelSelected >= 0 &&
            challengeLevelSelected < static_cast<int>(challengeLevels.size())) {
            int& best = challengeLevels[static_cast<size_t>(challengeLevelSelected)];
            // A lower score changes nothing: with 70 stored, a result of 0.8 gives 80 and replaces
            // it, while 0.6 gives 60 and does not.
            if (best < score) best = score;
        } else {
            LogWarning("Challenge level " + std::to_string(challengeLevelSelected) +
                       " has no entry; its score is not kept");
        }
        SaveChallengeProgress();
        return;
    }

    if (cameraAnimator) cameraAnimator->SetTrigger("EndGame");

    if (isBonusLevel) {
        // Cleared in the store too, so that a restart does not bring the finished bonus level
        // back. The bonus index moves on and returns to 0 after the last pattern; currentLevel
        // stays as it is.
        isBonusLevel = false;
        prefs.SetInt("isBonusLevel", 0);
        ++currentBonusLevel;
        if (currentBonusLevel >= BonusLevelCount()) currentBonusLevel = 0;
        prefs.SetInt(CURRENT_BONUS_LEVEL, currentBonusLevel);
        prefs.Save();
        return;
    }

    // Has to come before the increment: the unlock list is compared with the level just finished.
    UnlockChallengeLevels();

    ++currentLevel;
    if (currentLevel >= LevelCount()) currentLevel = 0;
    prefs.SetInt(CURRENT_LEVEL, currentLevel);
    // Finishing level 1 moves to 2 and sets up a bonus level; finishing 2 moves to 3 and does not.
    // The wrap to 0 counts as even too.
    if (currentLevel % 2 == 0) {
        // Flushed with the level: a kill right after the customer keeps the pending bonus level.
        isBonusLevel = true;
        prefs.SetInt("isBonusLevel", 1);
    }
    prefs.Save();
}

void GameManager::UnlockChallengeLevels() {
    for (int level : challengeLevelsToUnlock) {
        if (level != currentLevel) continue;

        std::vector<int> locked;
        // The stored entries may outnumber the levels, so the smaller count keeps an entry without
        // a level out of the draw.
        const int count = std::min(ChallengeLevelCount(), static_cast<int>(challengeLevels.size()));
        for (int i = 0; i < count; ++i)
            if (challengeLevels[static_cast<size_t>(i)] < 0) locked.push_back(i);
        if (locked.empty()) return;

        std::vector<int> unlocked;
        if (locked.size() == 1) {
            unlocked.push_back(locked[0]);
        } else {
            const int r1 = Random::Range(0, static_cast<int>(locked.size()));
            unlocked.push_back(locked[static_cast<size_t>(r1)]);
            // The first pick is taken out so that the second differs. From locked levels 1, 3 and
            // 4, r1 = 1 picks 3 and leaves 1 and 4, from which r2 = 1 picks 4.
            locked.erase(locked.begin() + r1);
            const int r2 = Random::Range(0, static_cast<int>(locked.size()));
            unlocked.push_back(locked[static_cast<size_t>(r2)]);
        }
        for (int index : unlocked) challengeLevels[static_cast<size_t>(index)] = 0;
        // Written without a flush; HandleClientDone saves the store after this returns.
        SaveChallengeProgress();
        BusSystem::CallUnlockNewLevels(unlocked);
        return;  // the first matching entry only
    }
}

void GameManager::HandleEndGameRestart() {
    SetContainerActive(endGameLoseContainer, false);
    SetContainerActive(endGameWinContainer, false);
}

void GameManager::HandleClientFinishedAll() {
    SetContainerActive(endGameLoseContainer, false);
    SetContainerActive(endGameWinContainer, false);
}
