// The whole campaign played by the bot headless, in-process, on a fresh data directory: the 39
// customer levels from level 0 to the last one with the 19 bonus levels between them (58 levels).
// Reports the wall time of the play and the simulated frames (1/60 s of game time each) per
// wall-clock second, and what reached the disk: the store's flushes (saves that waited, and coin
// landings handed to the writer), the whole-file writes the writer made of them, their renames and
// fsyncs. TMPDIR chooses where the data directory lives. levels:39 plays what `knitshop sim
// --autoplay 39` plays (the first 39 levels, bonus levels counted) and prints its time beside the
// goal of one second (goal_s, and wall_s / goal_s as over_goal; goal_frames_per_s is the rate
// that meets it, beside frames_per_s).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/SimRunner.h"
#include "engine/FileSaveStorage.h"
#include "engine/SaveStorage.h"

namespace {

constexpr int kCampaignLevels = 39 + 19;
constexpr int kGoalLevels = 39;
constexpr double kGoalSeconds = 1.0;

void BM_Campaign(benchmark::State& state) {
    double frames = 0, seconds = 0;
    for (auto _ : state) {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/knit_campaign_XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            state.SkipWithError("no temporary directory");
            return;
        }
        SimOptions options;
        options.dataDir = pattern;
        const int levels = static_cast<int>(state.range(1));
        options.autoplayLevels = levels;
        std::istringstream in;
        std::ostringstream out, err;
        // writer:0 writes every flush at once on the main thread, as the store did before it had a
        // writer thread: the figures of both side by side.
        auto owned = std::make_unique<FileSaveStorage>(state.range(0) != 0);
        FileSaveStorage* storage = owned.get();
        SetSaveStorage(std::move(owned));
        const auto start = std::chrono::steady_clock::now();
        const int status = RunSim(options, in, out, err);
        const auto end = std::chrono::steady_clock::now();
        const FileSaveStorage::Counts disk = storage->counts();
        state.counters["flushes_waited"] = static_cast<double>(disk.writeCalls);
        state.counters["flushes_soon"] = static_cast<double>(disk.soonCalls);
        state.counters["file_writes"] = static_cast<double>(disk.fileWrites);
        state.counters["renames"] = static_cast<double>(disk.renames);
        state.counters["fsyncs"] = static_cast<double>(disk.fsyncs);
        SetSaveStorage(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(pattern, ec);
        if (status != kSimOk) {
            state.SkipWithError(("the bot stopped: " + err.str()).c_str());
            return;
        }
        // The summary and the last level's line, read back from the output.
        std::istringstream lines(out.str());
        std::string line, lastLevel;
        nlohmann::json summary;
        while (std::getline(lines, line)) {
            if (line.find("\"autoplay\"") == std::string::npos) continue;
            nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
            if (!parsed.is_object()) continue;
            if (parsed["autoplay"].contains("summary"))
                summary = parsed["autoplay"]["summary"];
            else
                lastLevel = parsed["autoplay"].value("kind", "") + " " +
                            std::to_string(parsed["autoplay"].value("level", -1));
        }
        if ((levels == kCampaignLevels && lastLevel != "normal 38") || !summary.is_object()) {
            state.SkipWithError(("the campaign ended at " + lastLevel).c_str());
            return;
        }
        frames += summary.value("frames", 0.0);
        seconds += std::chrono::duration<double>(end - start).count();
        state.counters["levels"] = summary.value("levels", 0);
        state.counters["items"] = summary.value("items", 0);
        state.counters["coins"] = summary.value("coins", 0);
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["wall_s"] = benchmark::Counter(seconds, benchmark::Counter::kAvgIterations);
    state.counters["frames_per_s"] = seconds > 0 ? frames / seconds : 0.0;
    if (state.range(1) == kGoalLevels) {
        state.counters["goal_s"] = kGoalSeconds;
        // The goal as a rate beside frames_per_s: the campaign's frames in goal_s.
        state.counters["goal_frames_per_s"] =
            benchmark::Counter(frames / kGoalSeconds, benchmark::Counter::kAvgIterations);
        state.counters["over_goal"] =
            benchmark::Counter(seconds / kGoalSeconds, benchmark::Counter::kAvgIterations);
    }
}
BENCHMARK(BM_Campaign)
    ->ArgNames({"writer", "levels"})
    ->Args({0, kCampaignLevels})
    ->Args({1, kCampaignLevels})
    ->Args({1, kGoalLevels})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
