#pragma once
// Points the game's preference store at a fresh file in a temporary directory for one test, and
// removes the directory afterwards. The user's real data directory is never touched.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/PreferenceStore.h"

class TempPrefs {
  public:
    TempPrefs() {
        std::string pattern = ::testing::TempDir() + "knit_game_prefs_XXXXXX";
        if (::mkdtemp(pattern.data())) dir = pattern;
        EXPECT_FALSE(dir.empty()) << "no temporary directory";
        Prefs().Open(File());
    }
    ~TempPrefs() {
        // Leave the store empty and clean, so that the next test's Open drops nothing.
        Prefs().DeleteAll();
        Prefs().Save();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    TempPrefs(const TempPrefs&) = delete;
    TempPrefs& operator=(const TempPrefs&) = delete;

    std::string File() const { return dir + "/prefs.json"; }
    /// Drops what is in memory and reads the file again, as a new run of the game would.
    void Reload() const { Prefs().Open(File()); }

  private:
    std::string dir;
};
