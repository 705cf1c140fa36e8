// The settings panel in the game scene: the first start, each toggle with its stored value and its
// button sound, the settings applied again after a restart, what muting mutes, vibration gating the
// haptic pulses, and the panel's close button.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include <memory>
#include <string>
#include <vector>

#include "KnitFixture.h"
#include "app/SimRunner.h"
#include "engine/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "ports/AudioPort.h"
#include "ports/AudioSource.h"
#include "ports/LocalAudio.h"
#include "scene/GameScene.h"
#include "support/TempDir.h"
#include "ui/SettingsManager.h"

namespace {

using knit_test::KnitFixture;

// Drives the settings panel against a LocalAudio that records what was played and whether it was
// heard. SetUp installs the audio output, builds the game and looks up the manager; ExpectApplied
// then compares the flags with the output, the haptic gate and the icons, and Restart repeats the
// whole start on the same store.
class SettingsTest : public KnitFixture {
  protected:
    // The audio output goes in before the base class builds the scene, so whatever starts there,
    // the music loop included, lands in the port the tests inspect. Locate comes last because it
    // searches the finished scene.
    void SetUp() override {
        InstallAudio();
        KnitFixture::SetUp();
        Locate();
    }
    // Reverse order of SetUp: the game is taken down while its audio output is still in place.
    void TearDown() override {
        KnitFixture::TearDown();
        SetAudio(nullptr);
    }

    // Ownership moves into SetAudio, so the raw pointer has to be taken before the move. Calling
    // this again points the fixture at a new port with an empty record.
    void InstallAudio() {
        auto port = std::make_unique<LocalAudio>();
        audio = port.get();
        SetAudio(std::move(port));
    }
    // A failed ASSERT here leaves only this helper. During SetUp that still keeps the test body
    // from running, but after Restart the test goes on, so read the first reported failure first.
    void Locate() {
        settings = scene->FindObjectOfType<SettingsManager>(true);
        ASSERT_NE(settings, nullptr);
        ASSERT_NE(settings->loopSource, nullptr);
        loopId = settings->loopSource->sourceId();
    }

    /// Quits (saving what the game saves) and starts the game again on the same store file: a new
    /// process reads the file, gets a new audio output, builds a new scene and runs its first frame.
    void Restart() {
        // The save must precede the reload, or changes still in memory would be lost. The old
        // scene is destroyed in between, so none of its objects live on beside the reloaded
        // values.
        Prefs().SaveIfDirty();
        scene.reset();
        prefs.Reload();
        InstallAudio();
        Time::Reset();
        scene = std::make_unique<Scene>();
        BuildGameScene(*scene);
        // The old pointers led into the destroyed scene, so each is fetched again; Locate does the
        // same for the settings manager and its loop id.
        game = GameManager::Instance();
        board = game->currentPattern;
        engine = scene->FindObjectOfType<NodeMatrix>(true);
        // Exactly one frame: a setting that was applied later than that would fail the checks that
        // follow a restart.
        Step(1);
        Locate();
    }

    void OpenPanel() { Find("settingsPanel")->SetActive(true); }
    // Expects the click to be accepted. A button inside a hidden panel refuses it and returns
    // false, so the toggles need OpenPanel first.
    void Click(const char* name) {
        Button* button = Find(name)->GetComponent<Button>();
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->Click()) << name;
    }
    /// What the file holds, as a fresh run would read it.
    int Stored(const char* key) const {
        // A second store opened on the same file sees only what has been written out, so a toggle
        // that changed just the memory copy fails here. A missing key gives -1, distinct from the
        // stored 0 and 1.
        PreferenceStore file;
        file.Open(prefs.File());
        return file.HasKey(key) ? file.GetInt(key) : -1;
    }
    // Sound index 1 is the button click. Muted clicks are recorded too, with audible false, so the
    // flag picks which of the two groups is counted.
    int ButtonSounds(bool heard) const {
        int n = 0;
        for (const auto& p : audio->played())
            if (p.soundIndex == 1 && p.audible == heard) ++n;
        return n;
    }

    // Checks one combination from flag to icon. With sound off and music on, the listener volume
    // is 0, the loop's own volume stays 1, and the loop is still inaudible because both must be
    // on.
    void ExpectApplied(bool sound, bool music, bool vibration) {
        EXPECT_EQ(settings->isSoundOn, sound);
        EXPECT_EQ(settings->isMusicOn, music);
        EXPECT_EQ(settings->isVibrationOn, vibration);
        EXPECT_FLOAT_EQ(audio->ListenerVolume(), sound ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(audio->SourceVolume(loopId), music ? 1.0f : 0.0f);
        EXPECT_TRUE(audio->IsLooping(loopId)) << "the loop runs, silenced or not";
        EXPECT_EQ(audio->IsAudible(loopId), sound && music);
        EXPECT_EQ(game->canVibrate, vibration);
        // Sound and music share one pair of sprites; vibration has its own pair.
        EXPECT_EQ(settings->soundIcon->sprite, sound ? settings->soundOnSprite : settings->soundOffSprite);
        EXPECT_EQ(settings->musicIcon->sprite, music ? settings->soundOnSprite : settings->soundOffSprite);
        EXPECT_EQ(settings->vibrateIcon->sprite,
                  vibration ? settings->vibrateOnSprite : settings->vibrateOffSprite);
    }

    // Borrowed from the port handed to SetAudio; valid until the next SetAudio call replaces that
    // port.
    LocalAudio* audio = nullptr;
    SettingsManager* settings = nullptr;
    int loopId = 0;
};

TEST_F(SettingsTest, AFirstStartHasEverythingOnAndStoresNothing) {
    ExpectApplied(true, true, true);
    // If the on and off sprites were the same object, the icon checks in ExpectApplied would pass
    // in either state.
    EXPECT_NE(settings->soundOnSprite, settings->soundOffSprite);
    EXPECT_NE(settings->vibrateOnSprite, settings->vibrateOffSprite);
    EXPECT_FALSE(Find("settingsPanel")->activeInHierarchy()) << "the panel waits to be opened";
    for (const char* key : {"soundOptions", "musicOptions", "vibrationOptions"})
        EXPECT_EQ(Stored(key), -1) << key;
}

TEST_F(SettingsTest, EachToggleFlipsItsSettingStoresItAndPlaysTheButtonSound) {
    const struct {
        const char* button;
        const char* key;
        // A pointer to member lets one loop read a different flag of the same manager for each
        // row.
        bool SettingsManager::*flag;
    } toggles[] = {{"soundToggle", "soundOptions", &SettingsManager::isSoundOn},
                   {"musicToggle", "musicOptions", &SettingsManager::isMusicOn},
                   {"vibrationToggle", "vibrationOptions", &SettingsManager::isVibrationOn}};
    OpenPanel();
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.button);
        // Emptied for each toggle, so the sound counts below cover its two clicks and nothing from
        // the previous row.
        audio->ClearPlayed();
        Click(t.button);
        EXPECT_FALSE(settings->*t.flag);
        // The stored value is the reverse of the flag: 1 means switched off. Two clicks therefore
        // store 1 and then 0, while the flag goes from false back to true.
        EXPECT_EQ(Stored(t.key), 1) << "saved at once";
        Click(t.button);
        EXPECT_TRUE(settings->*t.flag);
        EXPECT_EQ(Stored(t.key), 0);
        // The click sound comes first: turning sound back on clicks while still muted.
        const bool soundToggle = std::string(t.button) == "soundToggle";
        // For soundToggle, click one is heard and then mutes, and click two plays muted and then
        // unmutes: 1 heard, 1 silent. The other toggles leave the listener alone, so both clicks
        // are heard: 2 and 0.
        EXPECT_EQ(ButtonSounds(true), soundToggle ? 1 : 2);
        EXPECT_EQ(ButtonSounds(false), soundToggle ? 1 : 0);
    }
    ExpectApplied(true, true, true);
}

TEST_F(SettingsTest, SettingsTurnedOffAreAppliedFromTheFirstFrameOfTheNextRun) {
    OpenPanel();
    Click("soundToggle");
    Click("musicToggle");
    Click("vibrationToggle");
    ExpectApplied(false, false, false);

    Restart();
    // Shows that a single frame has run, so the settings below cannot have been applied by a later
    // one.
    EXPECT_EQ(Time::frameCount, 1);
    ExpectApplied(false, false, false);
    // Loading must not rewrite the stored choice, or it would be gone by the following run.
    EXPECT_EQ(Prefs().GetInt("soundOptions"), 1);

    // Sound back on; music stays off across the next restart.
    OpenPanel();
    // This click stores 0 for sound, while music and vibration keep their 1 from before, which
    // gives the mixed result true, false, false.
    Click("soundToggle");
    Restart();
    ExpectApplied(true, false, false);
}

// Three values other than 1, namely 2, text and -1, must each leave their option on.
TEST_F(SettingsTest, OnlyAStoredOneMeansOff) {
    Prefs().SetInt("soundOptions", 2);
    Prefs().SetString("musicOptions", "off");  // a string that is no number: absent
    Prefs().SetInt("vibrationOptions", -1);
    Prefs().Save();
    Restart();
    ExpectApplied(true, true, true);
}

TEST_F(SettingsTest, MusicOffSilencesOnlyTheLoopSoundOffSilencesEverything) {
    KnitOwnItem({{1, 1, 1, 1, 1, 1, 1, 1}});
    OpenPanel();
    Click("musicToggle");
    Find("settingsPanel")->SetActive(false);
    // Clears the toggle's own click, which was audible and would otherwise satisfy the check for
    // heard effects without a single stitch.
    audio->ClearPlayed();
    Press("Ball0");
    Run(0.5f);
    EXPECT_FALSE(audio->IsAudible(loopId));
    EXPECT_FALSE(audio->HeardEffects().empty()) << "effects play with the music off";

    Release("Ball0");
    OpenPanel();
    Click("soundToggle");
    Find("settingsPanel")->SetActive(false);
    audio->ClearPlayed();
    Press("Ball0");
    Run(0.5f);
    Release("Ball0");
    // played() keeps silent sounds while HeardEffects() leaves them out. Checking both tells a
    // muted game from one that stopped playing effects.
    EXPECT_FALSE(audio->played().empty()) << "the game still plays its effects";
    EXPECT_TRUE(audio->HeardEffects().empty()) << "but nothing is heard";
    EXPECT_FALSE(audio->IsAudible(loopId));
}

TEST_F(SettingsTest, VibrationOffStopsTheKnittingPulses) {
    KnitOwnItem({{1, 1, 1, 1, 1, 1, 1, 1}});
    Press("Ball0");
    Run(0.5f);
    Release("Ball0");
    const int withVibration = haptics->pulses;
    // The comparison at the end proves something only if the first half second of knitting did
    // pulse.
    EXPECT_GT(withVibration, 0);

    OpenPanel();
    Click("vibrationToggle");
    Find("settingsPanel")->SetActive(false);
    Press("Ball0");
    Run(0.5f);
    Release("Ball0");
    // The same press for the same time adds nothing, so the total stays at the count taken with
    // vibration on.
    EXPECT_EQ(haptics->pulses, withVibration);
}

TEST_F(SettingsTest, TheHudButtonOpensThePanelAndPausesTheCloseButtonHidesItAndGoesOn) {
    // Hidden toggles do nothing, as on a screen.
    EXPECT_FALSE(Find("soundToggle")->GetComponent<Button>()->Click());
    EXPECT_TRUE(settings->isSoundOn);

    Click("settingsButton");
    EXPECT_TRUE(Find("settingsPanel")->activeInHierarchy());
    EXPECT_TRUE(game->isPaused);
    Click("soundToggle");
    EXPECT_FALSE(settings->isSoundOn);

    Click("settingsCloseButton");
    EXPECT_FALSE(Find("settingsPanel")->activeInHierarchy());
    EXPECT_FALSE(game->isPaused);
}

// Colour assist is the one option that is off at first and stored as 1 for on.
TEST_F(SettingsTest, ColourAssistStartsOffIsStoredAsOneForOnAndComesBackAfterARestart) {
    EXPECT_FALSE(settings->isColorAssistOn);
    EXPECT_FALSE(game->colorAssist);
    // Nothing is stored before the first click, so the off state comes from the default and not
    // from the file.
    EXPECT_EQ(Stored("ColorAssist"), -1);
    EXPECT_EQ(settings->colorAssistIcon->sprite, settings->colorAssistOffSprite);
    EXPECT_NE(settings->colorAssistOnSprite, settings->colorAssistOffSprite);

    OpenPanel();
    audio->ClearPlayed();
    Click("colorAssistToggle");
    EXPECT_TRUE(settings->isColorAssistOn);
    EXPECT_TRUE(game->colorAssist);
    EXPECT_EQ(Stored("ColorAssist"), 1) << "saved at once";
    EXPECT_EQ(ButtonSounds(true), 1);
    EXPECT_EQ(settings->colorAssistIcon->sprite, settings->colorAssistOnSprite);
    ExpectApplied(true, true, true);  // the other options are left alone

    Restart();
    EXPECT_TRUE(settings->isColorAssistOn);
    EXPECT_TRUE(game->colorAssist);
    EXPECT_EQ(settings->colorAssistIcon->sprite, settings->colorAssistOnSprite);

    OpenPanel();
    Click("colorAssistToggle");
    // Switching off writes 0 and keeps the key, and the restart must read that 0 as off.
    EXPECT_EQ(Stored("ColorAssist"), 0);
    Restart();
    EXPECT_FALSE(settings->isColorAssistOn);
    EXPECT_FALSE(game->colorAssist);

    // Anything but a stored 1 is off.
    Prefs().SetInt("ColorAssist", 2);
    Prefs().Save();
    Restart();
    EXPECT_FALSE(game->colorAssist);
}

// Through the runner, as a player would: toggles in one run, their effect in the next ------------------

class SettingsRunTest : public ::testing::Test {
  protected:
    // The directory belongs to one test and is shared by its Play calls, which is how preferences
    // pass from one run to the next.
    void SetUp() override {
        dir = temp.path();
        ASSERT_FALSE(dir.empty());
    }

    // One finished run, held as its parsed output lines; the helpers pick events out by key.
    struct Run {
        std::vector<nlohmann::json> lines;
        std::vector<int> Sounds() const {
            std::vector<int> out;
            for (const auto& l : lines)
                if (l.contains("sound")) out.push_back(l["sound"].get<int>());
            return out;
        }
        int Haptics() const {
            int n = 0;
            for (const auto& l : lines) n += l.contains("haptic") ? 1 : 0;
            return n;
        }
        // Searches from the end, so a script with several dumps yields its latest. Without a dump
        // the result is a JSON null, which is why callers check is_object() first.
        nlohmann::json LastDump() const {
            for (auto it = lines.rbegin(); it != lines.rend(); ++it)
                if (it->contains("dump")) return (*it)["dump"];
            return nullptr;
        }
    };

    // Runs the simulator from start to exit on a script and parses its output line by line.
    // Parsing does not throw: a line that is not JSON becomes a discarded value, which contains no
    // key and is passed over by the helpers.
    Run Play(const std::string& script) {
        SimOptions options;
        options.dataDir = dir;
        std::istringstream in(script);
        std::ostringstream out, err;
        EXPECT_EQ(RunSim(options, in, out, err), 0) << err.str();
        Run run;
        std::istringstream text(out.str());
        std::string line;
        while (std::getline(text, line)) run.lines.push_back(nlohmann::json::parse(line, nullptr, false));
        return run;
    }

    // Knits a moment of the first item of the first level.
    static constexpr const char* kKnit =
        "until startButton active 30\nclick startButton\nwait 3\npress Ball0\nwait 1\nrelease Ball0\n";

    knit_test::TempDir temp{"knit_settings"};
    std::string dir;
};

TEST_F(SettingsRunTest, WhatIsSwitchedOffStaysOffInTheNextRun) {
    const Run first = Play(
        "click settingsButton\nclick soundToggle\nclick musicToggle\nclick vibrationToggle\n"
        "click settingsCloseButton\nquit\n");
    // Only the first click is heard: from then on the sound is off.
    EXPECT_EQ(first.Sounds(), std::vector<int>{1});

    // The first dump shows the state before knitting, but LastDump returns the second, where
    // currentNode has to be above 0.
    const Run second = Play(std::string("dump\n") + kKnit + "dump\n");
    const nlohmann::json dump = second.LastDump();
    ASSERT_TRUE(dump.is_object());
    EXPECT_EQ(dump["prefs"]["soundOptions"], 1);
    EXPECT_EQ(dump["prefs"]["musicOptions"], 1);
    EXPECT_EQ(dump["prefs"]["vibrationOptions"], 1);
    EXPECT_EQ(dump["game"]["canVibrate"], false);
    EXPECT_EQ(dump["ui"]["soundIcon"]["sprite"], "soundOff");
    EXPECT_EQ(dump["ui"]["musicIcon"]["sprite"], "soundOff");
    EXPECT_EQ(dump["ui"]["vibrateIcon"]["sprite"], "vibrateOff");
    // Muted music is a loop at volume 0 that keeps playing, not a stopped one.
    EXPECT_EQ(dump["ui"]["loopSource"]["volume"], 0.0);
    EXPECT_EQ(dump["ui"]["loopSource"]["playing"], true);
    EXPECT_GT(dump["board"]["currentNode"].get<int>(), 0) << "it knitted";
    EXPECT_TRUE(second.Sounds().empty()) << "nothing is heard with the sound off";
    EXPECT_EQ(second.Haptics(), 0);

    // Sound and vibration back on: the start button and every stitch are heard, stitches pulse.
    Play("click settingsButton\nclick soundToggle\nclick vibrationToggle\nclick settingsCloseButton\nquit\n");
    const Run fourth = Play(std::string(kKnit) + "dump\n");
    const std::vector<int> sounds = fourth.Sounds();
    // Guards front() and the subtraction below against an empty list.
    ASSERT_GE(sounds.size(), 2u);
    EXPECT_EQ(sounds.front(), 1) << "the start button";
    const int stitches = fourth.LastDump()["board"]["currentNode"].get<int>();
    // One sound for the start button and one for each stitch: 12 stitches would give 13 sounds and
    // 12 haptic lines.
    EXPECT_EQ(static_cast<int>(sounds.size()) - 1, stitches);
    for (size_t i = 1; i < sounds.size(); ++i) EXPECT_TRUE(sounds[i] == 0 || sounds[i] == 5) << sounds[i];
    EXPECT_EQ(fourth.Haptics(), stitches);
    EXPECT_EQ(fourth.LastDump()["ui"]["loopSource"]["volume"], 0.0) << "the music stays off";
}

TEST_F(SettingsRunTest, ColourAssistTurnedOnShowsInTheNextRunsDump) {
    // The dump comes before the clicks, so it shows the first start, while the click takes effect
    // in the store for the next run.
    const Run first =
        Play("dump\nclick settingsButton\nclick colorAssistToggle\nclick settingsCloseButton\nquit\n");
    const nlohmann::json before = first.LastDump();
    ASSERT_TRUE(before.is_object());
    EXPECT_FALSE(before["prefs"].contains("ColorAssist")) << "nothing stored at first start";
    EXPECT_EQ(before["game"]["colorAssist"], false);
    EXPECT_EQ(before["ui"]["colorAssistIcon"]["sprite"], "colorAssistOff");
    EXPECT_TRUE(before["ui"].contains("colorAssistToggle"));

    const nlohmann::json after = Play("dump\n").LastDump();
    ASSERT_TRUE(after.is_object());
    EXPECT_EQ(after["prefs"]["ColorAssist"], 1);
    EXPECT_EQ(after["game"]["colorAssist"], true);
    EXPECT_EQ(after["ui"]["colorAssistIcon"]["sprite"], "colorAssistOn");
}

}  // namespace
