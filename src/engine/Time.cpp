/*
 * Keeps the shared game clock; right after Reset, currentFrame() gives -1, before frame 0.
 */
#include "engine/Time.h"

float Time::time = 0.0f;
double Time::timeAsDouble = 0.0;
float Time::deltaTime = 0.0f;
int Time::frameCount = 0;
bool Time::inFrame = false;

void Time::Reset() {
    time = 0.0f;
    timeAsDouble = 0.0;
    deltaTime = 0.0f;
    frameCount = 0;
    inFrame = false;
}
