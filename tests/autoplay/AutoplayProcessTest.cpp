// The play bot through the built knitshop executable: two runs on one data directory, the second
// with mistakes. Checked from the outside only (the output lines and the files in the data
// directory, as a program watching the game would): the levels follow the campaign and the second
// run continues where the first stopped; the stored wallet equals the coins the output shows being
// credited; the analytics log holds every progression event in the order of the play.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

using knit_test::Exit;
using knit_test::ReadText;

std::vector<json> JsonLines(const std::string& text) {
    std::vector<json> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        json parsed = json::parse(line, nullptr, false);
        EXPECT_TRUE(parsed.is_object()) << "not a JSON object: " << line;
        if (parsed.is_object()) lines.push_back(std::move(parsed));
    }
    return lines;
}

// Runs knitshop with the arguments, standard input empty, and waits for it.
Exit RunKnitshop(const std::string& root, const std::vector<std::string>& args) {
    return knit_test::RunProgram(KNITSHOP_EXE, args, "/dev/null", root + "/stdout", root + "/stderr", [] {});
}

// One finished level as its progress line tells it.
struct Played {
    std::string kind;
    int level = 0;
    int items = 0;
};

// What one run printed, read as a watcher of the output would.
struct RunOutput {
    std::vector<Played> levels;
    json summary;
    std::vector<std::string> analytics;  // "Status Name", in order
    int64_t credited = 0;                // coins the output shows being credited
};

std::string AnalyticsText(const json& line) {
    if (line.value("analytics", "") == "init") return "init";
    return line.value("status", "") + " " + line.value("name", "");
}

RunOutput ReadRun(const std::string& out) {
    RunOutput run;
    int rewardedClaims = 0, bagRewards = 0, stitchCoins = 0, normalLevels = 0;
    for (const json& line : JsonLines(out)) {
        if (line.contains("autoplay")) {
            const json& a = line["autoplay"];
            if (a.contains("summary")) {
                run.summary = a["summary"];
            } else if (a.contains("kind")) {
                run.levels.push_back({a["kind"], a["level"], a["items"]});
                normalLevels += a["kind"] == "normal";
            } else {
                ADD_FAILURE() << "autoplay line: " << line.dump();
            }
        } else if (line.contains("analytics")) {
            run.analytics.push_back(AnalyticsText(line));
        } else if (line.value("ad", "") == "rewarded" && line.value("action", "") == "reward") {
            rewardedClaims += line["placement"] == "EndCoins";
            bagRewards += line["placement"] == "GameCoinFly";
        } else if (line.value("event", "") == "OnBonusKnitPlaced") {
            ++stitchCoins;  // one coin flies per such stitch
        }
    }
    // One claim per customer: tripled after its video, else the normal 200. A money-bag video pays
    // ten coins of 100. The bot buys nothing and plays no challenge level.
    EXPECT_LE(rewardedClaims, normalLevels);
    run.credited =
        600 * rewardedClaims + 200 * (normalLevels - rewardedClaims) + 1000 * bagRewards + stitchCoins;
    return run;
}

// The campaign from a fresh install: normal levels in order, a bonus level after every level whose
// successor is even (after levels 1, 3, 5, ... and after the last one, which wraps to 0).
std::vector<Played> CampaignFromStart(int count, int levelCount, int bonusCount) {
    std::vector<Played> walk;
    int level = 0, bonus = 0;
    bool bonusPending = false;
    while (static_cast<int>(walk.size()) < count) {
        if (bonusPending) {
            walk.push_back({"bonus", bonus, 1});
            bonus = (bonus + 1) % bonusCount;
            bonusPending = false;
        } else {
            walk.push_back({"normal", level, 0});
            level = (level + 1) % levelCount;
            bonusPending = level % 2 == 0;
        }
    }
    return walk;
}

// Checks that `events` (from position *at) are the progression events of one played level: its
// start, every item's start and end (a failed attempt shows as Fail, then the restart's Start),
// and the level's Complete just before its last item's.
void ExpectLevelEvents(const Played& played, const json& wishLists, const std::vector<std::string>& events,
                       size_t* at) {
    auto next = [&](const std::string& expected) {
        ASSERT_LT(*at, events.size()) << "missing " << expected;
        EXPECT_EQ(events[*at], expected) << "event " << *at;
        ++*at;
    };
    auto failures = [&](const std::string& name, bool restartStarts) {
        while (*at < events.size() && events[*at] == "Fail " + name) {
            ++*at;
            if (restartStarts) next("Start " + name);
        }
    };
    if (played.kind == "bonus") {
        const std::string name = "Bonus_" + std::to_string(played.level);
        next("Start " + name);
        failures(name, false);
        next("Complete " + name);
        return;
    }
    const json& items = wishLists[static_cast<size_t>(played.level)];
    next("Start Level_" + std::to_string(played.level));
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string name = "Item_" + std::to_string(items[i].get<int>());
        next("Start " + name);
        failures(name, true);
        if (i + 1 == items.size()) next("Complete Level_" + std::to_string(played.level));
        next("Complete " + name);
    }
}

class AutoplayProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        root = temp.path();
        ASSERT_FALSE(root.empty());
        dataDir = root + "/data";
    }
    // A memory-backed directory where there is one: the wallet is written at every coin's landing.
    knit_test::TempDir temp{"knit_autoplay", fs::is_directory("/dev/shm") ? "/dev/shm/" : ""};
    std::string root;
    std::string dataDir;
};

TEST_F(AutoplayProcess, SecondRunContinuesCoinsAddUpAnalyticsInOrder) {
    Exit content = RunKnitshop(root, {"content", "--json"});
    ASSERT_EQ(content.status, 0) << content.err;
    const json tables = json::parse(content.out);
    const json& wishLists = tables["clientWishList"];
    const int levelCount = static_cast<int>(wishLists.size());
    const int bonusCount = static_cast<int>(tables["bonusLevelsPatternList"].size());

    Exit first =
        RunKnitshop(root, {"sim", "--autoplay", "3", "--trace", "--seed", "7", "--data-dir", dataDir});
    ASSERT_EQ(first.status, 0) << first.err;
    RunOutput one = ReadRun(first.out);
    const json prefsAfterFirst = json::parse(ReadText(dataDir + "/prefs.json"), nullptr, false);

    Exit second = RunKnitshop(root, {"sim", "--autoplay", "3", "--mistakes", "0.5", "--trace", "--seed", "7",
                                     "--data-dir", dataDir});
    ASSERT_EQ(second.status, 0) << second.err;
    RunOutput two = ReadRun(second.out);

    // Levels: the campaign from level 0, the second run going on from the first one's end.
    std::vector<Played> all = one.levels;
    all.insert(all.end(), two.levels.begin(), two.levels.end());
    ASSERT_EQ(one.levels.size(), 3u);
    ASSERT_EQ(two.levels.size(), 3u);
    const std::vector<Played> walk = CampaignFromStart(6, levelCount, bonusCount);
    int items = 0;
    for (size_t i = 0; i < walk.size(); ++i) {
        EXPECT_EQ(all[i].kind, walk[i].kind) << "level " << i;
        EXPECT_EQ(all[i].level, walk[i].level) << "level " << i;
        const int expectedItems = all[i].kind == "bonus"
                                      ? 1
                                      : static_cast<int>(wishLists[static_cast<size_t>(all[i].level)].size());
        EXPECT_EQ(all[i].items, expectedItems) << "level " << i;
        if (i >= 3) items += all[i].items;
    }
    EXPECT_EQ(one.summary["levels"], 3);
    EXPECT_EQ(two.summary["levels"], 3);
    EXPECT_EQ(two.summary["items"], items);

    // Coins: what the output shows credited, and nothing else, is in the wallet and its store.
    ASSERT_TRUE(prefsAfterFirst.is_object());
    EXPECT_EQ(prefsAfterFirst["Coins"], one.credited);
    EXPECT_EQ(one.summary["coins"], one.credited);
    const json prefs = json::parse(ReadText(dataDir + "/prefs.json"), nullptr, false);
    ASSERT_TRUE(prefs.is_object());
    EXPECT_EQ(prefs["Coins"], one.credited + two.credited);
    EXPECT_EQ(two.summary["coins"], one.credited + two.credited);
    // The mistakes made the second run restart at least one item.
    int fails = 0;
    for (const std::string& event : two.analytics) fails += event.rfind("Fail ", 0) == 0;
    EXPECT_GT(fails, 0);

    // Analytics: the log holds what the two runs printed, in order, and that is the play's sequence.
    std::vector<std::string> printed = one.analytics;
    printed.insert(printed.end(), two.analytics.begin(), two.analytics.end());
    std::vector<std::string> logged;
    for (const json& line : JsonLines(ReadText(dataDir + "/analytics.jsonl")))
        logged.push_back(AnalyticsText(line));
    EXPECT_EQ(logged, printed);
    size_t at = 0;
    for (size_t run = 0; run < 2; ++run) {
        ASSERT_LT(at, logged.size());
        EXPECT_EQ(logged[at++], "init");
        for (size_t i = 0; i < 3; ++i) ExpectLevelEvents(all[run * 3 + i], wishLists, logged, &at);
    }
    EXPECT_EQ(at, logged.size()) << "events after the last level";
}

}  // namespace
