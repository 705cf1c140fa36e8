#pragma once
// Plays the game's sound effects in answer to bus events, each as a one-shot on one source so that
// they overlap freely. Effect numbers (the index in `effects`):
//   0 a correct stitch, 1 a button, 2 the next item unlocked, 3 a passed result (PlayEndSong),
//   4 any stitch in a bonus level, 5 a wrong stitch.
// Muting is the settings' business (the listener volume); this component always plays.
#include <vector>

#include "engine/Component.h"
#include "ports/AudioPort.h"

class AudioSource;

class AudioManager : public ComponentBase<AudioManager> {
  public:
    static constexpr int kStitchCorrect = 0;
    static constexpr int kButton = 1;
    static constexpr int kObjectiveComplete = 2;
    static constexpr int kEndSong = 3;
    static constexpr int kBonusMoney = 4;
    static constexpr int kStitchWrong = 5;
    /// A result of at least this much plays the end song.
    static constexpr float kEndSongThreshold = 0.6f;

    /// The effect clips, by effect number (at least six).
    std::vector<AudioClipPtr> effects;
    /// The source that plays them.
    AudioSource* source = nullptr;

    /// A stitch was placed: the coin sound in a bonus level whatever its colour, otherwise the
    /// correct or the wrong stitch sound.
    void PlayStitchSound(bool isCorrect);
    void PlayButtonSound();
    void PlayObjectiveCompleteSong();
    void PlayBonusMoney();
    /// The end song for a value of at least 0.6; nothing below. For a scene binding.
    void PlayEndSong(float value);

    void OnEnable() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    void PlayEffect(int index);
    bool warned = false;
};
