/*
 * Owns the installed haptics port, a LocalHaptics until replaced; SetHaptics destroys the old one,
 * so Haptics() references should not be stored.
 */
#include "ports/HapticsPort.h"

#include "ports/LocalHaptics.h"

#include "ports/OutputEvents.h"

namespace {

std::unique_ptr<HapticsPort>& Installed() {
    static std::unique_ptr<HapticsPort> port = std::make_unique<LocalHaptics>();
    return port;
}
}  // namespace

HapticsPort& Haptics() {
    return *Installed();
}

void SetHaptics(std::unique_ptr<HapticsPort> port) {
    Installed() = port ? std::move(port) : std::make_unique<LocalHaptics>();
}
