/*
 * Plays clips through OpenAL on two paths: one-shots borrow a voice from the pool made in the
 * constructor, while Play uses an AL source that belongs to the calling source. Both paths first
 * ask BufferOf for the clip's AL buffer and return without a sound when it gives 0. Volumes are
 * clamped to 0..1 and kept per source, so one set before the first sound still applies to it.
 */
#include "ports/openal/OpenALAudio.h"

#include <AL/al.h>

#include <algorithm>

#include "engine/Log.h"

namespace {

// The negated test also catches NaN, which fails every comparison and so becomes 0; 1.7 becomes 1.
float Clamp01(float v) {
    if (!(v > 0.0f)) return 0.0f;
    return std::min(v, 1.0f);
}

bool Playing(ALuint source) {
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

}  // namespace

OpenALAudio::OpenALAudio() {
    // Clears any earlier error, so that the check in the loop sees only what alGenSources reports.
    alGetError();
    for (int i = 0; i < kVoiceCount; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) break;
        // Relative to the listener and left at the default position, the source sits at the
        // listener wherever that is.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        voices.push_back(Voice{source});
    }
    if (voices.empty()) LogWarning("the audio device gives no sources: sound effects stay silent");
    alListenerf(AL_GAIN, listener);
}

OpenALAudio::~OpenALAudio() {
    for (Voice& v : voices) {
        alSourceStop(v.alSource);
        alDeleteSources(1, &v.alSource);
    }
    for (auto& [id, s] : sources) {
        if (!s.alSource) continue;
        alSourceStop(s.alSource);
        alDeleteSources(1, &s.alSource);
    }
    // Buffers go last: OpenAL refuses to delete one that is still attached to a source.
    for (auto& [key, entry] : buffers) alDeleteBuffers(1, &entry.second);
}

unsigned OpenALAudio::BufferOf(const AudioClipPtr& clip) {
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) return it->second.second;
    // An empty clip is not remembered, so a later call tries it again.
    if (clip->Ready().empty()) return 0;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const std::vector<int16_t>& samples = clip->Ready();
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(int16_t)), clip->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        LogWarning("the sound \"" + clip->name + "\" cannot be loaded: it stays silent");
        alDeleteBuffers(1, &buffer);
        buffer = 0;
    }
    // OpenAL holds its own copy now.
    clip->ReleaseSamples();
    // A failed load is stored too, as 0, so it is neither retried nor logged again.
    buffers[clip.get()] = {clip, buffer};
    return buffer;
}

// An unknown source gets an entry with volume 1 here.
OpenALAudio::SourceState& OpenALAudio::Get(int source) {
    return sources[source];
}

// Takes the first voice that is not playing, else stops the one with the lowest startedAt: of 5, 3
// and 9, the 3 is cut. Null only when the pool is empty.
OpenALAudio::Voice* OpenALAudio::FreeVoice() {
    Voice* oldest = nullptr;
    for (Voice& v : voices) {
        if (!Playing(v.alSource)) {
            v.owner = 0;
            return &v;
        }
        if (!oldest || v.startedAt < oldest->startedAt) oldest = &v;
    }
    if (oldest) alSourceStop(oldest->alSource);
    return oldest;
}

void OpenALAudio::SetListenerVolume(float volume) {
    listener = Clamp01(volume);
    alListenerf(AL_GAIN, listener);
}

void OpenALAudio::SetSourceVolume(int source, float volume) {
    SourceState& s = Get(source);
    s.volume = Clamp01(volume);
    if (s.alSource) alSourcef(s.alSource, AL_GAIN, s.volume);
    // A finished voice keeps its owner until it is reused or released, so its gain may be set here
    // too; the next one-shot sets it afresh.
    for (Voice& v : voices)
        if (v.owner == source) alSourcef(v.alSource, AL_GAIN, s.volume * v.scale);
}

void OpenALAudio::PlayOneShot(int source, const AudioClipPtr& clip, int /*soundIndex*/, float volumeScale) {
    if (!clip) return;
    const ALuint buffer = BufferOf(clip);
    // Without a buffer no voice is requested, so a clip that cannot play never cuts another sound.
    Voice* voice = buffer ? FreeVoice() : nullptr;
    if (!voice) return;
    const SourceState& s = Get(source);
    voice->owner = source;
    voice->scale = Clamp01(volumeScale);
    voice->startedAt = ++playCounter;
    alSourcei(voice->alSource, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(voice->alSource, AL_LOOPING, AL_FALSE);
    // Volume 0.5 with scale 0.5 plays at 0.25.
    alSourcef(voice->alSource, AL_GAIN, s.volume * voice->scale);
    alSourcePlay(voice->alSource);
}

void OpenALAudio::Play(int source, const AudioClipPtr& clip, bool loop) {
    if (!clip) return;
    const ALuint buffer = BufferOf(clip);
    if (!buffer) return;
    SourceState& s = Get(source);
    if (!s.alSource) {
        alGetError();
        alGenSources(1, &s.alSource);
        if (alGetError() != AL_NO_ERROR) {
            // Back to 0, so the next Play tries again to make the source.
            s.alSource = 0;
            return;
        }
        alSourcei(s.alSource, AL_SOURCE_RELATIVE, AL_TRUE);
    }
    // The buffer of a playing source cannot be changed, so it stops first.
    alSourceStop(s.alSource);
    alSourcei(s.alSource, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(s.alSource, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(s.alSource, AL_GAIN, s.volume);
    alSourcePlay(s.alSource);
}

// Stops only the source's own sound; its one-shots play on.
void OpenALAudio::Stop(int source) {
    auto it = sources.find(source);
    if (it != sources.end() && it->second.alSource) alSourceStop(it->second.alSource);
}

bool OpenALAudio::IsPlaying(int source) const {
    auto it = sources.find(source);
    return it != sources.end() && it->second.alSource && Playing(it->second.alSource);
}

// Also forgets the volume: the same number used again starts at 1.
void OpenALAudio::ReleaseSource(int source) {
    for (Voice& v : voices) {
        if (v.owner != source) continue;
        alSourceStop(v.alSource);
        v.owner = 0;
    }
    auto it = sources.find(source);
    if (it == sources.end()) return;
    if (it->second.alSource) {
        alSourceStop(it->second.alSource);
        alDeleteSources(1, &it->second.alSource);
    }
    sources.erase(it);
}
