// The desktop window end to end: RunWindow opens the game's window, plays and writes a screenshot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/WindowOptions.h"
#include "app/desktop/GlfwContext.h"

#include "support/TempDir.h"
#include "window/StbImageRead.h"

namespace {

// Both tests call RunWindow with a script and output paths, then judge the run by its return
// status and the files it leaves. The stream here is a temporary that closes at the end of its
// statement, so the script is on disk before RunWindow reads it.
std::string WriteScript(const std::string& dir, const std::string& text) {
    const std::string path = dir + "/script.sim";
    std::ofstream(path) << text;
    return path;
}

// The window starts X's input method without the locale's compose table (the game takes no typed
// text), and leaves the environment as it was: a compose file the user names is kept, and none is
// left named for what the game starts later.
TEST(WindowTest, OpeningTheWindowLeavesTheComposeFileAsItWas) {
    for (const char* named : {static_cast<const char*>(nullptr), "/nonexistent/knit-compose"}) {
        if (named)
            ::setenv("XCOMPOSEFILE", named, 1);
        else
            ::unsetenv("XCOMPOSEFILE");
        {
            GlfwContext context;
            if (!context.Open(64, 64, "compose", false)) GTEST_SKIP() << "no window could be opened";
        }
        const char* after = std::getenv("XCOMPOSEFILE");
        if (named) {
            ASSERT_NE(after, nullptr);
            EXPECT_STREQ(after, named);
        } else {
            EXPECT_EQ(after, nullptr) << after;
        }
    }
    ::unsetenv("XCOMPOSEFILE");
}

TEST(WindowTest, AScreenshotRunPlaysItsScriptAndWritesTheLastFrame) {
    const knit_test::TempDir temp{"knit-window", "/tmp"};
    const std::string dir = temp.path();
    WindowOptions options;
    options.dataDir = dir + "/data";
    options.screenshotPath = dir + "/shot.png";
    options.scriptPath = WriteScript(dir, "wait 0.5\nquit\n");
    const int status = RunWindow(options);
    // Status 1 also stands for an unwritable picture in the next test, so the skip needs the
    // picture to be absent too; status 1 with a picture still fails below.
    if (status == 1 && !std::ifstream(options.screenshotPath)) GTEST_SKIP() << "no window could be opened";
    ASSERT_EQ(status, 0);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(options.screenshotPath.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    // Only the size is checked, and w and h outlive the pixels.
    stbi_image_free(pixels);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    EXPECT_TRUE(std::ifstream(options.dataDir + "/prefs.json"))
        << "the run saves what the game saves on quit";
}

TEST(WindowTest, ABadScriptOrAnUnwritablePictureFailsTheRunAndWritesNothing) {
    const knit_test::TempDir temp{"knit-window", "/tmp"};
    const std::string dir = temp.path();
    WindowOptions options;
    options.dataDir = dir + "/data";
    options.screenshotPath = dir + "/shot.png";
    // The first line is valid, so one bad line after it must be enough for status 2 and no
    // picture.
    options.scriptPath = WriteScript(dir, "wait 0.1\nfly away\n");
    EXPECT_EQ(RunWindow(options), 2);
    EXPECT_FALSE(std::ifstream(options.screenshotPath));

    // Opening the same path truncates it, so nothing of the bad script remains and status 1 comes
    // from the picture path.
    options.scriptPath = WriteScript(dir, "wait 0.1\n");
    options.screenshotPath = "/nonexistent-dir/shot.png";
    EXPECT_EQ(RunWindow(options), 1);
}

}  // namespace
