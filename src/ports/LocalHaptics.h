#pragma once
/// Desktop and headless form: nothing vibrates; each pulse is counted and reported as
/// {"haptic":15} (the pulse's length in milliseconds) on the output channel.
#include <memory>

#include "ports/HapticsPort.h"

class LocalHaptics : public HapticsPort {
  public:
    void Pulse(int milliseconds) override;
    int pulseCount() const { return pulses; }

  private:
    int pulses = 0;
};
