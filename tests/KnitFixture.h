#pragma once
// The whole game scene, driven as a player and the HUD drive it: level starts and restarts through
// the bus (what the HUD raises), fingers on the yarn balls and the unpick button. Shared by the
// stitch engine and yarn input tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TempPrefs.h"
#include "board/NodeMatrix.h"
#include "board/Pattern.h"
#include "core/BusSystem.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "flow/GameManager.h"
#include "ports/AnalyticsPort.h"
#include "ports/HapticsPort.h"
#include "scene/GameScene.h"

namespace knit_test {

constexpr float kFrame = 1.0f / 60.0f;

/// Keeps what the game sends to analytics.
class RecordingAnalytics : public AnalyticsPort {
  public:
    struct Progress {
        ProgressionStatus status;
        std::string name;
        bool operator==(const Progress&) const = default;
    };
    void Initialize() override {}
    void Progression(ProgressionStatus status, const std::string& name) override {
        progressions.push_back({status, name});
    }
    void Design(const std::string& name) override { designs.push_back(name); }

    std::vector<Progress> progressions;
    std::vector<std::string> designs;
};

/// Counts pulses without reporting them anywhere.
class CountingHaptics : public HapticsPort {
  public:
    void Pulse(int milliseconds) override {
        ++pulses;
        lastLength = milliseconds;
    }
    int pulses = 0;
    int lastLength = 0;
};

/// One stitch as the engine announced it: when, where the cursor stood, and whether it was right.
struct PlacedStitch {
    float time;
    int x;
    int y;
    bool correct;
};

class KnitFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        placed.clear();
        BusSystem::ClearAll();
        Time::Reset();
        Random::InitState(1);
        auto recording = std::make_unique<RecordingAnalytics>();
        analytics = recording.get();
        SetAnalytics(std::move(recording));
        auto counting = std::make_unique<CountingHaptics>();
        haptics = counting.get();
        SetHaptics(std::move(counting));

        scene = std::make_unique<Scene>();
        BuildGameScene(*scene);
        game = GameManager::Instance();
        board = game->currentPattern;
        engine = scene->FindObjectOfType<NodeMatrix>(true);
        ASSERT_NE(board, nullptr);
        ASSERT_NE(engine, nullptr);
        BusSystem::OnKnitPlaced.Subscribe(this, &KnitFixture::OnKnit);
        Step(1);
    }

    void TearDown() override {
        scene.reset();
        BusSystem::ClearAll();
        SetAnalytics(nullptr);
        SetHaptics(nullptr);
    }

    void Step(int frames) {
        for (int i = 0; i < frames; ++i) scene->Step(kFrame);
    }
    void Run(float seconds) { Step(static_cast<int>(seconds * 60.0f + 0.5f)); }
    /// Runs frames until the condition holds, at most `seconds` of game time; returns whether it did.
    template <class F>
    bool RunUntil(F condition, float seconds = 60.0f) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f) && !condition(); ++i) Step(1);
        return condition();
    }

    // What the HUD raises ----------------------------------------------------------------------------
    void StartLevel(int level) {
        game->currentLevel = level;
        game->currentClientItem = 0;
        BusSystem::CallLevelStart(level);
    }
    void StartBonus(int bonusIndex) {
        game->isBonusLevel = true;
        game->currentBonusLevel = bonusIndex;
        BusSystem::CallBonusLevelStart(bonusIndex);
    }
    void StartChallenge(int challengeIndex) {
        game->isChallengeLevel = true;
        game->challengeLevelSelected = challengeIndex;
        BusSystem::CallLevelStart(challengeIndex);
    }
    void Restart() {
        game->isPlaying = true;
        BusSystem::CallLevelRestart();
    }

    /// A made-up item in slot 0 of a normal level, built by the board as it builds any item, with
    /// the colours of level 1's first item (two colours), no power-up mark, then the needles reset.
    void KnitOwnItem(IntGrid grid, Vector2 autoCell = Vector2(-1.0f)) {
        ownGrid = std::move(grid);
        game->currentLevel = 1;
        game->currentClientItem = 0;
        board->totalNodes = {0};
        board->colorArray.clear();
        board->objectMatrix.clear();
        SceneObject* holder = scene->CreateObject("Pattern_own", board->transform());
        board->thisT = holder->transform();
        board->patternMatrix = &ownGrid;
        board->gridSize = Vector2(static_cast<float>(ownGrid.size()), static_cast<float>(ownGrid[0].size()));
        board->SpawnAll(0);
        ShowTools();
        game->isPlaying = true;
        game->autoPowerupPosition = autoCell;
        BusSystem::CallLevelPatternInit();
    }

    /// The yarn balls and the unpick button, as a customer level's start shows them (the scene
    /// builds them hidden: the menu has no tools).
    void ShowTools() {
        for (const char* name : {"Ball0", "Ball1", "Ball2", "undoButton"}) Find(name)->SetActive(true);
    }

    // Fingers ------------------------------------------------------------------------------------------
    void Press(const char* name) { scene->FingerDown(Find(name)); }
    void Release(const char* name) { scene->FingerUp(Find(name)); }
    Button* UndoButton() { return Find("undoButton")->GetComponent<Button>(); }
    void PressUndo() { UndoButton()->Press(); }
    void ReleaseUndo() { UndoButton()->Release(); }

    SceneObject* Find(const char* name) {
        SceneObject* object = scene->Find(name);
        EXPECT_NE(object, nullptr) << name;
        return object;
    }

    /// Stitch cells of a grid in serpentine order.
    static std::vector<std::pair<int, int>> Serpentine(const IntGrid& grid) {
        std::vector<std::pair<int, int>> cells;
        for (int x = 0; x < static_cast<int>(grid.size()); ++x) {
            const int columns = static_cast<int>(grid[static_cast<size_t>(x)].size());
            for (int i = 0; i < columns; ++i) {
                const int y = x % 2 == 0 ? i : columns - 1 - i;
                if (grid[static_cast<size_t>(x)][static_cast<size_t>(y)] != 0) cells.emplace_back(x, y);
            }
        }
        return cells;
    }

    std::vector<std::pair<int, int>> PlacedCells() const {
        std::vector<std::pair<int, int>> cells;
        for (const PlacedStitch& s : placed) cells.emplace_back(s.x, s.y);
        return cells;
    }

    void OnKnit(bool correct) { placed.push_back({Time::time, engine->currentX, engine->currentY, correct}); }

    TempPrefs prefs;
    std::unique_ptr<Scene> scene;
    GameManager* game = nullptr;
    Pattern* board = nullptr;
    NodeMatrix* engine = nullptr;
    RecordingAnalytics* analytics = nullptr;
    CountingHaptics* haptics = nullptr;
    IntGrid ownGrid;
    std::vector<PlacedStitch> placed;
};

}  // namespace knit_test
