#pragma once
// The audio output: a global listener volume that scales every sound, and sources, each with its
// own volume, that play clips as overlapping one-shots or loop one clip (the music). Game code works
// through the AudioSource component; the installed port does the playing:
//   - LocalAudio (the default, and the headless runner's): plays nothing, records what would have
//     been heard and reports each audible sound effect as {"sound":N} on the output channel;
//   - the OpenAL port (src/ports/openal/OpenALAudio), installed by the window and page builds while an
//     audio device is open.
//
// A sound effect carries its effect number explicitly in the play call (the game's effect list
// numbers them); a one-shot that is not one of the game's effects passes kNoSoundIndex.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/// A sound in memory: mono 16-bit PCM. Clips are built in code (src/scene/SoundAssets). A deferred
/// clip (the music loop) is made on first use: whatever reads its samples calls Ready() first, so
/// a recording port, which never reads them, never pays for them, and a port that copies them
/// (OpenAL) frees them again.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    /// Empty in a deferred clip until Ready().
    mutable std::vector<int16_t> samples;

    float lengthSeconds() const {
        const size_t frames = make ? (made ? made : Ready().size()) : samples.size();
        return sampleRate > 0 ? static_cast<float>(frames) / static_cast<float>(sampleRate) : 0.0f;
    }
    /// A clip from float samples in -1..1 (clamped), converted to 16-bit.
    static std::shared_ptr<AudioClip> FromFloat(std::string name, const std::vector<float>& samples,
                                                int sampleRate = 44100);
    /// A clip whose float samples `make` returns when they are needed.
    static std::shared_ptr<AudioClip> Deferred(std::string name, std::function<std::vector<float>()> make,
                                               int sampleRate = 44100);
    /// Makes a deferred clip's samples if they are not there; the samples.
    const std::vector<int16_t>& Ready() const;
    /// Frees a deferred clip's samples once a port holds its own copy (Ready makes them again);
    /// nothing for other clips.
    void ReleaseSamples() const;

  private:
    std::function<std::vector<float>()> make;
    mutable size_t made = 0;  // samples of a deferred clip once made
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// The effect number of a one-shot that is not one of the game's numbered effects.
constexpr int kNoSoundIndex = -1;

class AudioPort {
  public:
    virtual ~AudioPort() = default;

    /// 0 to 1 (clamped); scales every source.
    virtual void SetListenerVolume(float volume) = 0;
    virtual float ListenerVolume() const = 0;

    // Sources are named by an id that the AudioSource component draws from NextSourceId(); a port
    // creates its state for an id on first use and forgets it on ReleaseSource. Ids are unique
    // across ports, so a source made while another port was installed is simply unknown.
    /// 0 to 1 (clamped); also changes what the source is playing now.
    virtual void SetSourceVolume(int source, float volume) = 0;
    /// One-shot: plays the clip once over whatever the source is already playing, at the source's
    /// volume times volumeScale. soundIndex is the game's effect number (kNoSoundIndex: none).
    virtual void PlayOneShot(int source, const AudioClipPtr& clip, int soundIndex, float volumeScale) = 0;
    /// Plays the clip as the source's own sound, from its start, looping or once; replaces what the
    /// source played that way before (one-shots go on).
    virtual void Play(int source, const AudioClipPtr& clip, bool loop) = 0;
    /// Stops the source's own sound (one-shots go on to their end).
    virtual void Stop(int source) = 0;
    /// The source's own sound is playing (a looping one until stopped).
    virtual bool IsPlaying(int source) const = 0;
    /// Stops everything of the source and forgets it.
    virtual void ReleaseSource(int source) = 0;

    static int NextSourceId();
};

/// The installed port (a LocalAudio until another is installed).
AudioPort& Audio();
/// Installs a port; nullptr installs a fresh LocalAudio.
void SetAudio(std::unique_ptr<AudioPort> port);
