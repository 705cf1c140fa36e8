// The game manager: restoring the progress, what follows a finished item and a finished customer,
// bonus scheduling, challenge unlocks and best scores, the stored keys and their flushes, the
// analytics names, the camera, the stitch pool and the instance accessor.
#include "flow/GameManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TempPrefs.h"
#include "core/BusSystem.h"
#include "core/IntList.h"
#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "ports/OutputEvents.h"
#include "scene/SceneParts.h"
#include "support/BusRecorder.h"

namespace {

// The shipped content: 39 levels (level 0 asks for 3 items, level 38 for 7), 5 bonus and 54
// challenge patterns; level 5 begins with item 22.
constexpr int kLevels = 39;
// Also the first index past the table: a stored bonus index of 5 is restored as 0, and finishing
// bonus 4 wraps to 0.
constexpr int kBonusLevels = 5;
// The length a shorter stored list is padded to, not an upper limit: a stored list of 60 entries
// keeps all 60.
constexpr int kChallenges = 54;

// Gives each test its own store, scene and event recorder. The bus, the clock and the current
// scene are static state that outlives a test, so SetUp resets them and a test can rely on exact
// handler counts and event lists.
class GameManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BusSystem::ClearAll();
        Time::Reset();
        scene.MakeCurrent();
        // Lets the bus drop a component's subscriptions when the component is released. Several
        // tests destroy one manager and build the next, and a handler left behind would answer the
        // next event as well.
        Component::SetReleaseHook(&BusSystem::UnsubscribeAll);
    }
    // Runs before the fixture's members are destroyed, so no handler is left on the bus when the
    // scene and its manager go.
    void TearDown() override { BusSystem::ClearAll(); }

    // A manager as the scene builds it: its references set before it wakes. withStitches gives it a
    // stitch template, so that it builds its pool.
    GameManager* MakeManager(bool withStitches = false) {
        // Everything is made under this one root, so a test removes the manager with its camera,
        // containers and template by destroying manager->sceneObject()->parent().
        SceneObject* root = scene.CreateObject("Managers");
        // Components added below an inactive root do not wake. Activating the root at the end
        // wakes the manager with its references in place; an active root would wake it inside
        // AddComponent, while they are still null.
        root->SetActive(false);
        GameManager* manager =
            scene.CreateObject("GameManager", root->transform())->AddComponent<GameManager>();
        manager->cameraAnimator = scene.CreateObject("Camera", root->transform())->AddComponent<Animator>();
        manager->endGameWinContainer = scene.CreateObject("Win", root->transform());
        manager->endGameLoseContainer = scene.CreateObject("Lose", root->transform());
        if (withStitches) {
            SceneObject* stitch = scene.CreateObject("NodeGO", root->transform());
            stitch->AddComponent<NodeGO>();
            manager->nodeGO = stitch;
        }
        root->SetActive(true);
        return manager;
    }
    // A manager whose start-up has run (nothing stored unless a test stored it).
    GameManager* Started(bool withStitches = false) {
        GameManager* manager = withStitches ? MakeManager(true) : QuietManager();
        // Waking and starting are separate steps: the manager wakes in MakeManager and starts in
        // this first frame, which is when, for example, giftBoxInterval goes from 0 to 5.
        scene.Step(1.0f / 60.0f);
        return manager;
    }
    // Returns a manager that is awake but has not started. The log is captured only until this
    // function returns, which is enough because the missing template is reported while the manager
    // wakes.
    GameManager* QuietManager() {
        LogCapture quiet;  // no stitch template in most cases
        return MakeManager(false);
    }

    // The store's file as it is on disk.
    nlohmann::json OnDisk() const {
        // Reads the file itself, not Prefs(), so it shows only what has been flushed; values set
        // but not yet saved do not appear.
        std::ifstream in(prefs.File());
        // A store that was never flushed counts as an empty object, so contains() and value()
        // still work on the result.
        if (!in) return nlohmann::json::object();
        std::stringstream text;
        text << in.rdbuf();
        // With exceptions turned off, malformed text yields a discarded value and the test fails
        // in its comparison instead of by a throw.
        return nlohmann::json::parse(text.str(), nullptr, false);
    }
    // Returns the names in the order they were sent. A line without a status, such as the "init"
    // one, reads as an empty status and is skipped.
    std::vector<std::string> AnalyticsNames(const OutputCapture& out, const std::string& status) const {
        std::vector<std::string> names;
        for (const OutputLine& line : out.With("analytics"))
            if (line.value("status", "") == status) names.push_back(line.value("name", ""));
        return names;
    }
    // A challenge entry is -1 while locked, 0 once open without a score, and otherwise the best
    // score in percent. The round brackets matter: braces would build a list of two numbers.
    static std::vector<int> Locked(int count) { return std::vector<int>(static_cast<size_t>(count), -1); }

    // Declared first and so destroyed last: the scene and its components are gone before the store
    // is.
    TempPrefs prefs;
    Scene scene;
    // Every event the manager raises.
    knit_test::BusRecorder events{{"OnItemDoneBonus", "OnClientInspectionStart", "OnItemDoneViewProgress",
                                   "OnContinueNewClientGameDone", "OnUnlockNewLevels", "OnTableColorUpdate"}};
};

// ---- Restoring -------------------------------------------------------------------------------------

TEST_F(GameManagerTest, FreshInstallStartsAtTheBeginningAndMarksTheFirstRun) {
    // Opened before the manager exists, so the single "init" line expected below is the total for
    // waking and starting together.
    OutputCapture out;
    GameManager* manager = QuietManager();
    EXPECT_EQ(manager->currentLevel, 0);
    EXPECT_FALSE(manager->isBonusLevel);
    EXPECT_EQ(manager->currentBonusLevel, 0);
    EXPECT_EQ(manager->challengeLevels, Locked(kChallenges));
    EXPECT_TRUE(manager->isFirstTime);
    EXPECT_EQ(manager->currentAnalyticsLevel, 0);
    EXPECT_EQ(manager->giftBoxInterval, 0);
    // Only the first-run marker is written, and it is flushed at once.
    const nlohmann::json disk = OnDisk();
    // Compares the whole file, so any further key written while restoring fails here too.
    EXPECT_EQ(disk, (nlohmann::json{{"FirstTime", "No"}}));
    EXPECT_FALSE(Prefs().IsDirty());

    scene.Step(1.0f / 60.0f);
    EXPECT_EQ(manager->giftBoxInterval, 5);
    ASSERT_EQ(out.With("analytics").size(), 1u);
    EXPECT_EQ(out.With("analytics")[0], (OutputLine{{"analytics", "init"}}));

    // The next run is not the first.
    prefs.Reload();
    // The store now holds only what had reached the file, as after a restart. The marker was
    // flushed while the first manager woke, so this one finds it.
    GameManager* next = QuietManager();
    EXPECT_FALSE(next->isFirstTime);
}

// Pins how each stored number is checked: a level or bonus index outside its table falls back to 0
// by itself, without discarding the other values.
TEST_F(GameManagerTest, RestoresLevelBonusAndIndicesFromTheStore) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> stored;
        // analyticsLevel is the number of items in all levels before the current one. Level 0 has
        // 3 items and level 2 is expected at 7, so level 1 has 4; level 5 gives 22.
        int level, bonusIndex, analyticsLevel;
        // Only a stored 1 counts as pending; 2 does not. The flag is read only when a level is
        // stored too, even an invalid one: level -3 with flag 1 gives level 0 with the bonus
        // pending.
        bool bonusPending;
    };
    const std::vector<Case> cases = {
        {"level and pending bonus",
         {{"CurrentLevel", 5}, {"isBonusLevel", 1}, {"CurrentBonusLevel", 3}},
         5,
         3,
         22,
         true},
        {"last level, bonus done",
         {{"CurrentLevel", 38}, {"isBonusLevel", 0}, {"CurrentBonusLevel", 4}},
         38,
         4,
         190,
         false},
        {"isBonusLevel other than 1", {{"CurrentLevel", 2}, {"isBonusLevel", 2}}, 2, 0, 7, false},
        {"level past the table", {{"CurrentLevel", kLevels}}, 0, 0, 0, false},
        {"negative level", {{"CurrentLevel", -3}, {"isBonusLevel", 1}}, 0, 0, 0, true},
        {"bonus index past the table", {{"CurrentBonusLevel", kBonusLevels}}, 0, 0, 0, false},
        {"negative bonus index", {{"CurrentBonusLevel", -1}}, 0, 0, 0, false},
        {"bonus flag without a level is not read", {{"isBonusLevel", 1}}, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs().DeleteAll();
        // The values are set but not saved. That is enough, because the manager reads through
        // Prefs() and not from the file.
        for (const auto& [key, value] : c.stored) Prefs().SetInt(key, value);
        // DeleteAll has removed the first-run marker as well; without this line every case would
        // count as a first run.
        Prefs().SetString("FirstTime", "No");
        GameManager* manager = QuietManager();
        EXPECT_EQ(manager->currentLevel, c.level);
        EXPECT_EQ(manager->currentBonusLevel, c.bonusIndex);
        EXPECT_EQ(manager->currentAnalyticsLevel, c.analyticsLevel);
        EXPECT_EQ(manager->isBonusLevel, c.bonusPending);
        EXPECT_FALSE(manager->isFirstTime);
        // Destroy only marks the objects and FlushDestroyed removes them. Both are needed so that
        // the next case does not run beside this one's manager.
        scene.Destroy(manager->sceneObject()->parent());
        scene.FlushDestroyed();
    }
}

// An entry's position is its challenge number, so the parser may replace an entry but must never
// drop one.
TEST_F(GameManagerTest, RestoresChallengeEntriesKeepingPositions) {
    std::vector<int> stored57 = Locked(kChallenges);
    stored57[0] = 57;
    stored57[2] = 0;
    std::vector<int> long60(60, 0);
    // Entry 59 lies past the 54 challenges; its score shows that the tail of a longer list
    // survives.
    long60[59] = 88;
    // Expected for "5,x,,7": the bad entry and the empty one become -1 at positions 1 and 2, so 7
    // stays at 3. Skipping them would move 7 to position 1 and give its score to another
    // challenge.
    std::vector<int> malformed = Locked(kChallenges);
    malformed[0] = 5;
    malformed[3] = 7;
    // Scores are not clamped when restored: 150 and -7 come back unchanged and without a warning.
    std::vector<int> outOfRange = Locked(kChallenges);
    outOfRange[0] = 150;
    outOfRange[1] = -7;

    struct Case {
        const char* what;
        std::string stored;
        std::vector<int> expected;
        // One warning covers the whole list: "5,x,,7" has two bad entries and still logs a single
        // line.
        bool warns;
    };
    const std::vector<Case> cases = {
        {"short list padded with locked", "57,-1,0", stored57, false},
        {"empty string", "", Locked(kChallenges), false},
        {"longer list used whole", JoinIntList(long60), long60, false},
        {"bad entries keep their place, locked", "5,x,,7", malformed, true},
        {"spaces around numbers are fine", " 5 ,-1,-1, 7", malformed, false},
        {"values outside the range kept as stored", "150,-7", outOfRange, false},
        {"one huge bad entry", std::string(10 * 1024 * 1024, '9'), Locked(kChallenges), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs().DeleteAll();
        Prefs().SetString("ChallengeLevel", c.stored);
        LogCapture log;
        GameManager* manager = MakeManager();
        EXPECT_EQ(manager->challengeLevels, c.expected);
        // The missing stitch template is logged in this capture as well, but not as a warning, so
        // the clean cases can expect zero.
        int warnings = 0;
        for (const LogCapture::Line& line : log.Lines())
            if (line.level == LogLevel::Warning) {
                ++warnings;
                EXPECT_NE(line.text.find("\"ChallengeLevel\""), std::string::npos) << line.text;
            }
        EXPECT_EQ(warnings, c.warns ? 1 : 0);
        scene.Destroy(manager->sceneObject()->parent());
        scene.FlushDestroyed();
    }
}

TEST_F(GameManagerTest, AHugeChallengeListIsReadOnlyUpToItsLimit) {
    std::string huge;
    huge.reserve(10 * 1024 * 1024);
    while (huge.size() < 10 * 1024 * 1024) huge += "42,";
    Prefs().SetString("ChallengeLevel", huge);
    LogCapture log;
    GameManager* manager = MakeManager();
    // The text holds about 3.5 million entries of three characters each. Reading stops after 4096,
    // keeping the first ones, and the cut is logged under the key's name.
    EXPECT_EQ(manager->challengeLevels.size(), 4096u);
    EXPECT_EQ(manager->challengeLevels[0], 42);
    EXPECT_EQ(manager->challengeLevels[4095], 42);
    EXPECT_TRUE(log.Contains("\"ChallengeLevel\""));
}

TEST_F(GameManagerTest, EnablingAgainRereadsTheStoreInsteadOfAddingToIt) {
    Prefs().SetString("ChallengeLevel", "57,-1,0");
    GameManager* manager = QuietManager();
    manager->SetEnabled(false);
    manager->SetEnabled(true);
    // Restoring runs at every enable and replaces the list; appending would leave 108 entries
    // here.
    EXPECT_EQ(manager->challengeLevels.size(), static_cast<size_t>(kChallenges));
    EXPECT_EQ(manager->challengeLevels[0], 57);
}

// ---- A finished customer ---------------------------------------------------------------------------

TEST_F(GameManagerTest, FinishingALevelAdvancesStoresAndSchedulesBonusLevels) {
    // A finished customer moves exactly one of two counters. A normal one advances the level and
    // may schedule a bonus; a bonus one advances the bonus index, clears the flag and leaves the
    // level alone.
    struct Case {
        const char* what;
        int level;
        bool bonus;
        int bonusIndex;
        int expectLevel, expectBonusIndex;
        bool expectBonus;
        const char* expectTrigger;
    };
    const std::vector<Case> cases = {
        {"level 0 -> 1, no bonus", 0, false, 0, 1, 0, false, "EndGame"},
        {"level 1 -> 2, bonus follows", 1, false, 2, 2, 2, true, "EndGame"},
        {"last level wraps to 0, bonus follows", kLevels - 1, false, 0, 0, 0, true, "EndGame"},
        {"bonus 0 -> 1, level unchanged", 4, true, 0, 4, 1, false, "EndGame"},
        {"last bonus wraps to 0", 6, true, kBonusLevels - 1, 6, 0, false, "EndGame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs().DeleteAll();
        Prefs().SetString("FirstTime", "No");
        // Puts a file with only the marker on disk, so that the contains() checks below see just
        // what finishing the customer wrote.
        Prefs().Save();
        GameManager* manager = Started();
        // Set on the manager only and not in the store. That is why a bonus customer can be shown
        // to leave "CurrentLevel" out of the file.
        manager->currentLevel = c.level;
        manager->isBonusLevel = c.bonus;
        manager->currentBonusLevel = c.bonusIndex;
        events.Clear();

        BusSystem::CallClientDone();
        EXPECT_EQ(manager->currentLevel, c.expectLevel);
        EXPECT_EQ(manager->currentBonusLevel, c.expectBonusIndex);
        EXPECT_EQ(manager->isBonusLevel, c.expectBonus);
        EXPECT_EQ(manager->cameraAnimator->triggerHistory(), (std::vector<std::string>{c.expectTrigger}));
        // This fixture lists no unlock levels, so finishing a level raises none of the recorded
        // events.
        EXPECT_TRUE(events.names.empty());

        const nlohmann::json disk = OnDisk();
        if (c.bonus) {
            // The default -9 is a value no case expects, so a missing key fails instead of passing
            // as 0.
            EXPECT_EQ(disk.value("isBonusLevel", -9), 0);
            EXPECT_EQ(disk.value("CurrentBonusLevel", -9), c.expectBonusIndex);
            EXPECT_FALSE(disk.contains("CurrentLevel"));
            EXPECT_FALSE(Prefs().IsDirty());
        } else {
            EXPECT_EQ(disk.value("CurrentLevel", -9), c.expectLevel);
            EXPECT_FALSE(disk.contains("CurrentBonusLevel"));
            // The pending bonus level reaches the file with the level it follows: a kill right
            // after the customer loses neither.
            EXPECT_EQ(disk.contains("isBonusLevel"), c.expectBonus);
            if (c.expectBonus) {
                EXPECT_EQ(disk.value("isBonusLevel", -9), 1);
            }
            EXPECT_FALSE(Prefs().IsDirty());
        }
        scene.Destroy(manager->sceneObject()->parent());
        scene.FlushDestroyed();
    }
}

TEST_F(GameManagerTest, APendingBonusSurvivesARestartOnceSaved) {
    GameManager* manager = Started();
    // Finishing level 1 is one of the cases that schedule a bonus, which gives the restart
    // something to lose.
    manager->currentLevel = 1;
    BusSystem::CallClientDone();
    ASSERT_TRUE(manager->isBonusLevel);
    Prefs().SaveIfDirty();  // the save at quit
    scene.Destroy(manager->sceneObject()->parent());
    scene.FlushDestroyed();

    prefs.Reload();
    GameManager* next = QuietManager();
    EXPECT_EQ(next->currentLevel, 2);
    EXPECT_TRUE(next->isBonusLevel);
}

TEST_F(GameManagerTest, ChallengeFinishKeepsTheBestRoundedScore) {
    struct Case {
        // The new entry is the larger of this one and the rounded percentage: 80 against 50 stays
        // 80, while -1 against 0 becomes 0, so even a zero score opens a locked entry.
        int before;
        float result;
        int expected;
    };
    const std::vector<Case> cases = {
        {0, 0.625f, 62},   // 62.5: ties go to the even neighbour
        {0, 0.635f, 64},   // 63.5
        {0, 0.375f, 38},   // 37.5
        {0, 0.6149f, 61},  // 61.49
        {0, 1.0f, 100},    //
        {80, 0.5f, 80},    // a lower replay keeps the best
        {62, 0.625f, 62},  // an equal one too
        {-1, 0.0f, 0},     // scoring 0 on a locked entry
    };
    GameManager* manager = Started();
    manager->currentLevel = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " then " << c.result);
        // Taken again for each case, because one manager and one store serve them all. The finish
        // must change the stored list in memory and leave the file as it was.
        const nlohmann::json diskBefore = OnDisk();
        manager->challengeLevels = Locked(kChallenges);
        manager->challengeLevels[17] = c.before;
        manager->isChallengeLevel = true;
        manager->challengeLevelSelected = 17;
        manager->currentLevelResult = c.result;

        BusSystem::CallClientDone();
        EXPECT_EQ(manager->challengeLevels[17], c.expected);
        std::vector<int> expected = Locked(kChallenges);
        expected[17] = c.expected;
        EXPECT_EQ(Prefs().GetString("ChallengeLevel"), JoinIntList(expected));
        EXPECT_EQ(OnDisk(), diskBefore) << "not flushed";
        // A challenge is outside the level sequence: it neither advances the level nor schedules a
        // bonus.
        EXPECT_EQ(manager->currentLevel, 3);
        EXPECT_FALSE(manager->isBonusLevel);
        // The camera goes straight to the menu state here, while a normal or bonus customer sets
        // the "EndGame" trigger.
        EXPECT_EQ(manager->cameraAnimator->lastPlayed(), "CameraMenuIdle");
        EXPECT_TRUE(manager->cameraAnimator->triggerHistory().empty());
    }
}

TEST_F(GameManagerTest, UnlockLevelsOpenOneOrTwoLockedChallenges) {
    GameManager* manager = Started();
    manager->challengeLevelsToUnlock = {1, 1, 5};

    // Two or more locked: two different ones, whatever the draw.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        // Seeding before each finish makes the draw repeatable, so a failing seed named in the
        // trace can be run again.
        Random::InitState(seed);
        manager->challengeLevels = Locked(kChallenges);
        manager->challengeLevels[3] = 40;  // scored: never drawn
        // Finishing level 1 schedules a bonus. Without this reset the next CallClientDone would
        // finish that bonus customer and never reach the unlock.
        manager->isBonusLevel = false;
        manager->currentLevel = 1;  // listed twice: one unlock only
        events.Clear();
        BusSystem::CallClientDone();
        const auto unlocks = events.Payloads<std::vector<int>>("OnUnlockNewLevels");
        ASSERT_EQ(unlocks.size(), 1u);
        const std::vector<int>& got = unlocks[0];
        ASSERT_EQ(got.size(), 2u);
        EXPECT_NE(got[0], got[1]);
        for (int index : got) {
            EXPECT_NE(index, 3);
            EXPECT_EQ(manager->challengeLevels[static_cast<size_t>(index)], 0);
        }
        // Counts the zeros in the whole list, which catches an entry opened without being reported
        // in the event. The scored entry holds 40 and is not counted.
        int opened = 0;
        for (int entry : manager->challengeLevels) opened += entry == 0 ? 1 : 0;
        EXPECT_EQ(opened, 2);
        EXPECT_EQ(Prefs().GetString("ChallengeLevel"), JoinIntList(manager->challengeLevels));
    }

    // Exactly one locked: that one.
    manager->challengeLevels = std::vector<int>(kChallenges, 0);
    manager->challengeLevels[44] = -1;
    manager->isBonusLevel = false;
    manager->currentLevel = 5;
    events.Clear();
    BusSystem::CallClientDone();
    // One event carrying one index: with a single locked entry the payload shrinks and is not
    // filled up with a second number.
    EXPECT_EQ(events.Payloads<std::vector<int>>("OnUnlockNewLevels"), (std::vector<std::vector<int>>{{44}}));
    EXPECT_EQ(manager->challengeLevels, std::vector<int>(kChallenges, 0));

    // None locked: nothing, no event.
    manager->isBonusLevel = false;
    manager->currentLevel = 1;
    events.Clear();
    BusSystem::CallClientDone();
    EXPECT_TRUE(events.names.empty());
    // Having nothing to unlock does not hold up the advance to the next level.
    EXPECT_EQ(manager->currentLevel, 2);

    // A level that is not listed (compared before the advance).
    manager->challengeLevels = Locked(kChallenges);
    manager->isBonusLevel = false;
    // Level 4 is not listed but level 5, which it advances to, is; comparing after the advance
    // would unlock two challenges here.
    manager->currentLevel = 4;
    BusSystem::CallClientDone();
    EXPECT_TRUE(events.names.empty());
    EXPECT_EQ(manager->challengeLevels, Locked(kChallenges));
    EXPECT_EQ(manager->currentLevel, 5);

    // Entries past the challenge table (a longer stored list) are never unlocked.
    manager->challengeLevels = std::vector<int>(kChallenges, 0);
    // The list now has 55 entries and its only locked one is at index 54, while the table ends at
    // 53.
    manager->challengeLevels.push_back(-1);
    manager->isBonusLevel = false;
    manager->currentLevel = 1;
    BusSystem::CallClientDone();
    EXPECT_TRUE(events.names.empty());
}

TEST_F(GameManagerTest, FinishingACustomerReturnsEveryStitch) {
    GameManager* manager = Started(true);
    ASSERT_NE(manager->nodeGOPrefabObjectPool, nullptr);
    ObjectPool<NodeGO>& pool = *manager->nodeGOPrefabObjectPool;
    // With false the pool lists all its stitches, with true only those in use. The 500 are made
    // ahead, so handing out 229 leaves the total unchanged.
    EXPECT_EQ(pool.GetObjects(false).size(), 500u);
    EXPECT_TRUE(pool.GetObjects(true).empty());
    EXPECT_EQ(pool.PoolParent()->name, "NodeGO_pool");

    SceneObject* holder = scene.CreateObject("Holder");
    for (int i = 0; i < 229; ++i) pool.Instantiate(holder->transform());
    EXPECT_EQ(pool.GetObjects(false).size(), 500u) << "an item of 229 stitches creates nothing";
    BusSystem::CallClientDone();
    EXPECT_TRUE(pool.GetObjects(true).empty());
    // Returned stitches also leave the object they were attached to; otherwise destroying that
    // object would take pooled stitches with it.
    EXPECT_EQ(holder->childCount(), 0);
}

TEST_F(GameManagerTest, WithoutAStitchTemplateTheManagerStillWorks) {
    LogCapture log;
    GameManager* manager = MakeManager(false);
    EXPECT_TRUE(log.Contains("nodeGO"));
    // Without a template there is no pool at all, so code that returns stitches has to allow for
    // null.
    EXPECT_EQ(manager->nodeGOPrefabObjectPool, nullptr);
    // No frame has run yet: the handlers are connected when the manager is enabled and do not wait
    // for its start-up.
    BusSystem::CallClientDone();
    EXPECT_EQ(manager->currentLevel, 1);
}

// ---- A finished item -------------------------------------------------------------------------------

TEST_F(GameManagerTest, AFinishedItemRaisesExactlyOneFollowUp) {
    struct Case {
        const char* what;
        // The item is a zero-based index, so the last one is 2 on level 0, with 3 items, and 6 on
        // level 38, with 7.
        int level, item;
        bool bonus, challenge;
        const char* event;
        int itemAfter;
        bool complete;
    };
    // Bonus and challenge items raise their own event and leave the item index alone. Otherwise
    // the last item starts the inspection and resets the index to 0; an earlier one advances it,
    // with a separate event for level 0.
    const std::vector<Case> cases = {
        {"bonus level", 3, 0, true, false, "OnItemDoneBonus", 0, false},
        {"challenge level", 3, 0, false, true, "OnItemDoneBonus", 0, false},
        {"first item of level 0", 0, 0, false, false, "OnItemDoneViewProgress", 1, false},
        {"last item of level 0", 0, 2, false, false, "OnClientInspectionStart", 0, true},
        {"an item of the last level", kLevels - 1, 0, false, false, "OnContinueNewClientGameDone", 1, false},
        {"last item of the last level", kLevels - 1, 6, false, false, "OnClientInspectionStart", 0, true},
    };
    GameManager* manager = Started();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager->currentLevel = c.level;
        manager->currentClientItem = c.item;
        manager->isBonusLevel = c.bonus;
        manager->isChallengeLevel = c.challenge;
        // Playing is switched on and the win container hidden before each case, so the checks
        // below see what this item did and not what the previous case left.
        manager->isPlaying = true;
        manager->endGameWinContainer->SetActive(false);
        events.Clear();
        OutputCapture out;

        BusSystem::CallLevelInspectOver();
        EXPECT_EQ(events.names, (std::vector<std::string>{c.event}));
        EXPECT_EQ(manager->currentClientItem, c.itemAfter);
        EXPECT_EQ(manager->isPlaying, !c.complete);
        EXPECT_EQ(manager->endGameWinContainer->activeSelf(), c.complete);
        // "Complete" is sent once per customer, at the last item, and carries the level and not
        // the item.
        const std::vector<std::string> completed = AnalyticsNames(out, "Complete");
        if (c.complete)
            EXPECT_EQ(completed, (std::vector<std::string>{"Level_" + std::to_string(c.level)}));
        else
            EXPECT_TRUE(completed.empty());
    }
}

// ---- Level start and the camera --------------------------------------------------------------------

TEST_F(GameManagerTest, LevelStartSendsTheProgressionNameOfItsKind) {
    struct Case {
        const char* what;
        // The flags choose the name and viaBonusEvent chooses which event starts the level. The
        // last case sets both flags and expects "Challenge_9", so the challenge flag is tested
        // first.
        bool bonus, challenge, viaBonusEvent;
        int argument;
        std::vector<std::string> names;
        bool tableColor;
    };
    const std::vector<Case> cases = {
        {"normal level", false, false, false, 7, {"Level_7"}, true},
        {"bonus level", true, false, true, 2, {"Bonus_2"}, false},
        {"challenge level", false, true, false, 17, {"Challenge_17"}, false},
        {"challenge wins over a pending bonus", true, true, false, 9, {"Challenge_9"}, false},
    };
    GameManager* manager = Started();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager->isBonusLevel = c.bonus;
        manager->isChallengeLevel = c.challenge;
        // The gold rush flag and both containers start in the state the level start has to undo;
        // otherwise the checks below would pass with nothing done.
        manager->isGoldRush = true;
        manager->endGameWinContainer->SetActive(true);
        manager->endGameLoseContainer->SetActive(true);
        events.Clear();
        OutputCapture out;
        if (c.viaBonusEvent)
            BusSystem::CallBonusLevelStart(c.argument);
        else
            BusSystem::CallLevelStart(c.argument);
        EXPECT_EQ(AnalyticsNames(out, "Start"), c.names);
        // Exactly one line in total, so a start is never also reported under a second kind.
        EXPECT_EQ(out.With("analytics").size(), 1u);
        EXPECT_EQ(events.names.size(), c.tableColor ? 1u : 0u);
        EXPECT_FALSE(manager->isGoldRush);
        EXPECT_FALSE(manager->endGameWinContainer->activeSelf());
        EXPECT_FALSE(manager->endGameLoseContainer->activeSelf());
    }
}

TEST_F(GameManagerTest, CameraAndContainersFollowTheFlow) {
    GameManager* manager = Started();
    BusSystem::CallTableSettled();
    EXPECT_EQ(manager->cameraAnimator->triggerHistory(), (std::vector<std::string>{"StartGame"}));
    manager->isChallengeLevel = true;
    BusSystem::CallTableSettled();
    EXPECT_EQ(manager->cameraAnimator->lastPlayed(), "CameraGameIdle");
    // The history still holds just the first "StartGame": a challenge plays the camera state
    // directly and sets no trigger.
    EXPECT_EQ(manager->cameraAnimator->triggerHistory().size(), 1u);

    using Raise = void (*)();
    for (Raise raise :
         {&BusSystem::CallLevelRestart, &BusSystem::CallLevelNext, &BusSystem::CallEndScreenShow}) {
        // Shown again before each event, so each of the three has to hide both containers by
        // itself.
        manager->endGameWinContainer->SetActive(true);
        manager->endGameLoseContainer->SetActive(true);
        raise();
        EXPECT_FALSE(manager->endGameWinContainer->activeSelf());
        EXPECT_FALSE(manager->endGameLoseContainer->activeSelf());
    }

    // Without scene references nothing breaks.
    manager->cameraAnimator = nullptr;
    manager->endGameWinContainer = nullptr;
    manager->endGameLoseContainer = nullptr;
    BusSystem::CallTableSettled();
    BusSystem::CallLevelStart(0);
    BusSystem::CallLevelInspectOver();
    BusSystem::CallEndScreenShow();
    // The calls above ran with the challenge flag set; clearing it sends this last one through the
    // normal customer's path, which uses the camera differently.
    manager->isChallengeLevel = false;
    BusSystem::CallClientDone();
}

TEST_F(GameManagerTest, DisablingRemovesEveryHandler) {
    GameManager* manager = Started();
    // Lists the events the manager handles. A handler added to the manager needs its event here
    // too, or this test will not notice when it stays connected.
    const auto counts = [] {
        return std::vector<size_t>{
            BusSystem::OnLevelEndInspectOver.Count(), BusSystem::OnLevelStart.Count(),
            BusSystem::OnBonusLevelStart.Count(),     BusSystem::OnLevelNext.Count(),
            BusSystem::OnLevelRestart.Count(),        BusSystem::OnClientDone.Count(),
            BusSystem::OnEndScreenShow.Count(),       BusSystem::OnTableSettled.Count()};
    };
    EXPECT_EQ(counts(), std::vector<size_t>(8, 1));
    manager->SetEnabled(false);
    EXPECT_EQ(counts(), std::vector<size_t>(8, 0));
    // Raising the event confirms what the counts say: a disabled manager does not advance its
    // level.
    BusSystem::CallClientDone();
    EXPECT_EQ(manager->currentLevel, 0);
}

TEST_F(GameManagerTest, SaveChallengeProgressWritesTheListWithoutFlushing) {
    GameManager* manager = Started();
    const nlohmann::json before = OnDisk();
    // The list is written at its own length; padding to 54 entries happens when it is read back.
    manager->challengeLevels = {57, -1, 0, -1};
    manager->SaveChallengeProgress();
    EXPECT_EQ(Prefs().GetString("ChallengeLevel"), "57,-1,0,-1");
    EXPECT_EQ(OnDisk(), before);
    manager->challengeLevels.clear();
    // An empty list is written as well and replaces the earlier text.
    manager->SaveChallengeProgress();
    EXPECT_EQ(Prefs().GetString("ChallengeLevel"), "");
}

// ---- The instance accessor -------------------------------------------------------------------------

TEST_F(GameManagerTest, InstanceFindsRegistersOrCreatesTheManager) {
    LogCapture quiet;
    // An inactive one is found.
    SceneObject* hidden = scene.CreateObject("Hidden");
    // Hidden before the component is added, so this manager never wakes and cannot have registered
    // itself: the accessor has to search inactive objects too.
    hidden->SetActive(false);
    GameManager* inactive = hidden->AddComponent<GameManager>();
    EXPECT_EQ(GameManager::Instance(), inactive);
    EXPECT_EQ(GameManager::Instance(), inactive);

    // Once it is destroyed, a new object "GameManager" is made (it may reuse the old address).
    scene.Destroy(hidden);
    // Until the flush the destroyed object is still in the scene and could be found again.
    scene.FlushDestroyed();
    EXPECT_EQ(scene.Find("Hidden"), nullptr);
    GameManager* made = GameManager::Instance();
    ASSERT_NE(made, nullptr);
    // Since the new manager may have the old one's address, comparing pointers would prove
    // nothing; a live reference and the object's name are checked instead.
    EXPECT_TRUE(Ref<GameManager>(made).IsAlive());
    EXPECT_EQ(made->sceneObject()->name, "GameManager");
    EXPECT_EQ(scene.Find("GameManager"), made->sceneObject());
    EXPECT_EQ(GameManager::Instance(), made);
    // The manager made on demand is awake and subscribed, and it is the only subscriber.
    EXPECT_EQ(BusSystem::OnClientDone.Count(), 1u);

    // A manager of another scene is not handed out.
    {
        // Lives only inside this block, so its manager goes with it; the fixture's scene is then
        // made current again by hand.
        Scene other;
        other.MakeCurrent();
        GameManager* there = GameManager::Instance();
        EXPECT_NE(there, made);
        EXPECT_EQ(there->scene(), &other);
    }
    scene.MakeCurrent();
    // The first scene still has its own manager: asking from another scene neither replaced it nor
    // caused a second one to be made.
    EXPECT_EQ(GameManager::Instance(), made);
}

}  // namespace

namespace {

// Runs without the fixture, so it brings its own store and clears the bus before and after.
TEST(ManagersSceneTest, TheGameManagerComesFirstWithItsUnlockLevels) {
    TempPrefs prefs;
    BusSystem::ClearAll();
    Scene scene;
    scene.MakeCurrent();
    SceneObject* game = scene.CreateObject("Game");
    // Kept inactive so that building the managers wakes none of them and the check covers only
    // what BuildManagers set up.
    game->SetActive(false);
    BuildManagers(scene, *game);
    ASSERT_GE(game->childCount(), 1);
    SceneObject* first = game->GetChild(0);
    EXPECT_EQ(first->name, "GameManager");
    GameManager* manager = first->GetComponent<GameManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(GameManager::Instance(), manager) << "found while its object is still inactive";
    ASSERT_FALSE(manager->challengeLevelsToUnlock.empty());
    // An unlock level outside 0 to 38 could never be finished, so its challenges would stay
    // locked.
    for (int level : manager->challengeLevelsToUnlock) {
        EXPECT_GE(level, 0);
        EXPECT_LT(level, kLevels);
    }
    BusSystem::ClearAll();
}

}  // namespace
