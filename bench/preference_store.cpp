// Cost of the preference store's saves and loads and of parsing the stored int lists.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/IntList.h"
#include "engine/FileSaveStorage.h"
#include "engine/PreferenceStore.h"
#include "engine/SaveStorage.h"

namespace {

// Creates a new directory for one benchmark and returns its path: mkdtemp overwrites the six X
// characters inside the string itself, so the pattern is the real name afterwards. The caller has
// to remove the directory. With no benchmark state at hand to report an error through, a failure
// ends the process.
std::string TempDir() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/knit_prefs_bench_XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// The keys the game keeps, with lists of realistic length.
void FillGameKeys(PreferenceStore& store) {
    store.SetInt("CurrentLevel", 17);
    store.SetInt("CurrentBonusLevel", 3);
    store.SetInt("isBonusLevel", 1);
    // 54 entries, the first 57 and the other 53 left at -1; BM_ParseChallengeList builds the same
    // list.
    std::vector<int> challenge(54, -1);
    challenge[0] = 57;
    store.SetString("ChallengeLevel", JoinIntList(challenge));
    store.SetString("FirstTime", "No");
    store.SetInt("Coins", 12345);
    store.SetString("NeedlesInventory", JoinIntList(std::vector<int>(12, 1)));
    store.SetString("PatternsInventory", JoinIntList(std::vector<int>(12, 0)));
    store.SetString("BackgroundInventory", JoinIntList(std::vector<int>(12, 1)));
    store.SetInt("SelectedNeedle", 2);
    store.SetInt("soundOptions", 0);
    store.SetInt("AdsViewed", 4);
}

// The store is filled once before the loop, so the timing covers Save alone, with the same
// contents each time.
void BM_SaveGameKeys(benchmark::State& state) {
    std::string dir = TempDir();
    PreferenceStore store;
    store.Open(dir + "/prefs.json");
    FillGameKeys(store);
    for (auto _ : state) {
        if (!store.Save()) state.SkipWithError("save failed");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveGameKeys)->Unit(benchmark::kMillisecond);

// The main thread's time for a coin's landing: the wallet changes and the store is handed to the
// writer without waiting (beside BM_SaveGameKeys, the save that waits for the disk, as every
// landing did before). The writer's own work is counted per landing.
void BM_SaveSoonGameKeys(benchmark::State& state) {
    std::string dir = TempDir();
    auto owned = std::make_unique<FileSaveStorage>();
    // Ownership moves to SetSaveStorage on the next line; this plain pointer is kept to read the
    // counts, which has to happen before SetSaveStorage(nullptr) below.
    FileSaveStorage* storage = owned.get();
    SetSaveStorage(std::move(owned));
    PreferenceStore store;
    store.Open(dir + "/prefs.json");
    FillGameKeys(store);
    int coins = 0;
    for (auto _ : state) {
        // A new number each time, so every landing hands over a changed store.
        store.SetInt("Coins", ++coins);
        store.SaveSoon();
    }
    // Outside the timed loop: this save waits for the disk, so the counts are read after the
    // writer's work and not in the middle of it.
    store.Save();
    const FileSaveStorage::Counts disk = storage->counts();
    // Below 1 when the writer merges landings: 1000 landings written as 50 files give 0.05. The
    // max keeps the divisor from being zero.
    state.counters["file_writes_per_landing"] =
        static_cast<double>(disk.fileWrites) / static_cast<double>(std::max<int64_t>(disk.soonCalls, 1));
    SetSaveStorage(nullptr);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveSoonGameKeys)->Unit(benchmark::kMicrosecond);

void BM_OpenGameKeys(benchmark::State& state) {
    std::string dir = TempDir();
    {
        // This store only prepares the file and is gone before the timing starts; the loop below
        // opens the file with a new store each time, so construction and destruction are timed
        // too.
        PreferenceStore store;
        store.Open(dir + "/prefs.json");
        FillGameKeys(store);
        store.Save();
    }
    for (auto _ : state) {
        PreferenceStore store;
        store.Open(dir + "/prefs.json");
        benchmark::DoNotOptimize(store.GetInt("Coins"));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenGameKeys)->Unit(benchmark::kMicrosecond);

void BM_Save10MBValue(benchmark::State& state) {
    std::string dir = TempDir();
    PreferenceStore store;
    store.Open(dir + "/prefs.json");
    // One value of 10,485,760 characters, so its size outweighs the cost of handling keys.
    store.SetString("big", std::string(10 * 1024 * 1024, 'k'));
    for (auto _ : state) {
        if (!store.Save()) state.SkipWithError("save failed");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Save10MBValue)->Unit(benchmark::kMillisecond);

void BM_Open10MBValue(benchmark::State& state) {
    std::string dir = TempDir();
    {
        PreferenceStore store;
        store.Open(dir + "/prefs.json");
        store.SetString("big", std::string(10 * 1024 * 1024, 'k'));
        store.Save();
    }
    for (auto _ : state) {
        PreferenceStore store;
        store.Open(dir + "/prefs.json");
        // Asks only whether the key is there, which proves the load without fetching the long
        // value.
        benchmark::DoNotOptimize(store.HasKey("big"));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Open10MBValue)->Unit(benchmark::kMillisecond);

void BM_ParseChallengeList(benchmark::State& state) {
    std::vector<int> challenge(54, -1);
    challenge[0] = 57;
    const std::string text = JoinIntList(challenge);
    for (auto _ : state) benchmark::DoNotOptimize(ParseIntList(text, 54));
}
BENCHMARK(BM_ParseChallengeList);

void BM_ParseHugeListCapped(benchmark::State& state) {
    // Grows by two characters a turn to exactly 10,000,000, which is 5 million entries against a
    // limit of 54. Set beside BM_ParseChallengeList, the time shows whether parsing cost follows
    // the limit or the length of the text.
    std::string text;
    while (text.size() < 10'000'000) text += "1,";
    for (auto _ : state) benchmark::DoNotOptimize(ParseIntList(text, 54));
}
BENCHMARK(BM_ParseHugeListCapped);

}  // namespace
