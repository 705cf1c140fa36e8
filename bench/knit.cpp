// The game headless while the largest item (229 stitches, a challenge pattern) is knitted with one
// hold of a ball: how many simulated frames (1/60 s of game time each) the whole game scene runs per
// wall-clock second, from the press to the last stitch. Two paces: the normal 0.15 s step (about
// 2060 frames per item) and the 0.06 s fever step of bonus levels (about 920 frames); and the
// largest bonus item, whose stitches each send a coin from their screen position.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "board/NodeMatrix.h"
#include "board/Pattern.h"
#include "content/PatternManager.h"
#include "core/BusSystem.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "flow/GameManager.h"
#include "scene/GameScene.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kLargestBonus = 3;

// A preference store in a directory of its own, removed afterwards.
class BenchPrefs {
  public:
    BenchPrefs() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/knit_bench_XXXXXX";
        if (::mkdtemp(pattern.data())) dir = pattern;
        Prefs().Open(dir + "/prefs.json");
    }
    ~BenchPrefs() {
        Prefs().DeleteAll();
        Prefs().Save();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

  private:
    std::string dir;
};

enum class Kind { Challenge, ChallengeAtFever, Bonus };

void KnitLargestItem(benchmark::State& state, Kind kind) {
    BenchPrefs prefs;
    LogCapture quiet;
    BusSystem::ClearAll();
    Time::Reset();
    Random::InitState(1);
    auto scene = std::make_unique<Scene>();
    BuildGameScene(*scene);
    scene->Step(kFrame);
    GameManager* game = GameManager::Instance();
    Pattern* board = game->currentPattern;
    NodeMatrix* engine = scene->FindObjectOfType<NodeMatrix>(true);
    SceneObject* ball = scene->Find("Ball0");
    const int challenge = PatternManager::LargestChallengeLevel();
    if (kind == Kind::ChallengeAtFever) engine->normalSpeed = engine->feverSpeed;

    long frames = 0;
    long stitches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (kind == Kind::Bonus) {
            game->isBonusLevel = true;
            game->currentBonusLevel = kLargestBonus;
            BusSystem::CallBonusLevelStart(kLargestBonus);
        } else {
            game->isChallengeLevel = true;
            game->challengeLevelSelected = challenge;
            BusSystem::CallLevelStart(challenge);
        }
        scene->Step(kFrame);
        state.ResumeTiming();

        scene->FingerDown(ball);
        while (game->isPlaying) {
            scene->Step(kFrame);
            ++frames;
        }
        stitches += engine->currentNode;

        state.PauseTiming();
        scene->FingerUp(ball);
        for (int i = 0; i < 150; ++i) scene->Step(kFrame);  // the end of the item
        game->isChallengeLevel = false;
        game->isBonusLevel = false;
        game->nodeGOPrefabObjectPool->DisposeAll();  // as a finished customer does
        scene->Step(kFrame);
        state.ResumeTiming();
    }
    const int expected = kind == Kind::Bonus ? 181 : 229;
    if (board->GetTotalNodes() != expected) state.SkipWithError("not the largest item");
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["stitches_per_s"] =
        benchmark::Counter(static_cast<double>(stitches), benchmark::Counter::kIsRate);
    state.counters["frames_per_item"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    scene.reset();
    BusSystem::ClearAll();
}

void BM_KnitLargestItem(benchmark::State& state) {
    KnitLargestItem(state, Kind::Challenge);
}
BENCHMARK(BM_KnitLargestItem)->Unit(benchmark::kMillisecond);

void BM_KnitLargestItemAtFeverStep(benchmark::State& state) {
    KnitLargestItem(state, Kind::ChallengeAtFever);
}
BENCHMARK(BM_KnitLargestItemAtFeverStep)->Unit(benchmark::kMillisecond);

// The largest bonus item (181 stitches): every stitch also raises a coin with its screen position.
void BM_KnitLargestBonusItem(benchmark::State& state) {
    KnitLargestItem(state, Kind::Bonus);
}
BENCHMARK(BM_KnitLargestBonusItem)->Unit(benchmark::kMillisecond);

}  // namespace
