/*
 * Converts float sound to 16-bit clips, makes deferred clips on demand, hands out source ids and
 * owns the installed audio port.
 */
#include "ports/AudioPort.h"

#include "ports/LocalAudio.h"

#include <algorithm>
#include <cmath>

#include "ports/OutputEvents.h"

namespace {

std::unique_ptr<AudioPort>& Installed() {
    static std::unique_ptr<AudioPort> port = std::make_unique<LocalAudio>();
    return port;
}

// Full scale maps to 32767 either way, so -1 gives -32767 and 0.5 gives 16384. NaN and infinities
// become silence, since clamping would let NaN through to the integer conversion.
void ToPcm(const std::vector<float>& samples, std::vector<int16_t>& out) {
    out.clear();
    out.reserve(samples.size());
    for (float s : samples) {
        const float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        out.push_back(static_cast<int16_t>(std::lround(c * 32767.0f)));
    }
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromFloat(std::string name, const std::vector<float>& samples,
                                                int sampleRate) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    ToPcm(samples, clip->samples);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Deferred(std::string name, std::function<std::vector<float>()> make,
                                               int sampleRate) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    clip->make = std::move(make);
    return clip;
}

const std::vector<int16_t>& AudioClip::Ready() const {
    if (make && samples.empty()) {
        ToPcm(make(), samples);
        // Kept after ReleaseSamples(), so lengthSeconds() need not make the samples again.
        made = samples.size();
    }
    return samples;
}

void AudioClip::ReleaseSamples() const {
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // Clips without a maker are left alone because their samples could not be rebuilt.
    if (make) std::vector<int16_t>().swap(samples);
}

int AudioPort::NextSourceId() {
    static int next = 0;
    // The first id is 1.
    return ++next;
}

AudioPort& Audio() {
    return *Installed();
}

void SetAudio(std::unique_ptr<AudioPort> port) {
    Installed() = port ? std::move(port) : std::make_unique<LocalAudio>();
}

// LocalAudio ------------------------------------------------------------------------------------------
