// The preference store's writes through the save storage's writer thread: what waits and what does
// not, coalescing, order, what a kill can lose, and how failures are told.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/Clock.h"
#include "engine/FileSaveStorage.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "support/TempDir.h"
#include "support/TextFile.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Steady = std::chrono::steady_clock;

class SaveWriter : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = temp.path();
        ASSERT_FALSE(dir.empty());
        file = dir + "/prefs.json";
        auto owned = std::make_unique<FileSaveStorage>();
        storage = owned.get();
        SetSaveStorage(std::move(owned));
    }
    void TearDown() override { SetSaveStorage(nullptr); }
    json OnDisk() const { return json::parse(knit_test::ReadText(file), nullptr, false); }

    knit_test::TempDir temp{"knit_writer"};
    std::string dir;
    std::string file;
    FileSaveStorage* storage = nullptr;
};

// A shower of coins costs a few writes and no waiting; the save that follows waits and the file
// then holds the latest state, whatever the writer was doing.
TEST_F(SaveWriter, ABurstOfSoonSavesCoalescesAndASaveWaitsForTheLatestState) {
    PreferenceStore store;
    store.Open(file);
    for (int coins = 1; coins <= 500; ++coins) {
        store.SetInt("Coins", coins);
        store.SaveSoon();
    }
    store.SaveSoon();  // nothing changed since: nothing handed over
    FileSaveStorage::Counts handed = storage->counts();
    EXPECT_EQ(handed.soonCalls, 500);
    EXPECT_LE(handed.fileWrites, 3) << "the burst took " << handed.fileWrites << " writes";

    store.SetInt("CurrentLevel", 4);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(OnDisk(), json::parse(R"({"Coins": 500, "CurrentLevel": 4})"));
    EXPECT_LE(storage->counts().fileWrites, 4);

    // A soon save on its own lands by itself, within the quarter second.
    store.SetInt("Coins", 501);
    const auto start = Steady::now();
    store.SaveSoon();
    EXPECT_LT(Steady::now() - start, std::chrono::milliseconds(50)) << "the caller does not wait";
    while (OnDisk().value("Coins", 0) != 501 && Steady::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(OnDisk().value("Coins", 0), 501);
    EXPECT_TRUE(store.IsDirty()) << "still written again by the save at quit";
}

// Reopening (as the headless runner does after an error) reads what was handed over, not an older file.
TEST_F(SaveWriter, OpenWaitsForWhatWasHandedOver) {
    PreferenceStore store;
    store.Open(file);
    store.SetInt("Coins", 1);
    ASSERT_TRUE(store.Save());
    store.SetInt("Coins", 2);
    store.SaveSoon();
    PreferenceStore again;
    again.Open(file);
    EXPECT_EQ(again.GetInt("Coins"), 2);
}

// A disk that fails every save is told when it starts, then once a minute, and once when it
// works again; coins landing in between do not add a line each.
TEST_F(SaveWriter, FailingSavesAreLoggedOnceAMinuteAndTheRecoveryOnce) {
    FixedWallClock clock(FromUnixSeconds(1798106400));
    const std::string blocker = dir + "/blocked";
    std::ofstream(blocker) << "a file where the directory belongs";
    PreferenceStore store;
    store.Open(blocker + "/prefs.json");
    LogCapture log;
    for (int second = 0; second < 150; ++second) {
        for (int coin = 0; coin < 10; ++coin) {
            store.SetInt("Coins", second * 10 + coin);
            store.SaveSoon();
        }
        EXPECT_FALSE(store.Save());
        clock.Advance(std::chrono::seconds(1));
    }
    ASSERT_EQ(log.Lines().size(), 3u) << "at 0 s, 60 s and 120 s";
    for (const LogCapture::Line& line : log.Lines()) EXPECT_EQ(line.level, LogLevel::Error);
    EXPECT_NE(log.Lines()[1].text.find("59 more failed saves"), std::string::npos) << log.Lines()[1].text;
    EXPECT_EQ(store.GetInt("Coins"), 1499) << "the game plays on from memory";

    fs::remove(blocker);
    EXPECT_TRUE(store.Save());
    EXPECT_TRUE(store.Save());
    ASSERT_EQ(log.Lines().size(), 4u);
    EXPECT_EQ(log.Lines()[3].level, LogLevel::Info);
    EXPECT_NE(log.Lines()[3].text.find("works again"), std::string::npos);
    PreferenceStore reread;
    reread.Open(blocker + "/prefs.json");
    EXPECT_EQ(reread.GetInt("Coins"), 1499);
}

// The clock set back (by hand, or by the network's time) while every save fails: the messages go
// on once a minute instead of keeping quiet until the clock is back where it was.
TEST_F(SaveWriter, AClockSetBackDoesNotSilenceFailingSaves) {
    FixedWallClock clock(FromUnixSeconds(1798106400));
    const std::string blocker = dir + "/blocked";
    std::ofstream(blocker) << "a file where the directory belongs";
    PreferenceStore store;
    store.Open(blocker + "/prefs.json");
    LogCapture log;
    EXPECT_FALSE(store.Save());
    ASSERT_EQ(log.Lines().size(), 1u);
    clock.Advance(std::chrono::seconds(30));
    EXPECT_FALSE(store.Save());
    clock.Advance(-std::chrono::hours(1));
    for (int second = 0; second < 150; ++second) {
        EXPECT_FALSE(store.Save());
        clock.Advance(std::chrono::seconds(1));
    }
    ASSERT_EQ(log.Lines().size(), 4u)
        << "at the start, on the first save after the jump, 60 s and 120 s later";
    EXPECT_NE(log.Lines()[1].text.find("1 more failed saves"), std::string::npos) << log.Lines()[1].text;
    EXPECT_NE(log.Lines()[2].text.find("59 more failed saves"), std::string::npos) << log.Lines()[2].text;
}

// A child plays a coin shower in real time (a coin every 4 ms, handed over without waiting) and
// every 150 coins finishes a "level" with a save that waits; it is killed at random moments. After
// every kill the file is whole, holds every level whose save returned, and every coin that landed
// more than a quarter of a second before the kill.
TEST_F(SaveWriter, AKillDuringACoinShowerLosesAtMostTheLastQuarterSecond) {
    struct Record {
        int coins;
        int level;  // the level whose save had returned when this coin was handed over
        int64_t micros;
    };
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<int> delayMillis(300, 1300);
    int kills = 0, lostSome = 0;
    int64_t worstLagMicros = 0;
    for (int round = 0; round < 10; ++round) {
        fs::remove(file);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            SetLogSink(nullptr);
            SetSaveStorage(std::make_unique<FileSaveStorage>());  // a writer thread of the child's own
            PreferenceStore store;
            store.Open(file);
            int level = 0;
            for (int coins = 1;; ++coins) {
                store.SetInt("Coins", coins);
                store.SaveSoon();
                if (coins % 150 == 0) {
                    store.SetInt("CurrentLevel", level + 1);
                    if (!store.Save()) ::_exit(3);
                    ++level;
                }
                Record r{
                    coins, level,
                    std::chrono::duration_cast<std::chrono::microseconds>(Steady::now().time_since_epoch())
                        .count()};
                if (::write(pipeFds[1], &r, sizeof r) != sizeof r) ::_exit(4);
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
            }
        }
        ::close(pipeFds[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMillis(rng)));
        const int64_t killedAt =
            std::chrono::duration_cast<std::chrono::microseconds>(Steady::now().time_since_epoch()).count();
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;
        ++kills;
        std::vector<Record> records;
        Record r{};
        while (::read(pipeFds[0], &r, sizeof r) == sizeof r) records.push_back(r);
        ::close(pipeFds[0]);
        ASSERT_FALSE(records.empty());

        int mustHaveCoins = 0, mustHaveLevel = 0;
        for (const Record& rec : records) {
            if (rec.micros <= killedAt - 250000) mustHaveCoins = rec.coins;
            mustHaveLevel = std::max(mustHaveLevel, rec.level);
        }
        const json onDisk = OnDisk();
        ASSERT_TRUE(onDisk.is_object()) << "torn or missing file after kill " << kills;
        const int coins = onDisk.value("Coins", 0);
        EXPECT_GE(coins, mustHaveCoins) << "lost more than the last quarter second, kill " << kills;
        EXPECT_LE(coins, records.back().coins + 1);
        EXPECT_GE(onDisk.value("CurrentLevel", 0), mustHaveLevel)
            << "a level's save was lost, kill " << kills;
        if (coins < records.back().coins) {
            ++lostSome;
            for (const Record& rec : records)
                if (rec.coins == coins + 1) worstLagMicros = std::max(worstLagMicros, killedAt - rec.micros);
        }
    }
    std::printf(
        "kills %d, %d lost the last coins; the oldest coin lost was handed over %lld us before the kill\n",
        kills, lostSome, static_cast<long long>(worstLagMicros));
}

}  // namespace
