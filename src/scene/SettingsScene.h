#pragma once
// Sound and settings in the game scene (SettingsScene.cpp).
#include "engine/Texture.h"

class Scene;
class SceneObject;

/// The "AudioManager" object with the six effects and its one-shot source, and below it
/// "MusicLoop", the looping music source (silent until the settings turn it up). Part of the managers.
void BuildAudioManager(Scene& scene, SceneObject& game);
/// The "SettingsManager" object and the settings panel on a canvas of its own: four toggles
/// (`soundToggle`, `musicToggle`, `vibrationToggle`, `colorAssistToggle`) and `settingsCloseButton`. The
/// HUD's `settingsButton` opens it (the HUD's own binding pauses the game); the close button hides it and
/// lets the game go on. Part of the interface, after the HUD.
void BuildSettingsPanel(Scene& scene, SceneObject& game);

namespace SettingsArt {
/// The toggle icons, white on clear (tinted by their image's colour), 128 x 128.
TexturePtr SoundOnIcon();
TexturePtr SoundOffIcon();
TexturePtr VibrateOnIcon();
TexturePtr VibrateOffIcon();
TexturePtr ColorAssistOnIcon();
TexturePtr ColorAssistOffIcon();
}  // namespace SettingsArt
