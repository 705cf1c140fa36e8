/*
 * Counts every pulse before reporting it, whether or not a sink listens.
 */
#include "ports/LocalHaptics.h"

#include "ports/OutputEvents.h"

void LocalHaptics::Pulse(int milliseconds) {
    ++pulses;
    EmitOutput({{"haptic", milliseconds}});
}
