#pragma once
// The page's haptics port: navigator.vibrate where the browser has it (Android), nothing where it
// does not (iOS Safari). The game only pulses while its vibration setting is on. Each pulse is also
// reported on the output channel as the local port reports it ({"haptic":15}).
#include "ports/HapticsPort.h"

class WebHaptics : public HapticsPort {
  public:
    void Pulse(int milliseconds) override;
};
