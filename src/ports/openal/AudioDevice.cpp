#include "ports/openal/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/efx.h>)
#include <AL/efx.h>  // not in the page's OpenAL, which has no effects
#endif

#include "engine/Log.h"

AudioDevice::~AudioDevice() {
    Close();
}

bool AudioDevice::Open() {
    if (context) return true;
    device = alcOpenDevice(nullptr);
    if (!device) {
        LogInfo("no audio device: the game runs silent");
        return false;
    }
    const ALCint* attributes = nullptr;
#ifdef ALC_MAX_AUXILIARY_SENDS
    // The game plays no effects: without auxiliary sends every one of the mixer's voices, which
    // OpenAL Soft makes all at once, is smaller (0.7 MiB in all).
    const ALCint noSends[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    if (alcIsExtensionPresent(device, "ALC_EXT_EFX")) attributes = noSends;
#endif
    context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        LogInfo("the audio device gives no context: the game runs silent");
        Close();
        return false;
    }
    return true;
}

void AudioDevice::Close() {
    if (context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        context = nullptr;
    }
    if (device) {
        alcCloseDevice(device);
        device = nullptr;
    }
}
