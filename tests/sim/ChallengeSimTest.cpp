// The challenge script run by the knitshop executable, as a player would play it: the panel's
// rewarded control unlocks a level after the video is watched, the level is played from its button,
// and its best score is stored under "ChallengeLevel" and shown on the button.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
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

std::vector<int> SplitInts(const std::string& text) {
    std::vector<int> values;
    std::stringstream in(text);
    std::string token;
    while (std::getline(in, token, ',')) values.push_back(std::stoi(token));
    return values;
}

class ChallengeScript : public ::testing::Test {
  protected:
    void SetUp() override {
        root = temp.path();
        ASSERT_FALSE(root.empty());
    }

    // Runs the script with seed 1 on a fresh data directory; returns the exit status.
    int Play() {
        const std::string outPath = root + "/stdout", errPath = root + "/stderr";
        const std::string dataDir = root + "/data";
        const knit_test::Exit run = knit_test::RunProgram(
            KNITSHOP_EXE, {"sim", "--seed", "1", "--data-dir", dataDir, "--script", KNIT_CHALLENGE_SIM},
            "/dev/null", outPath, errPath, [&] { ::setenv("HOME", root.c_str(), 1); });
        std::stringstream lines(run.out);
        std::string line;
        while (std::getline(lines, line)) output.push_back(json::parse(line));
        errors = run.err;
        return run.exited ? run.status : -1;
    }

    std::vector<json> Dumps() const {
        std::vector<json> dumps;
        for (const json& line : output)
            if (line.contains("dump")) dumps.push_back(line["dump"]);
        return dumps;
    }

    knit_test::TempDir temp{"knit_challenge"};
    std::string root;
    std::vector<json> output;
    std::string errors;
};

TEST_F(ChallengeScript, ARewardedUnlockIsPlayedFromThePanelAndItsBestScoreIsStoredAndShown) {
    ASSERT_EQ(Play(), 0) << errors;
    EXPECT_EQ(errors, "");
    const std::vector<json> dumps = Dumps();
    ASSERT_EQ(dumps.size(), 2u);

    // After the watched video: one level unlocked, stored, scrolled to, and new on its button.
    const json& unlocked = dumps[0];
    const std::vector<int> levels = unlocked["game"]["challengeLevels"].get<std::vector<int>>();
    int level = -1;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] == 0) {
            ASSERT_EQ(level, -1) << "more than one level unlocked";
            level = static_cast<int>(i);
        } else {
            EXPECT_EQ(levels[i], -1) << i;
        }
    }
    // The script plays the level seed 1 unlocks.
    ASSERT_EQ(level, 6);
    const std::string button = "LevelButton " + std::to_string(level);
    EXPECT_EQ(SplitInts(unlocked["prefs"]["ChallengeLevel"].get<std::string>()), levels);
    EXPECT_EQ(unlocked["ui"][button]["text"], "0%");
    bool rewarded = false, scrolled = false;
    for (const json& line : output) {
        if (line.value("ad", "") == "rewarded" && line.value("action", "") == "reward")
            rewarded = line.value("placement", "") == "Challenge";
        if (line.value("log", "") == button) scrolled = true;
    }
    EXPECT_TRUE(rewarded);
    EXPECT_TRUE(scrolled);

    // After the level: its best score (the rounded match) in the store and on its button.
    const json& played = dumps[1];
    const double result = played["game"]["currentLevelResult"].get<double>();
    const int best = static_cast<int>(std::nearbyint(result * 100.0));
    ASSERT_GE(best, 60);
    ASSERT_LT(best, 100);
    const std::vector<int> after = played["game"]["challengeLevels"].get<std::vector<int>>();
    EXPECT_EQ(after[static_cast<size_t>(level)], best);
    EXPECT_EQ(SplitInts(played["prefs"]["ChallengeLevel"].get<std::string>()), after);
    EXPECT_EQ(played["ui"]["challengeHolder"]["active"], true);
    EXPECT_EQ(played["ui"][button]["active"], true);
    EXPECT_EQ(played["ui"][button]["text"], std::to_string(best) + "%");
    EXPECT_EQ(played["game"]["isChallengeLevel"], false);
}

}  // namespace
