// The settings panel in the game scene: the first start, each toggle with its stored value and its
// button sound, the settings applied again after a restart, what muting mutes, vibration gating the
// haptic pulses, and the panel's close button.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KnitFixture.h"
#include "platform/AudioPort.h"
#include "platform/AudioSource.h"
#include "platform/Button.h"
#include "platform/Image.h"
#include "platform/PreferenceStore.h"
#include "scene/GameScene.h"
#include "ui/SettingsManager.h"

namespace {

using knit_test::KnitFixture;

class SettingsTest : public KnitFixture {
  protected:
    void SetUp() override {
        InstallAudio();
        KnitFixture::SetUp();
        Locate();
    }
    void TearDown() override {
        KnitFixture::TearDown();
        SetAudio(nullptr);
    }

    void InstallAudio() {
        auto port = std::make_unique<LocalAudio>();
        audio = port.get();
        SetAudio(std::move(port));
    }
    void Locate() {
        settings = scene->FindObjectOfType<SettingsManager>(true);
        ASSERT_NE(settings, nullptr);
        ASSERT_NE(settings->loopSource, nullptr);
        loopId = settings->loopSource->sourceId();
    }

    /// Quits (saving what the game saves) and starts the game again on the same store file: a new
    /// process reads the file, gets a new audio output, builds a new scene and runs its first frame.
    void Restart() {
        Prefs().SaveIfDirty();
        scene.reset();
        prefs.Reload();
        InstallAudio();
        Time::Reset();
        scene = std::make_unique<Scene>();
        BuildGameScene(*scene);
        game = GameManager::Instance();
        board = game->currentPattern;
        engine = scene->FindObjectOfType<NodeMatrix>(true);
        Step(1);
        Locate();
    }

    void OpenPanel() { Find("settingsPanel")->SetActive(true); }
    void Click(const char* name) {
        Button* button = Find(name)->GetComponent<Button>();
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->Click()) << name;
    }
    /// What the file holds, as a fresh run would read it.
    int Stored(const char* key) const {
        PreferenceStore file;
        file.Open(prefs.File());
        return file.HasKey(key) ? file.GetInt(key) : -1;
    }
    int ButtonSounds(bool heard) const {
        int n = 0;
        for (const auto& p : audio->played())
            if (p.soundIndex == 1 && p.audible == heard) ++n;
        return n;
    }

    void ExpectApplied(bool sound, bool music, bool vibration) {
        EXPECT_EQ(settings->isSoundOn, sound);
        EXPECT_EQ(settings->isMusicOn, music);
        EXPECT_EQ(settings->isVibrationOn, vibration);
        EXPECT_FLOAT_EQ(audio->ListenerVolume(), sound ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(audio->SourceVolume(loopId), music ? 1.0f : 0.0f);
        EXPECT_TRUE(audio->IsLooping(loopId)) << "the loop runs, silenced or not";
        EXPECT_EQ(audio->IsAudible(loopId), sound && music);
        EXPECT_EQ(game->canVibrate, vibration);
        EXPECT_EQ(settings->soundIcon->sprite, sound ? settings->soundOnSprite : settings->soundOffSprite);
        EXPECT_EQ(settings->musicIcon->sprite, music ? settings->soundOnSprite : settings->soundOffSprite);
        EXPECT_EQ(settings->vibrateIcon->sprite,
                  vibration ? settings->vibrateOnSprite : settings->vibrateOffSprite);
    }

    LocalAudio* audio = nullptr;
    SettingsManager* settings = nullptr;
    int loopId = 0;
};

TEST_F(SettingsTest, AFirstStartHasEverythingOnAndStoresNothing) {
    ExpectApplied(true, true, true);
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
        bool SettingsManager::*flag;
    } toggles[] = {{"soundToggle", "soundOptions", &SettingsManager::isSoundOn},
                   {"musicToggle", "musicOptions", &SettingsManager::isMusicOn},
                   {"vibrationToggle", "vibrationOptions", &SettingsManager::isVibrationOn}};
    OpenPanel();
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.button);
        audio->ClearPlayed();
        Click(t.button);
        EXPECT_FALSE(settings->*t.flag);
        EXPECT_EQ(Stored(t.key), 1) << "saved at once";
        Click(t.button);
        EXPECT_TRUE(settings->*t.flag);
        EXPECT_EQ(Stored(t.key), 0);
        // The click sound comes first: turning sound back on clicks while still muted.
        const bool soundToggle = std::string(t.button) == "soundToggle";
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
    EXPECT_EQ(Time::frameCount, 1);
    ExpectApplied(false, false, false);
    EXPECT_EQ(Prefs().GetInt("soundOptions"), 1);

    // Sound back on; music stays off across the next restart.
    OpenPanel();
    Click("soundToggle");
    Restart();
    ExpectApplied(true, false, false);
}

TEST_F(SettingsTest, OnlyAStoredOneMeansOff) {
    Prefs().SetInt("soundOptions", 2);
    Prefs().SetString("musicOptions", "1");  // a string is no int: absent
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
    EXPECT_GT(withVibration, 0);

    OpenPanel();
    Click("vibrationToggle");
    Find("settingsPanel")->SetActive(false);
    Press("Ball0");
    Run(0.5f);
    Release("Ball0");
    EXPECT_EQ(haptics->pulses, withVibration);
}

TEST_F(SettingsTest, TheCloseButtonHidesThePanelAndLetsTheGameGoOn) {
    OpenPanel();
    game->isPaused = true;
    Click("settingsCloseButton");
    EXPECT_FALSE(Find("settingsPanel")->activeInHierarchy());
    EXPECT_FALSE(game->isPaused);
    // Hidden toggles do nothing.
    EXPECT_FALSE(Find("soundToggle")->GetComponent<Button>()->Click());
    EXPECT_TRUE(settings->isSoundOn);
}

}  // namespace
