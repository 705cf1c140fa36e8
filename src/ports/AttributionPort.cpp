/*
 * Owns the installed attribution port, creating a LocalAttribution on first use.
 */
#include "ports/AttributionPort.h"

#include "ports/LocalAttribution.h"

#include "engine/Clock.h"
#include "ports/OutputEvents.h"

namespace {

std::unique_ptr<AttributionPort>& Installed() {
    static std::unique_ptr<AttributionPort> port = std::make_unique<LocalAttribution>();
    return port;
}
}  // namespace

AttributionPort& Attribution() {
    return *Installed();
}

void SetAttribution(std::unique_ptr<AttributionPort> port) {
    // Replacing destroys the old port, so earlier Attribution() references become invalid.
    Installed() = port ? std::move(port) : std::make_unique<LocalAttribution>();
}
