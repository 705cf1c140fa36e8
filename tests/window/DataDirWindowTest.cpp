// `knitshop --data-dir D` opens the window on the save in D: while it runs, D is that game's (a sim on
// the same save is told the save is in use), and an unusable D is refused with a message.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

// Runs knitshop with args to its end, input as its standard input, its output and errors kept in dir.
knit_test::Exit RunKnitshop(const std::vector<std::string>& args, const std::string& dir,
                            const std::string& input) {
    const std::string inPath = dir + "/in.txt";
    std::ofstream(inPath) << input;
    return knit_test::RunProgram(KNITSHOP_PATH, args, inPath, dir + "/out.txt", dir + "/err.txt", [] {});
}

TEST(DataDirWindowTest, TheWindowPlaysOnTheChosenSave) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool";
    const knit_test::TempDir temp{"knit-datadir", "/tmp"};
    const std::string root = temp.path();
    const std::string save = root + "/save";

    const pid_t window = knit_test::StartProgram(KNITSHOP_PATH, {"--data-dir", save}, root + "/window.txt");
    ASSERT_NE(window, 0);

    // The window takes the save before it opens (its plain title says it keeps progress); a sim on
    // the same save is then refused.
    const bool opened =
        std::system("timeout 30 xdotool search --sync --name '^Knit Shop$' >/dev/null 2>&1") == 0;
    int status = 0;
    const bool running = waitpid(window, &status, WNOHANG) == 0;
    const knit_test::Exit second = RunKnitshop({"sim", "--data-dir", save}, root, "quit\n");
    kill(window, SIGTERM);
    ASSERT_TRUE(running) << "the window ended early";
    ASSERT_TRUE(opened) << "no window titled Knit Shop";
    waitpid(window, nullptr, 0);
    EXPECT_EQ(second.status, 1) << second.err;
    EXPECT_NE(second.err.find("in use"), std::string::npos) << second.err;

    // A save that cannot be had is refused in words, without a window.
    std::ofstream(root + "/file") << "not a directory";
    const knit_test::Exit refused = RunKnitshop({"--data-dir", root + "/file/save"}, root, "");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("cannot play on the data directory"), std::string::npos) << refused.err;
}

// Without a usable save of the user's own (the data directory cannot be made: here a file stands
// where it belongs) the window still plays, and says on it and in its title that nothing is kept,
// as a window on a save that another one holds does: the player is not left to find out later.
TEST(DataDirWindowTest, AWindowWithoutAUsableSaveSaysNothingIsKept) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool";
    const knit_test::TempDir temp{"knit-nosave", "/tmp"};
    const std::string root = temp.path();
    std::ofstream(root + "/data") << "a file where the data folder belongs";
    const pid_t window =
        knit_test::StartProgram(KNITSHOP_PATH, {}, root + "/window.txt", {"XDG_DATA_HOME=" + root + "/data"});
    ASSERT_NE(window, 0);
    const bool marked = std::system(
                            "timeout 30 xdotool search --sync --name '^Knit Shop \\(progress not kept\\)$' "
                            ">/dev/null 2>&1") == 0;
    kill(window, SIGTERM);
    waitpid(window, nullptr, 0);
    EXPECT_TRUE(marked) << "no window titled \"Knit Shop (progress not kept)\"";
}

}  // namespace
