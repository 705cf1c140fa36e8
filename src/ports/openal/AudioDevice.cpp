#include "ports/openal/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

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
    context = alcCreateContext(device, nullptr);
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
