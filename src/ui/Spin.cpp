/*
 * Runs one endless routine that turns the object's yaw by 360 degrees per duration; OnEnable
 * fetches the transform before starting it.
 */
#include "ui/Spin.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

void Spin::OnEnable() {
    thisT = transform();
    if (!(duration > 0.0f)) LogWarning("Spin on " + name() + " needs a duration above 0: it stands still");
    turning = StartRoutine(Turn());
}

void Spin::RemapReferences(const CloneMap& map) {
    thisT = map.Remap(thisT);
}

Routine Spin::Turn() {
    while (true) {
        // Waiting a frame here keeps the loop from blocking the game, and a duration set later is
        // picked up.
        if (!(duration > 0.0f)) {
            co_await NextFrame();
            continue;
        }
        const float start = EulerFromQuaternion(thisT->rotation()).y;
        const float end = start + 360.0f;
        float t = 0.0f;
        while (t < duration) {
            t += Time::deltaTime;
            const float k = std::clamp(t / duration, 0.0f, 1.0f);
            // From a start of 350, half-way gives 530, which fmod brings back to 170.
            const float yaw = std::fmod(start + (end - start) * k, 360.0f);
            const Vector3 angles = EulerFromQuaternion(thisT->rotation());
            thisT->SetRotation(QuaternionFromEuler(Vector3(angles.x, yaw, angles.z)));
            co_await NextFrame();
        }
    }
}
