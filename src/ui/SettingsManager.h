#pragma once
// The settings panel's three toggles: sound (every sound, music included, through the listener
// volume), music (the loop's own volume) and vibration (GameManager::canVibrate, which the stitch
// engine reads before each haptic pulse). Each is stored as 1 = off, 0 = on; a missing key reads 0,
// so everything is on at first start. Applied as the scene comes alive (before the first frame);
// every toggle plays the button sound, flips its setting and saves the store.
//
// Stored keys: "soundOptions", "musicOptions", "vibrationOptions" (ints).
#include "engine/Component.h"
#include "engine/Texture.h"

class AudioSource;
class Image;

class SettingsManager : public ComponentBase<SettingsManager> {
  public:
    // Icons: the music toggle uses the sound toggle's two.
    TexturePtr soundOffSprite;
    TexturePtr soundOnSprite;
    TexturePtr vibrateOffSprite;
    TexturePtr vibrateOnSprite;
    Image* soundIcon = nullptr;
    Image* musicIcon = nullptr;
    Image* vibrateIcon = nullptr;

    bool isSoundOn = false;
    bool isMusicOn = false;
    bool isVibrationOn = false;

    /// The background music loop.
    AudioSource* loopSource = nullptr;

    void ChangeSoundOptions();
    void ChangeMusicOptions();
    void ChangeVibrateOptions();

    void Awake() override;
    void RemapReferences(const CloneMap& map) override;

    static constexpr const char* SOUND_OPTIONS = "soundOptions";
    static constexpr const char* MUSIC_OPTIONS = "musicOptions";
    static constexpr const char* VIBRATION_OPTIONS = "vibrationOptions";

  private:
    /// Reads the three stored options and applies them.
    void ApplyStored();
    void ApplySound(bool on);
    void ApplyMusic(bool on);
    void ApplyVibration(bool on);
    /// A tap on one option: flips it with apply (isOn is the option's flag, read after the stored
    /// state is applied), plays the click and stores the new state under key (0 on, 1 off).
    void Toggle(void (SettingsManager::*apply)(bool), const bool& isOn, const char* key);

    bool applied = false;
};
