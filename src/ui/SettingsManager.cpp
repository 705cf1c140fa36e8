#include "ui/SettingsManager.h"

#include "core/BusSystem.h"
#include "engine/PreferenceStore.h"
#include "engine/ui/Image.h"
#include "flow/GameManager.h"
#include "ports/AudioPort.h"
#include "ports/AudioSource.h"

namespace {

void Show(Image* icon, const TexturePtr& sprite) {
    if (icon) icon->sprite = sprite;
}

}  // namespace

void SettingsManager::RemapReferences(const CloneMap& map) {
    soundIcon = map.Remap(soundIcon);
    musicIcon = map.Remap(musicIcon);
    vibrateIcon = map.Remap(vibrateIcon);
    loopSource = map.Remap(loopSource);
}

// As soon as the scene comes alive rather than at the first frame: nothing may be heard (a button
// tapped by a script before the first frame, the music) before a stored "off" is applied.
void SettingsManager::Awake() {
    ApplyStored();
}

void SettingsManager::ApplyStored() {
    applied = true;
    ApplyVibration(Prefs().GetInt(VIBRATION_OPTIONS) != 1);
    ApplySound(Prefs().GetInt(SOUND_OPTIONS) != 1);
    ApplyMusic(Prefs().GetInt(MUSIC_OPTIONS) != 1);
}

void SettingsManager::ApplyVibration(bool on) {
    isVibrationOn = on;
    Show(vibrateIcon, on ? vibrateOnSprite : vibrateOffSprite);
    GameManager::Instance()->canVibrate = on;
}

void SettingsManager::ApplySound(bool on) {
    isSoundOn = on;
    Show(soundIcon, on ? soundOnSprite : soundOffSprite);
    Audio().SetListenerVolume(on ? 1.0f : 0.0f);
}

void SettingsManager::ApplyMusic(bool on) {
    isMusicOn = on;
    Show(musicIcon, on ? soundOnSprite : soundOffSprite);
    if (loopSource) loopSource->SetVolume(on ? 1.0f : 0.0f);
}

void SettingsManager::Toggle(void (SettingsManager::*apply)(bool), const bool& isOn, const char* key) {
    if (!applied) ApplyStored();  // a tap that comes before the first frame flips the stored state
    BusSystem::CallButtonClickSound();
    (this->*apply)(!isOn);
    Prefs().SetInt(key, isOn ? 0 : 1);
    Prefs().Save();
}

void SettingsManager::ChangeSoundOptions() {
    Toggle(&SettingsManager::ApplySound, isSoundOn, SOUND_OPTIONS);
}

void SettingsManager::ChangeMusicOptions() {
    Toggle(&SettingsManager::ApplyMusic, isMusicOn, MUSIC_OPTIONS);
}

void SettingsManager::ChangeVibrateOptions() {
    Toggle(&SettingsManager::ApplyVibration, isVibrationOn, VIBRATION_OPTIONS);
}
