#pragma once
// The settings panel's toggles: sound (every sound, music included, through the listener volume),
// music (the loop's own volume), vibration (GameManager::canVibrate, which the stitch engine reads
// before each haptic pulse) and colour assist (GameManager::colorAssist: balls, stitches and item
// icons carry their colour's symbol). Sound, music and vibration are stored as 1 = off, 0 = on, so
// they are on at first start; colour assist is stored as 1 = on, 0 = off, and is off at first start.
// Applied as the scene comes alive (before the first frame); every toggle plays the button sound,
// flips its setting and saves the store.
//
// Stored keys: "soundOptions", "musicOptions", "vibrationOptions", "ColorAssist" (ints).
#include "engine/Component.h"
#include "engine/Ref.h"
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
    TexturePtr colorAssistOffSprite;
    TexturePtr colorAssistOnSprite;
    Ref<Image> soundIcon;
    Ref<Image> musicIcon;
    Ref<Image> vibrateIcon;
    Ref<Image> colorAssistIcon;

    bool isSoundOn = false;
    bool isMusicOn = false;
    bool isVibrationOn = false;
    bool isColorAssistOn = false;

    /// The background music loop.
    Ref<AudioSource> loopSource;

    void ChangeSoundOptions();
    void ChangeMusicOptions();
    void ChangeVibrateOptions();
    void ChangeColorAssistOptions();

    void Awake() override;
    void RemapReferences(const CloneMap& map) override;

    static constexpr const char* SOUND_OPTIONS = "soundOptions";
    static constexpr const char* MUSIC_OPTIONS = "musicOptions";
    static constexpr const char* VIBRATION_OPTIONS = "vibrationOptions";
    static constexpr const char* COLOR_ASSIST = "ColorAssist";

  private:
    /// Reads the three stored options and applies them.
    void ApplyStored();
    void ApplySound(bool on);
    void ApplyMusic(bool on);
    void ApplyVibration(bool on);
    /// Shows or hides the symbols on the board and the item icons.
    void ApplyColorAssist(bool on);
    /// A tap on one option: flips it with apply (isOn is the option's flag, read after the stored
    /// state is applied), plays the click and stores the new state under key: 0 on and 1 off, or
    /// 1 on and 0 off when storedAsOn.
    void Toggle(void (SettingsManager::*apply)(bool), const bool& isOn, const char* key,
                bool storedAsOn = false);

    bool applied = false;
};
