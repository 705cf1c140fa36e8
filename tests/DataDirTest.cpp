#include "platform/DataDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

// Sets or unsets an environment variable for the scope, restoring the old value afterwards.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (previous)
            ::setenv(name.c_str(), previous->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

  private:
    std::string name;
    std::optional<std::string> previous;
};

TEST(DataDir, DefaultDataDirFollowsXdgRules) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/xdg", "/home/knitter", "/data/xdg/knitshop"},
        {"/data/xdg/", "/home/knitter", "/data/xdg/knitshop"},
        {nullptr, "/home/knitter", "/home/knitter/.local/share/knitshop"},
        {"", "/home/knitter", "/home/knitter/.local/share/knitshop"},
        {"relative/xdg", "/home/knitter", "/home/knitter/.local/share/knitshop"},
        {"./xdg", "/home/knitter/", "/home/knitter/.local/share/knitshop"},
        {"/data/xdg", nullptr, "/data/xdg/knitshop"},
        {nullptr, nullptr, ""},
        {"relative/xdg", "relative/home", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") +
                     " HOME=" + (c.home ? c.home : "(unset)"));
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(DefaultDataDir(), c.expected);
    }
    EXPECT_EQ(PrefsFilePath("/data/xdg/knitshop"), "/data/xdg/knitshop/prefs.json");
}

class DataDirFs : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "knit_datadir_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string root;
};

TEST_F(DataDirFs, CreatesMissingParents) {
    std::string dir = root + "/a/b/c";
    std::string error;
    ASSERT_TRUE(EnsureDirectory(dir, &error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    struct stat st;
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u) << "new data directories are private to the user";
    EXPECT_TRUE(EnsureDirectory(dir, &error)) << "an existing directory is fine";
    EXPECT_TRUE(EnsureDirectory(dir + "/", nullptr));
}

TEST_F(DataDirFs, FileInTheWayIsAnError) {
    std::ofstream(root + "/blocker") << "x";
    std::string error;
    EXPECT_FALSE(EnsureDirectory(root + "/blocker", &error));
    EXPECT_NE(error.find(root + "/blocker"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(EnsureDirectory(root + "/blocker/sub", &error));
    EXPECT_NE(error.find("blocker"), std::string::npos) << error;
    EXPECT_FALSE(EnsureDirectory("", &error));
}

}  // namespace
