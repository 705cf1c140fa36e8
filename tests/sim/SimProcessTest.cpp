// The built knitshop executable run as a process: its command line, exit statuses, the end-to-end
// script in tests/data/sim and driving the runner interactively through pipes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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
using json = nlohmann::ordered_json;

using knit_test::Exit;
using knit_test::ReadText;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

class KnitshopProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        root = temp.path();
        ASSERT_FALSE(root.empty());
        // The default data directory of every child is inside the test's own directory.
        home = root + "/home";
        fs::create_directories(home);
    }

    // In the child: a clean environment for the data directory.
    void ChildEnvironment() const {
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
    }
    // In the child: the clean environment, then exec knitshop.
    void ExecChild(const std::vector<std::string>& args) {
        ChildEnvironment();
        knit_test::ExecProgram(KNITSHOP_EXE, args);
    }

    // Runs knitshop with args, standard input from `input`, and waits for it.
    Exit Run(const std::vector<std::string>& args, const std::string& input = "") {
        const std::string inPath = root + "/stdin", outPath = root + "/stdout", errPath = root + "/stderr";
        std::ofstream(inPath, std::ios::binary) << input;
        return knit_test::RunProgram(KNITSHOP_EXE, args, inPath, outPath, errPath,
                                     [this] { ChildEnvironment(); });
    }

    knit_test::TempDir temp{"knit_proc"};
    std::string root;
    std::string home;
};

TEST_F(KnitshopProcess, HelpVersionAndBadFlags) {
    Exit help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: knitshop"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("sim"), std::string::npos);
    EXPECT_NE(help.out.find("content"), std::string::npos);

    Exit simHelp = Run({"sim", "--help"});
    EXPECT_EQ(simHelp.status, 0);
    for (const char* option : {"--seed", "--data-dir", "--trace", "--script", "--autoplay", "--mistakes"})
        EXPECT_NE(simHelp.out.find(option), std::string::npos) << option;

    Exit version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("knitshop ") + KNIT_VERSION + "\n");

    // A bad command line prints what was wrong and the usage, and exits with 2 without running.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"play"},
        {"sim", "--bogus"},
        {"sim", "--seed"},
        {"sim", "--seed", "x"},
        {"sim", "--seed", "-1"},
        {"sim", "--seed", "99999999999999999999"},
        {"sim", "--mistakes", "0.5"},
        {"sim", "--autoplay", "0"},
        {"sim", "--autoplay", "2", "--mistakes", "1.5"},
        {"sim", "--autoplay", "2", "--script", "tools/demo.sim"},
        {"sim", "extra"},
        {"content"},
        {"content", "--json", "--sheet", "x.png"},
        {"content", "--symbols"},
        {"content", "--json", "--symbols"},
        {"--screenshot", "x.png", "sim"},
        {"--screenshot", ""},
        {"--screenshot", "x.png", "--script", ""},
        {"--data-dir", ""},
    };
    for (const auto& args : bad) {
        Exit result = Run(args, "dump\n");
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_EQ(result.status, 2) << joined << result.err;
        EXPECT_NE(result.err.find("Usage:"), std::string::npos) << joined << result.err;
        EXPECT_TRUE(result.out.empty()) << joined << result.out;
    }
}

TEST_F(KnitshopProcess, ContentExports) {
    Exit content = Run({"content", "--json"});
    ASSERT_EQ(content.status, 0) << content.err;
    json tables = json::parse(content.out, nullptr, false);
    ASSERT_TRUE(tables.is_object()) << content.out.substr(0, 200);
    for (const char* key :
         {"patternList", "coinFlyLevelList", "clientWishList", "patternColors", "colorList", "itemNameList",
          "endItemPosition", "gameZoomPatternPosition", "gameZoomPatternScale", "endItemScale",
          "endItemRotation", "bonusLevelsPatternList", "challengeLevelsPatternList", "challengePatternColors",
          "bonusLevelColor", "tableColorList", "tableColorLevelIndex"})
        EXPECT_TRUE(tables.contains(key)) << key;

    const std::string sheet = root + "/sheet.png";
    Exit written = Run({"content", "--sheet", sheet});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(ReadText(sheet).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // With the symbols each stitch is drawn larger, so the file is another and a bigger one.
    const std::string marked = root + "/marked.png";
    Exit symbols = Run({"content", "--sheet", marked, "--symbols"});
    ASSERT_EQ(symbols.status, 0) << symbols.err;
    EXPECT_EQ(ReadText(marked).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_GT(ReadText(marked).size(), ReadText(sheet).size());

    // A sheet that cannot be written is a failure, not a success.
    Exit blocked = Run({"content", "--sheet", root + "/no/such/dir/sheet.png"});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.err.find("sheet"), std::string::npos) << blocked.err;
}

TEST_F(KnitshopProcess, EndToEndScript) {
    const std::string dataDir = root + "/fresh";
    Exit result = Run({"sim", "--seed", "7", "--data-dir", dataDir, "--script", KNIT_SIM_DATA "/visit.sim"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<json> dumps;
    for (const std::string& line : Lines(result.out)) {
        json parsed = json::parse(line, nullptr, false);
        ASSERT_TRUE(parsed.is_object()) << line;
        EXPECT_EQ(parsed.begin().key(), "frame") << line;
        if (parsed.contains("dump")) dumps.push_back(parsed);
    }
    ASSERT_EQ(dumps.size(), 2u) << result.out;
    EXPECT_EQ(dumps[0]["frame"], 120);
    EXPECT_EQ(dumps[1]["frame"], 150);
    for (const char* section : {"game", "shop", "board", "prefs", "ui", "customer", "notifications"})
        EXPECT_TRUE(dumps[1]["dump"].contains(section)) << section;
    EXPECT_TRUE(fs::is_directory(dataDir));

    // The same seed and script replay byte for byte, here with every bus event traced.
    const std::vector<std::string> traced = {"sim",       "--trace",  "--data-dir",
                                             root + "/a", "--script", KNIT_SIM_DATA "/visit.sim"};
    Exit first = Run(traced);
    std::vector<std::string> again = traced;
    again[3] = root + "/b";
    Exit second = Run(again);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
}

// A finger on a ball knits while it is held and stops when it is lifted.
TEST_F(KnitshopProcess, KnittingEndToEnd) {
    const std::string dataDir = root + "/knit";
    Exit result = Run({"sim", "--trace", "--data-dir", dataDir, "--script", KNIT_SIM_DATA "/knit.sim"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<json> dumps;
    int knitEvents = 0;
    bool levelStarted = false;
    for (const std::string& line : Lines(result.out)) {
        json parsed = json::parse(line, nullptr, false);
        ASSERT_TRUE(parsed.is_object()) << line;
        if (parsed.contains("dump")) dumps.push_back(parsed);
        if (parsed.value("event", "") == "OnKnitPlaced") ++knitEvents;
        if (parsed.value("analytics", "") == "progression" && parsed.value("name", "") == "Level_0")
            levelStarted = true;
    }
    EXPECT_TRUE(levelStarted);
    ASSERT_EQ(dumps.size(), 2u);
    const json& board = dumps[0]["dump"]["board"];
    int placed = 0;
    for (const json& row : board["placed"])
        for (const json& cell : row) placed += cell.get<int>() != 0;
    EXPECT_GT(placed, 0) << board.dump();
    EXPECT_EQ(board["currentNode"], placed);
    EXPECT_EQ(knitEvents, placed);
    // Nothing more is knitted once the finger is lifted.
    EXPECT_EQ(dumps[1]["dump"]["board"]["placed"], board["placed"]);
    EXPECT_EQ(dumps[1]["frame"].get<int>(), dumps[0]["frame"].get<int>() + 60);
    // quit saved the store.
    EXPECT_TRUE(fs::exists(dataDir + "/prefs.json"));
}

TEST_F(KnitshopProcess, ExitStatusesOfScripts) {
    struct Case {
        const char* script;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"dump\nquit\n", 0, ""},
        {"frames 1\nhop\n", 2, "line 2: unknown command \"hop\""},
        {"press nothing here\n", 2, "line 1: press: no object named \"nothing here\""},
        {"until Game inactive 0.1\n", 3, "line 1: until: \"Game\" did not become inactive within 0.1 s"},
    };
    for (const Case& c : cases) {
        Exit result = Run({"sim", "--data-dir", root + "/d"}, c.script);
        EXPECT_EQ(result.status, c.status) << c.script << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.script << result.err;
    }
    Exit autoplay = Run({"sim", "--data-dir", root + "/d", "--autoplay", "1"});
    EXPECT_EQ(autoplay.status, 0) << autoplay.err;
    EXPECT_NE(autoplay.out.find("{\"autoplay\":{\"summary\":{\"levels\":1,"), std::string::npos);
}

// Output that cannot be written (standard output on a full disk) fails with a message that says so.
TEST_F(KnitshopProcess, OutputThatCannotBeWrittenIsSaid) {
    const std::string dataDir = root + "/full";
    fs::create_directories(dataDir);
    const std::vector<std::vector<std::string>> commands = {
        {"content", "--json"},
        {"report", "--data-dir", dataDir, "--out", root + "/report.html"},
        {"sim", "--data-dir", dataDir},
    };
    for (const std::vector<std::string>& args : commands) {
        const std::string inPath = root + "/stdin", errPath = root + "/stderr";
        std::ofstream(inPath) << "dump\n";
        Exit result = knit_test::RunProgram(KNITSHOP_EXE, args, inPath, root + "/stdout", errPath, [this] {
            ChildEnvironment();
            const int full = ::open("/dev/full", O_WRONLY);
            if (full >= 0) ::dup2(full, 1);
        });
        EXPECT_EQ(result.status, 1) << args[0] << ": " << result.err;
        EXPECT_NE(result.err.find("knitshop " + args[0] + ": writing the output failed"), std::string::npos)
            << args[0] << ": " << result.err;
    }
}

// A picture or a page goes where it is asked to go only in place of a file: a FIFO, a link to one
// (as /dev/stdout is), a device (as /dev/null is) or a directory at that name is refused and left
// as it was, never replaced by a file of the same name.
TEST_F(KnitshopProcess, AnOutputNeverReplacesWhatIsNotAFile) {
    const std::string save = root + "/save";
    fs::create_directories(save);
    const std::string fifo = root + "/fifo", link = root + "/link", device = root + "/null",
                      dir = root + "/dir";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, link);
    fs::create_directories(dir);
    // Only a privileged user can make a device; elsewhere that case is left out.
    const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    auto unchanged = [&](const std::string& target) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) return false;
        if (target == fifo) return S_ISFIFO(st.st_mode);
        if (target == link) return S_ISLNK(st.st_mode) && fs::read_symlink(link) == fifo;
        if (target == device) return S_ISCHR(st.st_mode);
        return S_ISDIR(st.st_mode);
    };
    std::vector<std::string> targets = {fifo, link, dir};
    if (haveDevice) targets.push_back(device);
    for (const std::string& target : targets) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"content", "--sheet", target},
              std::vector<std::string>{"report", "--data-dir", save, "--out", target}}) {
            ::alarm(60);  // a write that waits on the FIFO is a failure, not a stuck run
            Exit result = Run(args);
            ::alarm(0);
            EXPECT_EQ(result.status, 1) << args[0] << " " << target << ": " << result.err;
            EXPECT_NE(result.err.find("not a regular file"), std::string::npos)
                << args[0] << ": " << result.err;
            EXPECT_TRUE(unchanged(target)) << args[0] << " replaced " << target;
        }
    }
    for (const auto& entry : fs::directory_iterator(root))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

TEST_F(KnitshopProcess, DefaultDataDirectoryIsTheUsersOne) {
    Exit result = Run({"sim"}, "dump\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::is_directory(home + "/.local/share/knitshop"));
}

// A program reads each answer before it sends the next command.
TEST_F(KnitshopProcess, DrivenInteractivelyThroughPipes) {
    int toChild[2], fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const std::string dataDir = root + "/pipes";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        ExecChild({"sim", "--data-dir", dataDir});
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    ::signal(SIGPIPE, SIG_IGN);

    std::string buffered;
    // The next line of output, waiting at most 20 s; "" on timeout or end of output.
    auto readLine = [&]() -> std::string {
        for (;;) {
            size_t newline = buffered.find('\n');
            if (newline != std::string::npos) {
                std::string line = buffered.substr(0, newline);
                buffered.erase(0, newline + 1);
                return line;
            }
            pollfd fd{fromChild[0], POLLIN, 0};
            if (::poll(&fd, 1, 20000) <= 0) return "";
            char chunk[4096];
            ssize_t n = ::read(fromChild[0], chunk, sizeof chunk);
            if (n <= 0) return "";
            buffered.append(chunk, static_cast<size_t>(n));
        }
    };
    auto send = [&](const std::string& text) {
        ASSERT_EQ(::write(toChild[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    };
    // Skips lines that are not dumps (log lines, service events).
    auto readDump = [&]() -> json {
        for (;;) {
            std::string line = readLine();
            if (line.empty()) return json();
            json parsed = json::parse(line, nullptr, false);
            if (parsed.is_object() && parsed.contains("dump")) return parsed;
        }
    };

    send("frames 10\ndump\n");
    json first = readDump();
    ASSERT_TRUE(first.is_object()) << "no answer to the first dump";
    EXPECT_EQ(first["frame"], 10);
    // The runner is waiting for the next command: it has not quit on its own.
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0);
    send("wait 1\ndump\n");
    json second = readDump();
    ASSERT_TRUE(second.is_object()) << "no answer to the second dump";
    EXPECT_EQ(second["frame"], 70);
    send("quit\n");
    ::close(toChild[1]);
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ::close(fromChild[0]);
}

// While one game runs on a data directory, a second one on it is refused with a clear message and
// an error status, and leaves the files alone (a temporary file there may be the first one's write
// under way); the next game to hold the directory clears what is stale.
TEST_F(KnitshopProcess, ASecondGameOnTheSameSaveIsRefused) {
    const std::string dataDir = root + "/shared";
    int toChild[2], fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    pid_t holder = ::fork();
    if (holder == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        ExecChild({"sim", "--data-dir", dataDir});
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    ::signal(SIGPIPE, SIG_IGN);
    auto send = [&](const std::string& text) {
        ASSERT_EQ(::write(toChild[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    };
    // Waits until the holder has answered a dump: it holds the directory by then.
    send("dump\n");
    std::string seen;
    while (seen.find("\"dump\"") == std::string::npos) {
        pollfd fd{fromChild[0], POLLIN, 0};
        ASSERT_GT(::poll(&fd, 1, 20000), 0) << "the first game never answered";
        char chunk[4096];
        ssize_t n = ::read(fromChild[0], chunk, sizeof chunk);
        ASSERT_GT(n, 0);
        seen.append(chunk, static_cast<size_t>(n));
    }
    const std::string inFlight = dataDir + "/prefs.json.tmp-424242-Xy12Zw";
    std::ofstream(inFlight) << "{\"Coins\": ";

    Exit second = Run({"sim", "--data-dir", dataDir}, "dump\nquit\n");
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("in use by another Knit Shop"), std::string::npos) << second.err;
    EXPECT_EQ(second.out.find("\"dump\""), std::string::npos) << "the refused game did not play";
    EXPECT_TRUE(fs::exists(inFlight)) << "only the holder removes temporary files";

    send("quit\n");
    ::close(toChild[1]);
    int status = 0;
    ::waitpid(holder, &status, 0);
    ::close(fromChild[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    Exit next = Run({"sim", "--data-dir", dataDir}, "quit\n");
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_FALSE(fs::exists(inFlight)) << "the next holder clears what was left";
}

}  // namespace
