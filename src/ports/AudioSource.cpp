/*
 * Forwards a scene object's sound calls to the installed audio port under the id drawn at
 * construction. The source keeps its own volume and sends it again before each play, so a newly
 * installed port starts with the right level.
 */
#include "ports/AudioSource.h"

#include <algorithm>

AudioSource::AudioSource() : id(AudioPort::NextSourceId()) {}

// Takes a fresh id, as sharing one would let either source stop or release the other's sound.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentBase<AudioSource>(other),
      clip(other.clip),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      id(AudioPort::NextSourceId()),
      volumeValue(other.volumeValue) {}

AudioSource::~AudioSource() {
    Audio().ReleaseSource(id);
}

void AudioSource::SetVolume(float value) {
    // Written so that NaN fails the comparison and becomes 0.
    volumeValue = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
    Audio().SetSourceVolume(id, volumeValue);
}

void AudioSource::Play() {
    if (!clip) return;
    Audio().SetSourceVolume(id, volumeValue);
    Audio().Play(id, clip, loop);
}

void AudioSource::Stop() {
    Audio().Stop(id);
}

bool AudioSource::isPlaying() const {
    return Audio().IsPlaying(id);
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, int soundIndex, float volumeScale) {
    if (!oneShot) return;
    // The port may be new (or may have been replaced) since the volume was last set.
    Audio().SetSourceVolume(id, volumeValue);
    Audio().PlayOneShot(id, oneShot, soundIndex, volumeScale);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}
