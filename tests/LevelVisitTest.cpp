// A whole visit through the runner: the recorded player script of level 0 (tests/data/sim/level0.sim,
// written by tools/level0_script.py) plays from the first customer to the second, with a failed and
// restarted item and the rewarded claim, and replays byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/SimRunner.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

class LevelVisitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* data = std::getenv("KNIT_TEST_DATA");
        if (!data) GTEST_SKIP() << "KNIT_TEST_DATA is not set (run through ctest)";
        script = std::string(data) + "/sim/level0.sim";
        root = temp.path();
        ASSERT_FALSE(root.empty());
    }

    std::string Play(const std::string& dataDir, int& status) {
        SimOptions options;
        options.seed = 1;
        options.dataDir = root + "/" + dataDir;
        options.scriptPath = script;
        std::istringstream in;
        std::ostringstream out, err;
        status = RunSim(options, in, out, err);
        EXPECT_EQ(err.str(), "");
        return out.str();
    }

    // Runs the given script text (not the file) on a save of its own and returns its output.
    std::string PlayText(const std::string& dataDir, const std::string& text, int& status) {
        SimOptions options;
        options.seed = 1;
        options.dataDir = root + "/" + dataDir;
        std::istringstream in(text);
        std::ostringstream out, err;
        status = RunSim(options, in, out, err);
        EXPECT_EQ(err.str(), "");
        return out.str();
    }

    // The recorded script up to and including its first line that starts with `prefix`.
    std::string ScriptUpTo(const std::string& prefix) const {
        std::ifstream file(script);
        std::string text, line;
        while (std::getline(file, line)) {
            text += line + "\n";
            if (line.rfind(prefix, 0) == 0) return text;
        }
        ADD_FAILURE() << script << " has no line starting with " << prefix;
        return text;
    }

    static std::vector<json> Lines(const std::string& out) {
        std::vector<json> lines;
        std::istringstream stream(out);
        std::string line;
        while (std::getline(stream, line)) lines.push_back(json::parse(line));
        return lines;
    }

    std::string script;
    knit_test::TempDir temp{"knit_visit"};
    std::string root;
};

TEST_F(LevelVisitTest, LevelZeroPlaysToTheNextCustomerAndReplaysTheSame) {
    int status = -1;
    const std::string out = Play("a", status);
    // The script holds the clicks of one recorded game: a change of content or timing (customers,
    // board, stitch engine) makes it click where nothing is any more.
    ASSERT_EQ(status, 0) << "the recorded script no longer fits the game; regenerate it with "
                            "tools/level0_script.py --exe build/release/knitshop";
    const std::vector<json> lines = Lines(out);
    ASSERT_FALSE(lines.empty());
    const json& last = lines.back();
    ASSERT_TRUE(last.contains("dump"))
        << "the script ends with a dump; regenerate it with tools/level0_script.py";
    const json& dump = last["dump"];

    const char* regenerate =
        " (if the game's timing changed, regenerate the script with tools/level0_script.py)";
    EXPECT_EQ(dump["game"]["currentLevel"], 1) << regenerate;
    EXPECT_EQ(dump["prefs"]["CurrentLevel"], 1) << regenerate;
    EXPECT_TRUE(dump["ui"]["startButton"]["active"])
        << "the next customer has told the request" << regenerate;
    // 600 claimed, plus whatever the gold rush paid; the wallet is stored.
    EXPECT_GE(dump["coins"].get<int>(), 600) << regenerate;
    EXPECT_EQ(dump["prefs"]["Coins"], dump["coins"]);
    EXPECT_EQ(dump["ui"]["topBarCoinsText"]["text"], std::to_string(dump["coins"].get<int>()));

    int fails = 0, rewards = 0, completes = 0;
    for (const json& line : lines) {
        if (line.value("analytics", "") == "progression") {
            const std::string name = line["name"];
            if (line["status"] == "Fail") ++fails;
            if (line["status"] == "Complete" && name == "Level_0") ++completes;
        }
        if (line.value("ad", "") == "rewarded" && line.value("action", "") == "reward") {
            EXPECT_EQ(line["placement"], "EndCoins");
            ++rewards;
        }
    }
    EXPECT_EQ(fails, 1) << "one item fails and is restarted" << regenerate;
    EXPECT_EQ(rewards, 1) << regenerate;
    EXPECT_EQ(completes, 1) << regenerate;

    int again = -1;
    EXPECT_EQ(Play("b", again), out) << "the same script and seed give the same output";
    EXPECT_EQ(again, 0);
}

TEST_F(LevelVisitTest, CoinsStillInTheAirWhenTheGameQuitsAreKept) {
    // The video of the claim has paid out and its 60 coins are on their way to the counter when the
    // player closes the game: what the wallet shows once they have landed is what is stored.
    const std::string claimed = ScriptUpTo("ad watch");
    int status = -1;
    const std::vector<json> landed = Lines(PlayText("landed", claimed + "wait 3\ndump\n", status));
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(landed.back().contains("dump"));
    const int wallet = landed.back()["dump"]["coins"];
    EXPECT_GE(wallet, 600);

    int run = 0;
    for (const char* quitAfter : {"", "frames 1\n", "wait 1.5\n"}) {
        const std::string dir = "quit" + std::to_string(++run);
        PlayText(dir, claimed + quitAfter + "quit\n", status);
        ASSERT_EQ(status, 0);
        const std::vector<json> again = Lines(PlayText(dir, "dump\n", status));
        ASSERT_EQ(status, 0);
        EXPECT_EQ(again.back()["dump"]["coins"], wallet) << "quit after: " << quitAfter;
        EXPECT_EQ(again.back()["dump"]["prefs"]["Coins"], wallet) << "quit after: " << quitAfter;
    }
}

}  // namespace
