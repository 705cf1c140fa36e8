#pragma once
// The haptics service: one short vibration pulse of a given length. The game sends 15 ms pulses
// while knitting and unpicking (only when vibration is switched on).
#include <memory>

class HapticsPort {
  public:
    virtual ~HapticsPort() = default;
    virtual void Pulse(int milliseconds) = 0;
};

/// The installed haptics port (the desktop one until another is installed).
HapticsPort& Haptics();
void SetHaptics(std::unique_ptr<HapticsPort> port);
