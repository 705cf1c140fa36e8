// The player is told while what the game saves is not kept: the device refusing it (the page's
// storage) or the preference store's saves failing (a window's disk filling mid-game, its data
// folder taken away). The notice and the title mark go up once when saves stop being kept and go
// once a save lands again; the game plays on from memory meanwhile.
#include "app/SaveNotice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HudFixture.h"
#include "app/Backend.h"
#include "engine/PreferenceStore.h"
#include "support/TempDir.h"

namespace {

using namespace hud_test;
namespace fs = std::filesystem;

// A window that records what its title was set to; whether the device keeps saves is the test's.
class RecordingBackend final : public Backend {
  public:
    bool Open(int, int, const std::string&) override { return true; }
    void Run(const GameLoop&) override {}
    bool KeepsSaves() override { return keeps; }
    void SetTitle(const std::string& title) override { titles.push_back(title); }
    void Show(Scene&) override {}
    void Capture(Scene&) override {}
    bool WriteCapture(const std::string&) override { return false; }

    bool keeps = true;
    std::vector<std::string> titles;
};

class SaveNoticeTest : public HudFixture {
  protected:
    bool NoticeUp() const { return Active("noticeStrip"); }
    std::string NoticeText() const {
        SceneObject* line = scene->Find("noticeText");
        return line ? line->GetComponent<Text>()->text : "";
    }

    RecordingBackend window;
    SaveNotice notice;
};

// Saves that start failing mid-game, by the ways a data folder stops taking them: the notice goes
// up after the first failed save, stays one notice while saves go on failing, and goes when a
// save lands; that save holds what was played meanwhile.
TEST_F(SaveNoticeTest, SavesFailingMidGameAreSaidUntilOneLands) {
    struct Way {
        const char* name;
        void (*fail)(const fs::path& folder);
        void (*mend)(const fs::path& folder);
    } ways[] = {
        {"the folder taken away and a file in its place",
         [](const fs::path& folder) {
             fs::remove_all(folder);
             std::ofstream(folder) << "not a folder";
         },
         [](const fs::path& folder) {
             fs::remove(folder);
             fs::create_directory(folder);
         }},
        {"the save's file cannot be replaced (a folder in its place)",
         [](const fs::path& folder) {
             fs::remove(folder / "prefs.json");
             fs::create_directories(folder / "prefs.json" / "in the way");
         },
         [](const fs::path& folder) { fs::remove_all(folder / "prefs.json"); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const knit_test::TempDir temp{"knit_notice"};
        const fs::path folder = fs::path(temp.path()) / "save";
        fs::create_directory(folder);
        Prefs().Open(folder / "prefs.json");
        RecordingBackend backend;
        SaveNotice saying;
        Prefs().SetInt("Coins", 10);
        ASSERT_TRUE(Prefs().Save());
        saying.Update(backend, *scene);
        EXPECT_FALSE(saying.saying());
        EXPECT_TRUE(backend.titles.empty());

        way.fail(folder);
        Prefs().SetInt("Coins", 20);
        {
            LogCapture quiet;
            EXPECT_FALSE(Prefs().Save());
        }
        saying.Update(backend, *scene);
        EXPECT_TRUE(NoticeUp());
        EXPECT_EQ(NoticeText(), "Not saved");
        EXPECT_EQ(backend.titles, std::vector<std::string>{"Knit Shop (progress not kept)"});
        // Failing on: the one notice, said once.
        for (int coins = 21; coins < 25; ++coins) {
            Prefs().SetInt("Coins", coins);
            LogCapture quiet;
            EXPECT_FALSE(Prefs().Save());
            saying.Update(backend, *scene);
        }
        EXPECT_EQ(backend.titles.size(), 1u);
        EXPECT_EQ(Prefs().GetInt("Coins"), 24) << "played on from memory";

        way.mend(folder);
        ASSERT_TRUE(Prefs().Save());
        saying.Update(backend, *scene);
        EXPECT_FALSE(NoticeUp());
        EXPECT_EQ(backend.titles, (std::vector<std::string>{"Knit Shop (progress not kept)", "Knit Shop"}));
        PreferenceStore reread;
        reread.Open(folder / "prefs.json");
        EXPECT_EQ(reread.GetInt("Coins"), 24);
        HideNotice(*scene);
    }
    prefs.Reload();
}

// The device refusing the saves (the page's storage full) and the store's own saves failing are
// one notice: it stays while either lasts.
TEST_F(SaveNoticeTest, TheDeviceRefusingAndFailingSavesAreOneNotice) {
    const knit_test::TempDir temp{"knit_notice"};
    const fs::path folder = fs::path(temp.path()) / "save";
    fs::create_directory(folder);
    Prefs().Open(folder / "prefs.json");
    struct Step {
        bool deviceKeeps, storeFails, up;
    } steps[] = {{true, false, false}, {false, false, true}, {false, true, true},
                 {true, true, true},   {true, false, false}, {true, true, true}};
    for (const Step& step : steps) {
        window.keeps = step.deviceKeeps;
        if (step.storeFails) {
            fs::remove_all(folder);
            std::ofstream(folder) << "not a folder";
        } else if (fs::is_regular_file(folder)) {
            fs::remove(folder);
            fs::create_directory(folder);
        }
        Prefs().SetInt("Coins", Prefs().GetInt("Coins") + 1);
        {
            LogCapture quiet;
            EXPECT_EQ(Prefs().Save(), !step.storeFails);
        }
        notice.Update(window, *scene);
        EXPECT_EQ(notice.saying(), step.up) << step.deviceKeeps << step.storeFails;
        EXPECT_EQ(NoticeUp(), step.up) << step.deviceKeeps << step.storeFails;
    }
    EXPECT_EQ(window.titles, (std::vector<std::string>{"Knit Shop (progress not kept)", "Knit Shop",
                                                       "Knit Shop (progress not kept)"}));
    fs::remove(folder);
    prefs.Reload();
}

}  // namespace
