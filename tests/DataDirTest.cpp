/*
 * Checks where the data directory is placed, how its absence is explained, how it is created and
 * what taking it into use does. The path tests feed XDG_DATA_HOME and HOME through a scope guard,
 * so one case's values do not reach the next. The fixture tests work on real files below a
 * temporary directory. The last one also loads the shared preference store, which it has to point
 * elsewhere before it ends.
 */
#include "engine/DataDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "engine/PreferenceStore.h"
#include "ports/AppData.h"
#include "support/TempDir.h"

namespace {

// Sets or unsets an environment variable for the scope, restoring the old value afterwards.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        // The old value is copied into a string first, because the pointer from getenv may not
        // survive the setenv or unsetenv below.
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
    // An empty optional means the variable was unset, which restoring must tell apart from a
    // variable set to an empty string.
    std::optional<std::string> previous;
};

TEST(DataDir, DefaultDataDirFollowsXdgRules) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // An absolute XDG_DATA_HOME wins; otherwise an absolute HOME gets .local/share appended; with
    // neither, the result is empty. So "./xdg" with "/home/knitter/" falls back to HOME, and the
    // trailing slash is not doubled.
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
        // Both guards end with the iteration, so each case starts from the process's own
        // environment.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(DefaultDataDir(), c.expected);
    }
    EXPECT_EQ(PrefsFilePath("/data/xdg/knitshop"), "/data/xdg/knitshop/prefs.json");
}

// When there is no data directory, the reason given is what is actually wrong.
TEST(DataDir, NoDataDirectorySaysWhy) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* says;
    };
    // The expected texts are searched for as substrings, so the last one may stop before the
    // quoted HOME value.
    const Case cases[] = {
        {nullptr, nullptr, "neither XDG_DATA_HOME nor HOME is set"},
        {nullptr, "relative/home", "HOME is the relative path \"relative/home\""},
        {"", "", "HOME is empty"},
        {"rel/xdg", nullptr, "XDG_DATA_HOME is the relative path \"rel/xdg\" and HOME is not set"},
        {"rel/xdg", "rel/home",
         "XDG_DATA_HOME is the relative path \"rel/xdg\" and HOME is the relative path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        std::string problem;
        EXPECT_EQ(DefaultDataDir(&problem), "");
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
    std::string problem;
    // An absolute HOME is enough for success whatever XDG_DATA_HOME holds here, and success must
    // leave the reason empty.
    ScopedEnv home("HOME", "/home/knitter");
    EXPECT_NE(DefaultDataDir(&problem), "");
    EXPECT_EQ(problem, "");
}

class DataDirFs : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so no test builds paths on an empty
    // root.
    void SetUp() override {
        root = temp.path();
        ASSERT_FALSE(root.empty());
    }
    knit_test::TempDir temp{"knit_datadir"};
    std::string root;
};

TEST_F(DataDirFs, CreatesMissingParents) {
    std::string dir = root + "/a/b/c";
    std::string error;
    ASSERT_TRUE(EnsureDirectory(dir, &error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    struct stat st;
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    // The mask picks the group and other bits: mode 0700 gives 0, while 0755 would give 0055 and
    // fail.
    EXPECT_EQ(st.st_mode & 0077, 0u) << "new data directories are private to the user";
    EXPECT_TRUE(EnsureDirectory(dir, &error)) << "an existing directory is fine";
    EXPECT_TRUE(EnsureDirectory(dir + "/", nullptr));
}

TEST_F(DataDirFs, FileInTheWayIsAnError) {
    std::ofstream(root + "/blocker") << "x";
    std::string error;
    EXPECT_FALSE(EnsureDirectory(root + "/blocker", &error));
    EXPECT_NE(error.find(root + "/blocker"), std::string::npos) << error;
    // Cleared so that the next search cannot succeed on the message of the first failure.
    error.clear();
    EXPECT_FALSE(EnsureDirectory(root + "/blocker/sub", &error));
    EXPECT_NE(error.find("blocker"), std::string::npos) << error;
    EXPECT_FALSE(EnsureDirectory("", &error));
}

}  // namespace

namespace {

// Taking a data directory clears what killed writes of every replaced file left there, and only that.
TEST_F(DataDirFs, TakingTheDirectoryRemovesStaleTempsOfEveryReplacedFile) {
    namespace fs = std::filesystem;
    const std::string dir = root + "/data";
    fs::create_directories(dir);
    std::ofstream(root + "/victim") << "precious";
    for (const char* name : {"prefs.json.tmp-12345", "notifications.json.tmp-7-Ab3dEf"})
        std::ofstream(dir + "/" + name) << "{\"half\": ";
    // The link's name matches a stale temp, so the link has to go, but the file it points to must
    // keep its content.
    fs::create_symlink(root + "/victim", dir + "/notifications.json.tmp-99");
    fs::create_directory(dir + "/prefs.json.tmp-dir");
    std::ofstream(dir + "/other.json.tmp-1") << "not ours";
    std::ofstream(dir + "/prefs.json") << "{\"Coins\": 4}";

    std::string error;
    ASSERT_TRUE(UseDataDir(dir, &error)) << error;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before comparing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"other.json.tmp-1", "prefs.json", "prefs.json.tmp-dir"}));
    // Reading 4 back shows that taking the directory also loaded its prefs.json into the shared
    // store.
    EXPECT_EQ(Prefs().GetInt("Coins"), 4);
    std::ifstream victim(root + "/victim");
    std::string text;
    std::getline(victim, text);
    EXPECT_EQ(text, "precious");

    // Prefs() is shared state, so it is moved off this test's directory before the test ends.
    UseDataDir("", nullptr);
    Prefs().Open("");
}

}  // namespace
