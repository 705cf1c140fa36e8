/*
 * Records sound calls instead of playing them. Volumes and the clip a source plays as its own
 * sound live in one SourceState per id, which Get creates on first use and Find only looks up, so
 * the const queries add no entries. One-shots go to a separate list with the volume they had when
 * called, and later volume changes do not alter them.
 */
#include "ports/LocalAudio.h"

#include <algorithm>
#include <cmath>
#include "ports/OutputEvents.h"

namespace {

float Clamp01(float v) {
    if (!(v > 0.0f)) return 0.0f;  // also NaN
    return std::min(v, 1.0f);
}
}  // namespace

// Sets each source's volume before starting its clip, so the next port does not begin it at
// another level. A stopped source still hands over its volume.
void LocalAudio::HandOver(AudioPort& next) const {
    next.SetListenerVolume(listener);
    for (const SourceState& s : sources) {
        next.SetSourceVolume(s.id, s.volume);
        if (s.clip) next.Play(s.id, s.clip, s.loop);
    }
}

LocalAudio::LocalAudio() {
    plays.reserve(kMaxRecorded);
}

LocalAudio::SourceState* LocalAudio::Find(int source) {
    for (SourceState& s : sources)
        if (s.id == source) return &s;
    return nullptr;
}

const LocalAudio::SourceState* LocalAudio::Find(int source) const {
    for (const SourceState& s : sources)
        if (s.id == source) return &s;
    return nullptr;
}

// The returned reference points into the vector: a later Get that adds a source, or a
// ReleaseSource, can invalidate it.
LocalAudio::SourceState& LocalAudio::Get(int source) {
    if (SourceState* s = Find(source)) return *s;
    SourceState state;
    state.id = source;
    sources.push_back(std::move(state));
    return sources.back();
}

void LocalAudio::SetListenerVolume(float volume) {
    listener = Clamp01(volume);
}

void LocalAudio::SetSourceVolume(int source, float volume) {
    Get(source).volume = Clamp01(volume);
}

void LocalAudio::PlayOneShot(int source, const AudioClipPtr& clip, int soundIndex, float volumeScale) {
    if (!clip) return;
    PlayedSound sound;
    sound.source = source;
    sound.clip = clip;
    sound.soundIndex = soundIndex;
    // Each factor lies in 0 to 1, so the product does too: listener 0.5, source 0.5 and scale 1
    // give 0.25. One zero factor makes the sound inaudible.
    sound.volume = listener * Get(source).volume * Clamp01(volumeScale);
    sound.audible = sound.volume > 0.0f;
    // A long run keeps only its recent history.
    if (plays.size() >= kMaxRecorded) plays.erase(plays.begin(), plays.begin() + kMaxRecorded / 2);
    // At 4096 entries the oldest 2048 have just been erased, so the list stays within the capacity
    // reserved in the constructor.
    plays.push_back(sound);
    if (sound.audible && soundIndex != kNoSoundIndex && HasOutputSink()) EmitOutput({{"sound", soundIndex}});
}

void LocalAudio::Play(int source, const AudioClipPtr& clip, bool loop) {
    SourceState& s = Get(source);
    s.clip = clip;
    s.loop = loop;
}

// Keeps the source's entry and thus its volume; ReleaseSource removes the entry, after which the
// volume reads as 1 again.
void LocalAudio::Stop(int source) {
    if (SourceState* s = Find(source)) {
        s->clip.reset();
        s->loop = false;
    }
}

bool LocalAudio::IsPlaying(int source) const {
    const SourceState* s = Find(source);
    return s && s->clip;
}

void LocalAudio::ReleaseSource(int source) {
    sources.erase(std::remove_if(sources.begin(), sources.end(),
                                 [source](const SourceState& s) { return s.id == source; }),
                  sources.end());
}

float LocalAudio::SourceVolume(int source) const {
    const SourceState* s = Find(source);
    return s ? s->volume : 1.0f;
}

AudioClipPtr LocalAudio::PlayingClip(int source) const {
    const SourceState* s = Find(source);
    return s ? s->clip : nullptr;
}

bool LocalAudio::IsLooping(int source) const {
    const SourceState* s = Find(source);
    return s && s->clip && s->loop;
}

bool LocalAudio::IsAudible(int source) const {
    const SourceState* s = Find(source);
    return s && s->clip && listener * s->volume > 0.0f;
}

std::vector<int> LocalAudio::HeardEffects() const {
    std::vector<int> out;
    for (const PlayedSound& p : plays)
        if (p.audible && p.soundIndex != kNoSoundIndex) out.push_back(p.soundIndex);
    return out;
}
