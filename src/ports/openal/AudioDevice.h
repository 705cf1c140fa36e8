#pragma once
// The OpenAL output. Machines without a sound card are common (servers, CI, some laptops): when no
// device opens the game logs it once and runs silent.
struct ALCdevice_struct;
struct ALCcontext_struct;

class AudioDevice {
  public:
    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// Opens the default device and makes its context current. False (logged once) when silent.
    bool Open();
    void Close();
    bool isOpen() const { return context != nullptr; }

  private:
    ALCdevice_struct* device = nullptr;
    ALCcontext_struct* context = nullptr;
};
