// The headless runner driven in-process: exit statuses, error messages with line numbers, output
// lines, replay determinism and what is saved.
#include "app/SimRunner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/SimCommand.h"
#include "engine/Time.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// What one run of the runner left behind. The raw text is kept beside the parsed lines, so a test
// can compare output byte for byte or look up single fields.
struct SimResult {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<json> lines;  // stdout, one parsed object per line
};

// Gives each test its own temporary directory and runs scripts in-process through string streams.
// Runs within one test share dataDir unless the options name another, so prefs saved by one run
// are read by the next.
class SimRunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = temp.path();
        // A fatal failure here makes gtest skip the test body, so no test writes below an empty
        // path.
        ASSERT_FALSE(root.empty());
        // The path is just named here, not created. WriteText makes the directory when a test
        // needs a file in place before the run.
        dataDir = root + "/data";
    }

    // Runs the script to its end, then checks the output format as a side effect: each line must
    // parse as a JSON object whose first key is "frame". These are EXPECTs, so a malformed line
    // fails the test but the result still comes back with the lines that were objects.
    SimResult Run(const std::string& script, SimOptions options = {}) {
        if (!options.dataDir) options.dataDir = dataDir;
        std::istringstream in(script);
        std::ostringstream out, err;
        SimResult result;
        result.status = RunSim(options, in, out, err);
        result.out = out.str();
        result.err = err.str();
        std::istringstream lines(result.out);
        std::string line;
        while (std::getline(lines, line)) {
            // With exceptions turned off, bad text gives a discarded value instead of a throw.
            // That value is not an object, so it is reported and left out of result.lines.
            json parsed = json::parse(line, nullptr, false);
            EXPECT_FALSE(parsed.is_discarded()) << "not JSON: " << line;
            EXPECT_TRUE(parsed.is_object()) << line;
            if (parsed.is_object()) {
                // This check works because json is the ordered variant here: it keeps keys in the
                // order they were written, where plain nlohmann::json would sort them.
                EXPECT_EQ(parsed.begin().key(), "frame") << "frame must come first: " << line;
                result.lines.push_back(parsed);
            }
        }
        return result;
    }

    // Picks the dump lines in output order. The result is a new vector of copies, so a reference
    // into it is valid only while the caller keeps that vector; tests that bind references store
    // it in a local first.
    static std::vector<json> Dumps(const SimResult& result) {
        std::vector<json> dumps;
        for (const json& line : result.lines)
            if (line.contains("dump")) dumps.push_back(line);
        return dumps;
    }

    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void WriteText(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a run can read it.
        std::ofstream(path, std::ios::binary) << text;
    }

    knit_test::TempDir temp{"knit_sim"};
    std::string root;
    std::string dataDir;
};

TEST_F(SimRunnerTest, DumpsCarryTheFrameAndEverySection) {
    SimResult result = Run("dump\nwait 0.5\ndump\nframes 3\ndump\nwait 0.008\ndump\nwait 0.009\ndump\n");
    ASSERT_EQ(result.status, kSimOk) << result.err;
    std::vector<json> dumps = Dumps(result);
    ASSERT_EQ(dumps.size(), 5u);
    // Waits turn into whole frames at 60 a second, rounded to the nearest. 0.5 s gives 30 and
    // "frames 3" makes 33; 0.008 s is 0.48 of a frame, so the count stays at 33, while 0.009 s is
    // 0.54 and steps to 34.
    const int frames[] = {0, 30, 33, 33, 34};
    for (size_t i = 0; i < dumps.size(); ++i) EXPECT_EQ(dumps[i]["frame"], frames[i]) << i;
    for (const char* section : {"game", "shop", "board", "prefs", "ui", "customer", "notifications"})
        EXPECT_TRUE(dumps[0]["dump"].contains(section)) << section;
    EXPECT_TRUE(dumps[0]["dump"]["notifications"].is_array());
}

TEST_F(SimRunnerTest, DumpSectionsHoldTheGameState) {
    SimResult result = Run("wait 2\ndump\n");
    ASSERT_EQ(result.status, kSimOk) << result.err;
    const std::vector<json> dumps = Dumps(result);
    ASSERT_EQ(dumps.size(), 1u);
    const json& dump = dumps[0]["dump"];
    const json& game = dump["game"];
    for (const char* field : {"currentLevel", "isBonusLevel", "challengeLevels", "autoPowerupPosition",
                              "currentClientItem", "currentSelectedColor", "giftBoxInterval"})
        EXPECT_TRUE(game.contains(field)) << field;
    EXPECT_EQ(game["autoPowerupPosition"], json::array({-1.0, -1.0}));
    EXPECT_EQ(game["giftBoxInterval"], 5);
    // Ball k carries colour number k + 1.
    const json& balls = dump["board"]["balls"];
    // Must be fatal: the loop below indexes three balls.
    ASSERT_EQ(balls.size(), 3u) << dump["board"].dump();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(balls[k]["colorNumber"], k + 1);
    // A fresh install: the first run is stored at once.
    EXPECT_EQ(game["isFirstTime"], true);
    // The stored value already says "No" while the game's own flag above is still true, so the
    // flag describes the current run and the pref the next one.
    EXPECT_EQ(dump["prefs"]["FirstTime"], "No");
}

TEST_F(SimRunnerTest, TheWallClockStartsAtAFixedTime) {
    // The reminder is due a day after the start, whenever the run happens.
    SimResult result = Run("dump\n");
    ASSERT_EQ(result.status, kSimOk) << result.err;
    // Without this flag the loop would pass when no notification line was printed at all.
    bool scheduled = false;
    for (const json& line : result.lines)
        if (line.contains("notification")) {
            scheduled = true;
            EXPECT_EQ(line["notification"]["fireTime"], "2026-12-23T10:00:00") << line.dump();
        }
    EXPECT_TRUE(scheduled) << result.out;
    const std::vector<json> dumps = Dumps(result);
    ASSERT_EQ(dumps.size(), 1u);
    const json& pending = dumps[0]["dump"]["notifications"];
    ASSERT_TRUE(pending.is_array());
    ASSERT_FALSE(pending.empty());
    EXPECT_EQ(pending[0]["fireTime"], "2026-12-23T10:00:00");
}

TEST_F(SimRunnerTest, BadLinesExitWithTwoAndNameTheLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"frobnicate\n", "line 1: unknown command \"frobnicate\""},
        {"wait 1\nwait soon\n", "line 2: wait: \"soon\" is not a number of seconds"},
        {"frames 2\nframes 2.5\n", "line 2: frames: \"2.5\" is not a whole number"},
        {"press NoSuchThing\n", "line 1: press: no object named \"NoSuchThing\""},
        {"dump\nrelease No Such Thing\n", "line 2: release: no object named \"No Such Thing\""},
        {"click LevelButton 99\n", "line 1: click: no object named \"LevelButton 99\""},
        {"until NoSuchThing active 1\n", "line 1: until: no object named \"NoSuchThing\""},
        {"ads rewarded off\nads interstitial on\nframes 5\nad watch\n", "line 4: no ad is on screen"},
        {"ad close\n", "line 1: no ad is on screen"},
        // Blank and comment lines count for the line number but are not commands.
        {"\n# a note\n   \ndump\n\njump\n", "line 6: unknown command \"jump\""},
        // A byte-order mark is not part of the first command.
        {"\xEF\xBB\xBF"
         "dump\r\nbad\r\n",
         "line 2: unknown command \"bad\""},
        // A script without a final line break still has its last line read.
        {"dump\nquit now", "line 2: quit takes no arguments"},
        // The script's own text is repeated with its control characters escaped.
        {"click Ball\x1b[2J\x07\n", "line 1: click: no object named \"Ball\\x1b[2J\\x07\""},
        {"\x1b]0;hi\x07 1\n", "line 1: unknown command \"\\x1b]0;hi\\x07\""},
        {"until A\"B\\C inactive\n", "line 1: until: no object named \"A\\\"B\\\\C\""},
    };
    for (const Case& c : cases) {
        SimResult result = Run(c.script);
        EXPECT_EQ(result.status, kSimBadInput) << c.script;
        // Searches for the message rather than comparing the whole text, so other output on the
        // error stream does not matter.
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.script << " -> " << result.err;
    }
}

TEST_F(SimRunnerTest, AHugeNameIsEchoedOnlyInPart) {
    // 5 MiB stays below the 8 MiB line limit tested next, so the line is accepted and the failure
    // comes from looking up the name.
    const std::string name(5 * 1024 * 1024, 'x');
    SimResult result = Run("press " + name + "\n");
    EXPECT_EQ(result.status, kSimBadInput);
    EXPECT_LT(result.err.size(), 300u) << "the message stays short";
    // The echo is cut after kEchoLimit characters, and the full length, 5242880 bytes, is given in
    // its place.
    EXPECT_NE(result.err.find("line 1: press: no object named \"" + std::string(kEchoLimit, 'x') + "\"... (" +
                              std::to_string(name.size()) + " bytes)"),
              std::string::npos)
        << result.err.substr(0, 300);
}

// A script that is no text at all (/dev/zero, a disk image: bytes without line ends) is refused
// once a line grows past any command's length, without reading the rest of it into memory.
TEST_F(SimRunnerTest, AnEndlessLineIsRefusedBeforeItFillsTheMemory) {
    // 64 MiB of zero bytes, handed out a block at a time and counted.
    struct Zeros : std::streambuf {
        char block[65536] = {};
        size_t handedOut = 0;
        // Called when the reader has used up the current block. It offers the same zeroed block
        // again, so the 64 MiB cost just 64 KiB here, and the end at 64 MiB lets a reader that
        // does not stop fail the test instead of hanging it.
        int_type underflow() override {
            if (handedOut >= (size_t{64} << 20)) return traits_type::eof();
            handedOut += sizeof block;
            setg(block, block, block + sizeof block);
            // The return value is the first character of the new block, a zero byte, which is
            // distinct from eof.
            return 0;
        }
    } zeros;
    std::istream in(&zeros);
    // Calls RunSim directly because Run takes its script as a string, which would put the whole
    // input in memory. The data directory therefore has to be set by hand.
    std::ostringstream out, err;
    SimOptions options;
    options.dataDir = dataDir;
    EXPECT_EQ(RunSim(options, in, out, err), kSimBadInput);
    EXPECT_NE(err.str().find("line 1: longer than 8 MiB"), std::string::npos) << err.str().substr(0, 300);
    // The stream hands out whole blocks, so the limit may be passed partway through one; one block
    // beyond 8 MiB is allowed for that.
    EXPECT_LE(zeros.handedOut, (size_t{8} << 20) + sizeof zeros.block);
    EXPECT_EQ(out.str().find("\"dump\""), std::string::npos);
}

TEST_F(SimRunnerTest, LinesBeforeABadLineRunAndLinesAfterItDoNot) {
    SimResult result = Run("frames 2\ndump\nbogus\ndump\n");
    EXPECT_EQ(result.status, kSimBadInput);
    std::vector<json> dumps = Dumps(result);
    ASSERT_EQ(dumps.size(), 1u);
    // Frame 2 shows that this is the dump before the bad line, run after both frames.
    EXPECT_EQ(dumps[0]["frame"], 2);
}

TEST_F(SimRunnerTest, AClickReachesNothingUnderAnOpenPanel) {
    // The challenge panel covers the menu: its start button is beneath it.
    SimResult result =
        Run("until challengeButton active 30\nclick challengeButton\nclick startButton\n"
            "frames 2\ndump\n");
    ASSERT_EQ(result.status, kSimOk) << result.err;
    const std::vector<json> dumps = Dumps(result);
    ASSERT_EQ(dumps.size(), 1u);
    const json& dump = dumps[0]["dump"];
    // Shows that the first click did open the panel; otherwise the checks below could pass for the
    // wrong reason.
    EXPECT_EQ(dump["ui"]["challengeHolder"]["active"], true);
    EXPECT_EQ(dump["game"]["isPlaying"], false) << "no level started beneath the panel";
    // Lines without a "name" yield the empty default, so dumps and other output pass through this
    // check harmlessly.
    for (const json& line : result.lines)
        EXPECT_NE(line.value("name", ""), "Level_0") << "no level start was reported";
}

TEST_F(SimRunnerTest, UntilStopsWhenReachedAndTimesOutWithThree) {
    // "Game" is active from the start: nothing needs to run.
    SimResult reached = Run("until Game active\ndump\n");
    ASSERT_EQ(reached.status, kSimOk) << reached.err;
    ASSERT_EQ(Dumps(reached).size(), 1u);
    EXPECT_EQ(Dumps(reached)[0]["frame"], 0);

    SimResult timedOut =
        Run("dump\n# wait for something that never happens\nuntil Game inactive 0.5\ndump\n");
    EXPECT_EQ(timedOut.status, kSimUntilTimeout);
    EXPECT_NE(timedOut.err.find("line 3: until: \"Game\" did not become inactive within 0.5 s"),
              std::string::npos)
        << timedOut.err;
    EXPECT_EQ(Dumps(timedOut).size(), 1u);
    // It ran exactly the time limit before giving up.
    EXPECT_EQ(Time::frameCount, 30);
}

TEST_F(SimRunnerTest, QuitStopsReadingAndEndOfInputQuits) {
    // The bogus line would end the run with kSimBadInput if it were read, so kSimOk shows that
    // reading stopped at quit.
    SimResult quit = Run("dump\nquit\ndump\nbogus\n");
    EXPECT_EQ(quit.status, kSimOk) << quit.err;
    EXPECT_EQ(Dumps(quit).size(), 1u);

    SimResult empty = Run("");
    EXPECT_EQ(empty.status, kSimOk) << empty.err;
}

TEST_F(SimRunnerTest, SameSeedAndScriptGiveTheSameOutput) {
    const std::string script = "wait 1\ndump\nframes 30\ndump\nquit\n";
    SimOptions options;
    options.trace = true;
    options.seed = 42;
    SimResult first = Run(script, options);
    std::error_code ec;
    // The first run saves prefs, so without this the second would not be a first run and its
    // output could differ. Both runs share one process, so state left over from the first would
    // also show up as a difference.
    fs::remove_all(dataDir, ec);
    SimResult second = Run(script, options);
    ASSERT_EQ(first.status, kSimOk) << first.err;
    ASSERT_EQ(second.status, kSimOk) << second.err;
    EXPECT_EQ(first.out, second.out);
    // Two empty outputs would be equal too.
    EXPECT_FALSE(first.out.empty());
}

TEST_F(SimRunnerTest, PrefsSectionReadsTheStoreBack) {
    WriteText(dataDir + "/prefs.json", R"({"Coins": 120, "FirstTime": "No", "odd": 1.5})");
    SimResult result = Run("dump\n");
    ASSERT_EQ(result.status, kSimOk) << result.err;
    ASSERT_EQ(Dumps(result).size(), 1u);
    // Has to be a copy: the vector returned by Dumps is gone at the end of this statement, and a
    // reference into it would dangle.
    json prefs = Dumps(result)[0]["dump"]["prefs"];
    EXPECT_EQ(prefs["Coins"], 120);
    EXPECT_EQ(prefs["FirstTime"], "No");
    // An entry the game cannot read is not part of what it sees.
    EXPECT_FALSE(prefs.contains("odd"));
}

TEST_F(SimRunnerTest, WarningsBecomeErrorLinesAndTheCorruptFileIsKept) {
    WriteText(dataDir + "/prefs.json", "{ not json");
    SimResult result = Run("dump\n");
    ASSERT_EQ(result.status, kSimOk) << result.err;
    bool sawError = false;
    for (const json& line : result.lines)
        if (line.contains("error")) {
            sawError = true;
            // The complaint about the file comes at frame 0, before the game has advanced.
            EXPECT_EQ(line["frame"], 0);
            EXPECT_TRUE(line["error"].is_string());
        }
    EXPECT_TRUE(sawError) << result.out;
    bool movedAside = false;
    // Matches just the start of the file name, so the test does not depend on what follows
    // "corrupt-".
    for (const auto& entry : fs::directory_iterator(dataDir))
        if (entry.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) movedAside = true;
    EXPECT_TRUE(movedAside);
}

TEST_F(SimRunnerTest, AFailedRunLeavesTheSavedFileAlone) {
    // Not a first run, so the game itself has nothing to save at start.
    const std::string saved = "{\n  \"Coins\": 5,\n  \"FirstTime\": \"No\"\n}";
    WriteText(dataDir + "/prefs.json", saved);
    // Three ways to fail after frames have run: an unknown command, an until that times out and a
    // press on a missing object. The text is compared exactly, so even rewriting the same values
    // in another layout would fail.
    for (const char* script :
         {"wait 2\nbogus\n", "wait 1\nuntil Game inactive 1\n", "frames 5\npress Nothing\n"}) {
        SimResult result = Run(script);
        EXPECT_NE(result.status, kSimOk) << script;
        EXPECT_EQ(ReadText(dataDir + "/prefs.json"), saved) << script;
    }
}

TEST_F(SimRunnerTest, CommandLineProblemsExitWithTwo) {
    // A data directory below a file cannot be made.
    WriteText(root + "/file", "x");
    SimOptions badDir;
    badDir.dataDir = root + "/file/data";
    SimResult blocked = Run("dump\n", badDir);
    EXPECT_EQ(blocked.status, kSimBadInput);
    EXPECT_NE(blocked.err.find("--data-dir"), std::string::npos) << blocked.err;
    // The run is refused before it prints a single line.
    EXPECT_TRUE(blocked.out.empty()) << blocked.out;

    SimOptions missingScript;
    missingScript.scriptPath = root + "/none.sim";
    SimResult missing = Run("", missingScript);
    EXPECT_EQ(missing.status, kSimBadInput);
    EXPECT_NE(missing.err.find("cannot open the script"), std::string::npos) << missing.err;

    SimOptions directoryScript;
    directoryScript.scriptPath = root;
    // On Linux a directory can be opened for reading and fails only when read. Taken for an empty
    // script, it would end with kSimOk, as empty input does.
    EXPECT_EQ(Run("", directoryScript).status, kSimBadInput);
}

TEST_F(SimRunnerTest, ScriptFileIsReadInsteadOfTheInput) {
    WriteText(root + "/s.sim", "# from the file\nframes 4\ndump\n");
    SimOptions options;
    options.scriptPath = root + "/s.sim";
    SimResult result = Run("frames 100\ndump\n", options);
    ASSERT_EQ(result.status, kSimOk) << result.err;
    ASSERT_EQ(Dumps(result).size(), 1u);
    // The input stream asks for 100 frames and the file for 4, so the frame number tells which of
    // them was run.
    EXPECT_EQ(Dumps(result)[0]["frame"], 4);
}

TEST_F(SimRunnerTest, OutputThatCannotBeWrittenIsAFailure) {
    std::istringstream in("dump\n");
    std::ostringstream out, err;
    // A stream with badbit set drops what is written to it, standing in for a full disk or closed
    // pipe. The script itself is valid, so the failure can come only from the output.
    out.setstate(std::ios::badbit);
    SimOptions options;
    options.dataDir = dataDir;
    EXPECT_EQ(RunSim(options, in, out, err), kSimInternal);
    EXPECT_NE(err.str().find("writing the output failed"), std::string::npos) << err.str();
}

TEST_F(SimRunnerTest, AutoplayThatCannotBeServedIsAFailureNotSuccess) {
    SimOptions options;
    // Zero levels is a request that cannot be met. The empty script alone would end with kSimOk,
    // so the status checked below comes from this option.
    options.autoplayLevels = 0;
    SimResult result = Run("", options);
    EXPECT_EQ(result.status, kSimBadInput);
    EXPECT_NE(result.err.find("--autoplay"), std::string::npos) << result.err;
}

}  // namespace
