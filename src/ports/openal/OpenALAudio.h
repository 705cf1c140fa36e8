#pragma once
// The audio port over OpenAL (OpenAL Soft on the desktop, emscripten's OpenAL on the web). Needs the
// context of an open AudioDevice to be current for as long as it is installed; destroy it (SetAudio
// another port) before the device closes.
//
// - Clips become AL buffers on first use, kept until the port goes (the game has a handful).
// - Each source has one AL source for its own sound (the music loop) and borrows voices from a shared
//   pool of AL sources for its one-shots, so effects overlap; when every voice is busy the one that
//   started first is cut.
// - The listener volume is AL_GAIN of the listener; a source's volume is AL_GAIN of its AL sources.
#include <map>
#include <vector>

#include "ports/AudioPort.h"

class OpenALAudio : public AudioPort {
  public:
    static constexpr int kVoiceCount = 16;

    OpenALAudio();
    ~OpenALAudio() override;
    OpenALAudio(const OpenALAudio&) = delete;
    OpenALAudio& operator=(const OpenALAudio&) = delete;

    void SetListenerVolume(float volume) override;
    float ListenerVolume() const override { return listener; }
    void SetSourceVolume(int source, float volume) override;
    void PlayOneShot(int source, const AudioClipPtr& clip, int soundIndex, float volumeScale) override;
    void Play(int source, const AudioClipPtr& clip, bool loop) override;
    void Stop(int source) override;
    bool IsPlaying(int source) const override;
    void ReleaseSource(int source) override;

    /// Voices that were made (fewer than kVoiceCount when the device offers fewer sources).
    int voiceCount() const { return static_cast<int>(voices.size()); }

  private:
    struct Voice {
        unsigned alSource = 0;
        int owner = 0;  // the source whose one-shot plays on it, 0 when idle
        float scale = 1.0f;
        unsigned long startedAt = 0;
    };
    struct SourceState {
        float volume = 1.0f;
        unsigned alSource = 0;  // its own sound; made on first Play
    };

    unsigned BufferOf(const AudioClipPtr& clip);
    SourceState& Get(int source);
    Voice* FreeVoice();

    float listener = 1.0f;
    std::map<int, SourceState> sources;
    std::vector<Voice> voices;
    // Kept alive with their buffers, so that an address is never reused for another clip.
    std::map<const AudioClip*, std::pair<AudioClipPtr, unsigned>> buffers;
    unsigned long playCounter = 0;
};
