#pragma once
// Points the game's preference store at a fresh file in a temporary directory for one test, and
// removes the directory afterwards. The user's real data directory is never touched.
#include <gtest/gtest.h>

#include <string>

#include "engine/PreferenceStore.h"
#include "support/TempDir.h"

class TempPrefs {
  public:
    TempPrefs() { Prefs().Open(File()); }
    ~TempPrefs() {
        // Leave the store empty and clean, so that the next test's Open drops nothing.
        Prefs().DeleteAll();
        Prefs().Save();
    }
    TempPrefs(const TempPrefs&) = delete;
    TempPrefs& operator=(const TempPrefs&) = delete;

    std::string File() const { return temp / "prefs.json"; }
    /// Drops what is in memory and reads the file again, as a new run of the game would.
    void Reload() const { Prefs().Open(File()); }

  private:
    knit_test::TempDir temp{"knit_game_prefs"};
};
