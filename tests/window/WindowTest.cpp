// The desktop window end to end: RunWindow opens the game's window, plays and writes a screenshot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/AppData.h"
#include "platform/WindowOptions.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

std::string TempDir() {
    char pattern[] = "/tmp/knit-window-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

TEST(WindowTest, AScreenshotRunWritesTheWindowAsAPng) {
    const std::string dir = TempDir();
    WindowOptions options;
    options.dataDir = dir + "/data";
    ASSERT_TRUE(UseDataDir(options.dataDir, nullptr));
    options.screenshotPath = dir + "/shot.png";
    const int status = RunWindow(options);
    if (status != 0 && !std::ifstream(options.screenshotPath)) GTEST_SKIP() << "no window could be opened";
    ASSERT_EQ(status, 0);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(options.screenshotPath.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    stbi_image_free(pixels);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
}

TEST(WindowTest, AScreenshotThatCannotBeWrittenFailsTheRun) {
    WindowOptions options;
    options.dataDir = TempDir() + "/data";
    ASSERT_TRUE(UseDataDir(options.dataDir, nullptr));
    options.screenshotPath = "/nonexistent-dir/shot.png";
    EXPECT_EQ(RunWindow(options), 1);
}

}  // namespace
