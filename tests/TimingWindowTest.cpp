// Windows in time, each as the short runner script that found it: a tap in the frame a panel opens,
// a panel opened while coins are still flying to the counter, a tap a frame either side of a timer.
// Every case plays on a fresh save and checks the state its last dump shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/SimRunner.h"
#include "support/TempDir.h"

namespace {

using json = nlohmann::json;

class TimingWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* data = std::getenv("KNIT_TEST_DATA");
        if (!data) GTEST_SKIP() << "KNIT_TEST_DATA is not set (run through ctest)";
        level0 = std::string(data) + "/sim/level0.sim";
        root = temp.path();
        ASSERT_FALSE(root.empty());
    }

    // The recorded level 0 player (tests/data/sim/level0.sim) up to and including its first line
    // that starts with `prefix`.
    std::string Level0UpTo(const std::string& prefix) const {
        std::ifstream file(level0);
        std::string text, line;
        while (std::getline(file, line)) {
            text += line + "\n";
            if (line.rfind(prefix, 0) == 0) return text;
        }
        ADD_FAILURE() << level0 << " has no line starting with " << prefix;
        return text;
    }

    // Runs the script on a save of its own; returns every dump it printed.
    std::vector<json> Dumps(const std::string& name, const std::string& script) {
        SimOptions options;
        options.seed = 1;
        options.dataDir = root + "/save" + std::to_string(saves++);
        std::istringstream in(script);
        std::ostringstream out, err;
        EXPECT_EQ(RunSim(options, in, out, err), 0) << name << ": " << err.str();
        std::vector<json> dumps;
        std::istringstream lines(out.str());
        std::string line;
        while (std::getline(lines, line)) {
            json parsed = json::parse(line);
            EXPECT_FALSE(parsed.contains("error")) << name << ": " << line;
            if (parsed.contains("dump")) dumps.push_back(parsed["dump"]);
        }
        return dumps;
    }

    std::string level0;
    knit_test::TempDir temp{"knit_window"};
    std::string root;
    int saves = 0;
};

std::string Text(const json& dump, const char* element) {
    return dump["ui"][element].value("text", std::string("(no text)"));
}

TEST_F(TimingWindowTest, EachScriptEndsInAConsistentState) {
    struct Case {
        const char* name;
        std::string script;
        std::function<void(const std::vector<json>&)> check;
    };
    const std::string claimWatched = Level0UpTo("ad watch");
    const Case cases[] = {
        // The tripled claim's 600 coins are still flying when the shop is opened: they land with
        // the shop open, and its counter shows them as the top bar's does.
        {"shop opened while the claim's coins fly", claimWatched + "click shopButton\nwait 3\ndump\n",
         [](const std::vector<json>& dumps) {
             ASSERT_EQ(dumps.size(), 1u);
             const json& d = dumps[0];
             EXPECT_TRUE(d["ui"]["coinsText"]["active"].get<bool>());
             EXPECT_EQ(d["coins"].get<int>(), 671);
             EXPECT_EQ(Text(d, "coinsText"), "671");
             EXPECT_EQ(Text(d, "topBarCoinsText"), "671");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(Dumps(c.name, c.script));
    }
}

}  // namespace
