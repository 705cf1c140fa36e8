#pragma once
/// Plays nothing; keeps what was played and the volumes, for the headless runner and tests. Each
/// one-shot with an effect number that would be heard (listener volume and the one-shot's volume
/// above 0) is reported as {"sound":N}; a silenced one is recorded with audible = false and not
/// reported, as a player would hear nothing.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ports/AudioPort.h"

class LocalAudio : public AudioPort {
  public:
    struct PlayedSound {
        int source = 0;
        AudioClipPtr clip;
        int soundIndex = kNoSoundIndex;
        /// Listener volume x source volume x volume scale at the moment of the call.
        float volume = 0.0f;
        bool audible = false;
    };

    void SetListenerVolume(float volume) override;
    float ListenerVolume() const override { return listener; }
    void SetSourceVolume(int source, float volume) override;
    void PlayOneShot(int source, const AudioClipPtr& clip, int soundIndex, float volumeScale) override;
    void Play(int source, const AudioClipPtr& clip, bool loop) override;
    void Stop(int source) override;
    bool IsPlaying(int source) const override;
    void ReleaseSource(int source) override;

    /// The source's volume (1 for a source never set).
    float SourceVolume(int source) const;
    /// The clip the source plays as its own sound, null when stopped.
    AudioClipPtr PlayingClip(int source) const;
    bool IsLooping(int source) const;
    /// The source's own sound is playing and would be heard now.
    bool IsAudible(int source) const;

    LocalAudio();

    /// Every one-shot, in order (the most recent kMaxRecorded at most: when full, the older half
    /// goes). Recording allocates nothing once the port exists.
    const std::vector<PlayedSound>& played() const { return plays; }
    /// The effect numbers of the one-shots that were heard, in order.
    std::vector<int> HeardEffects() const;
    void ClearPlayed() { plays.clear(); }

    /// Gives another port what plays here: the listener volume, every source's volume and the own
    /// clip each source plays (from its start). One-shots are not handed over.
    void HandOver(AudioPort& next) const;

    static constexpr size_t kMaxRecorded = 4096;

  private:
    struct SourceState {
        int id = 0;
        float volume = 1.0f;
        AudioClipPtr clip;
        bool loop = false;
        // A clip played once ends after its length; the recorder has no clock, so it counts as
        // playing until stopped or replaced.
    };
    SourceState* Find(int source);
    const SourceState* Find(int source) const;
    SourceState& Get(int source);

    float listener = 1.0f;
    std::vector<SourceState> sources;
    std::vector<PlayedSound> plays;
};
