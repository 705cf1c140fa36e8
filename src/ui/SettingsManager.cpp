/*
 * Applies the four player options to the running game and writes each flipped one back to the
 * preference store. Awake goes through ApplyStored, which calls the four Apply methods; the public
 * Change methods hand their Apply method, flag and key to Toggle. An Apply method sets its flag,
 * swaps the icon and passes the state on to whatever acts on it, so start-up and taps share one
 * path.
 */
#include "ui/SettingsManager.h"

#include "board/Pattern.h"
#include "core/BusSystem.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "flow/GameManager.h"
#include "meta/ChallengeManager.h"
#include "ports/AudioPort.h"
#include "ports/AudioSource.h"
#include "ui/UIManager.h"

namespace {

void Show(Image* icon, const TexturePtr& sprite) {
    if (icon) icon->sprite = sprite;
}

}  // namespace

void SettingsManager::RemapReferences(const CloneMap& map) {
    soundIcon.Remap(map);
    musicIcon.Remap(map);
    vibrateIcon.Remap(map);
    colorAssistIcon.Remap(map);
    loopSource.Remap(map);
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
    ApplyColorAssist(Prefs().GetInt(COLOR_ASSIST) == 1);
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
    // The loop has its own volume beside the listener's, so turning sound back on does not bring
    // back music that is off.
    if (loopSource) loopSource->SetVolume(on ? 1.0f : 0.0f);
}

void SettingsManager::ApplyColorAssist(bool on) {
    isColorAssistOn = on;
    Show(colorAssistIcon, on ? colorAssistOnSprite : colorAssistOffSprite);
    GameManager* game = GameManager::Instance();
    // Set before the refreshes below, because UIManager::RefreshSymbols reads this flag to decide
    // whether the strips show.
    game->colorAssist = on;
    if (game->currentPattern) game->currentPattern->RefreshSymbols();
    if (UIManager* ui = scene() ? scene()->FindObjectOfType<UIManager>(true) : nullptr) ui->RefreshSymbols();
    if (ChallengeManager* challenges = scene() ? scene()->FindObjectOfType<ChallengeManager>(true) : nullptr)
        challenges->RefreshSymbols();
}

void SettingsManager::Toggle(void (SettingsManager::*apply)(bool), const bool& isOn, const char* key,
                             bool storedAsOn) {
    if (!applied) ApplyStored();  // a tap that comes before the first frame flips the stored state
    BusSystem::CallButtonClickSound();
    // isOn refers to the member that apply is about to change, so the new state is copied first
    // and the store below uses the copy.
    const bool nowOn = !isOn;
    (this->*apply)(nowOn);
    // Turning sound off gives false == false and stores 1; turning colour assist on gives true ==
    // true and also stores 1.
    Prefs().SetInt(key, nowOn == storedAsOn ? 1 : 0);
    Prefs().Save();
}

void SettingsManager::ChangeSoundOptions() {
    Toggle(&SettingsManager::ApplySound, isSoundOn, SOUND_OPTIONS);
}

void SettingsManager::ChangeMusicOptions() {
    Toggle(&SettingsManager::ApplyMusic, isMusicOn, MUSIC_OPTIONS);
}

void SettingsManager::ChangeColorAssistOptions() {
    Toggle(&SettingsManager::ApplyColorAssist, isColorAssistOn, COLOR_ASSIST, true);
}

void SettingsManager::ChangeVibrateOptions() {
    Toggle(&SettingsManager::ApplyVibration, isVibrationOn, VIBRATION_OPTIONS);
}
