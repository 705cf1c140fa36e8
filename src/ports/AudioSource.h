#pragma once
// A sound source on a scene object: one-shots that overlap freely (effects), and the source's own
// clip, which it can loop (music). Its volume scales both; the listener volume (Audio()) scales every
// source. The installed AudioPort does the playing.
//
//   source->PlayOneShot(effects[2], 2);       // effect number 2 of the game's list
//   music->clip = loop; music->loop = true; music->playOnAwake = true;   // starts when enabled
#include "engine/Component.h"
#include "ports/AudioPort.h"

class AudioSource : public ComponentBase<AudioSource> {
  public:
    /// The source's own clip (Play, playOnAwake).
    AudioClipPtr clip;
    bool loop = false;
    /// Play the own clip whenever the source becomes enabled.
    bool playOnAwake = false;

    AudioSource();
    /// A copy is a source of its own with the same settings, not playing.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    float volume() const { return volumeValue; }
    /// 0 to 1 (clamped); changes what is playing now too.
    void SetVolume(float value);

    /// Plays the own clip from its start (looping when loop is set).
    void Play();
    void Stop();
    bool isPlaying() const;
    /// Plays clip once over everything else; soundIndex is its effect number (kNoSoundIndex: none).
    void PlayOneShot(const AudioClipPtr& oneShot, int soundIndex, float volumeScale = 1.0f);

    /// The port's name for this source.
    int sourceId() const { return id; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    int id;
    float volumeValue = 1.0f;
};
