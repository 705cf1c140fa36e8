// `knitshop --data-dir D` opens the window on the save in D: while it runs, D is that game's (a sim on
// the same save is told the save is in use), and an unusable D is refused with a message.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace {

struct Result {
    int status = -1;
    std::string err;
};

// Runs knitshop with args to its end, standard input empty, standard error kept.
Result RunKnitshop(const std::vector<std::string>& args, const std::string& dir, const std::string& input) {
    const std::string inPath = dir + "/in.txt", errPath = dir + "/err.txt";
    std::ofstream(inPath) << input;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv = {const_cast<char*>(KNITSHOP_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    Result result;
    if (posix_spawn(&pid, KNITSHOP_PATH, &actions, nullptr, argv.data(), environ) != 0) return result;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::stringstream text;
    text << std::ifstream(errPath).rdbuf();
    result.err = text.str();
    return result;
}

TEST(DataDirWindowTest, TheWindowPlaysOnTheChosenSave) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool";
    const knit_test::TempDir temp{"knit-datadir", "/tmp"};
    const std::string root = temp.path();
    const std::string save = root + "/save";

    std::vector<std::string> args = {"--data-dir", save};
    std::vector<char*> argv = {const_cast<char*>(KNITSHOP_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, (root + "/window.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t window = 0;
    ASSERT_EQ(posix_spawn(&window, KNITSHOP_PATH, &quiet, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&quiet);

    // The window takes the save before it opens (its plain title says it keeps progress); a sim on
    // the same save is then refused.
    const bool opened =
        std::system("timeout 30 xdotool search --sync --name '^Knit Shop$' >/dev/null 2>&1") == 0;
    int status = 0;
    const bool running = waitpid(window, &status, WNOHANG) == 0;
    const Result second = RunKnitshop({"sim", "--data-dir", save}, root, "quit\n");
    kill(window, SIGTERM);
    ASSERT_TRUE(running) << "the window ended early";
    ASSERT_TRUE(opened) << "no window titled Knit Shop";
    waitpid(window, nullptr, 0);
    EXPECT_EQ(second.status, 1) << second.err;
    EXPECT_NE(second.err.find("in use"), std::string::npos) << second.err;

    // A save that cannot be had is refused in words, without a window.
    std::ofstream(root + "/file") << "not a directory";
    const Result refused = RunKnitshop({"--data-dir", root + "/file/save"}, root, "");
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
    const std::string dataHome = "XDG_DATA_HOME=" + root + "/data";
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0) env.push_back(*e);
    env.push_back(const_cast<char*>(dataHome.c_str()));
    env.push_back(nullptr);
    char* argv[] = {const_cast<char*>(KNITSHOP_PATH), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, (root + "/window.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t window = 0;
    ASSERT_EQ(posix_spawn(&window, KNITSHOP_PATH, &quiet, nullptr, argv, env.data()), 0);
    posix_spawn_file_actions_destroy(&quiet);
    const bool marked = std::system(
                            "timeout 30 xdotool search --sync --name '^Knit Shop \\(progress not kept\\)$' "
                            ">/dev/null 2>&1") == 0;
    kill(window, SIGTERM);
    waitpid(window, nullptr, 0);
    EXPECT_TRUE(marked) << "no window titled \"Knit Shop (progress not kept)\"";
}

}  // namespace
