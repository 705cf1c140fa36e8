/*
 * Plays a controller's clips on a scene object. Each frame Advance takes at most one transition,
 * the first in list order that is ready, moves the time, sends the events passed and applies the
 * pose, so handlers run before that frame's pose. SetTrigger and SetBool only store their values
 * for the next Advance to test. Once the clip is missing or finished and no transition is ready,
 * Update puts the animator to sleep.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"
#include "engine/Time.h"

const AnimationClip* AnimatorController::FindState(std::string_view s) const {
    for (const AnimationClip& c : states)
        if (c.name == s) return &c;
    return nullptr;
}

void Animator::Start() {
    if (state.empty() && controller && !controller->defaultState.empty())
        EnterState(controller->defaultState);
}

void Animator::Play(std::string_view s) {
    WakeUpdates();
    lastPlayedState.assign(s.data(), s.size());
    ++plays;
    EnterState(s);
    ApplyPose();
}

void Animator::EnterState(std::string_view s) {
    state.assign(s.data(), s.size());
    time = 0.0f;
    finished = false;
    // An unknown name still becomes the state but leaves clip null, so nothing plays while
    // transitions are still tested. clip points into the controller's own states and is valid only
    // as long as they are.
    clip = controller ? controller->FindState(s) : nullptr;
}

void Animator::SetTrigger(std::string_view trigger) {
    WakeUpdates();
    // The history is for reading back what was asked; a long session keeps only the latest.
    if (triggers.size() >= kTriggerHistory) triggers.erase(triggers.begin());
    triggers.emplace_back(trigger);
    // A trigger set twice before it is consumed is in the history twice but pending once, so it
    // drives one transition.
    if (!IsTriggerPending(trigger)) pendingTriggers.emplace_back(trigger);
}

void Animator::ResetTrigger(std::string_view trigger) {
    pendingTriggers.erase(std::remove(pendingTriggers.begin(), pendingTriggers.end(), trigger),
                          pendingTriggers.end());
}

bool Animator::IsTriggerPending(std::string_view trigger) const {
    return std::find(pendingTriggers.begin(), pendingTriggers.end(), trigger) != pendingTriggers.end();
}

void Animator::SetBool(std::string_view param, bool value) {
    WakeUpdates();
    for (auto& b : bools)
        if (b.first == param) {
            b.second = value;
            return;
        }
    bools.emplace_back(std::string(param), value);
}

bool Animator::GetBool(std::string_view param) const {
    for (const auto& b : bools)
        if (b.first == param) return b.second;
    return false;
}

void Animator::Update() {
    Advance(Time::deltaTime);
    // Most animators of a scene stand still at the end of a clip; they cost nothing until asked.
    if (controller && (!clip || finished) && !TransitionReady()) SleepUpdates();
}

// Repeats the tests of Advance without consuming the trigger. The two must change together: a
// condition missing here would let the animator sleep through a transition.
bool Animator::TransitionReady() const {
    for (const AnimatorTransition& tr : controller->transitions) {
        if (!tr.from.empty() && tr.from != state) continue;
        if (tr.from.empty() && tr.to == state && tr.trigger.empty()) continue;
        if (!tr.trigger.empty()) {
            if (IsTriggerPending(tr.trigger)) return true;
        } else if (!tr.boolParam.empty()) {
            if (GetBool(tr.boolParam) == tr.boolValue && tr.to != state) return true;
        } else if (tr.atEnd) {
            if (clip && !clip->loop && time >= clip->length) return true;
        }
    }
    return false;
}

void Animator::Advance(float dt) {
    if (!controller) return;
    // Transitions first, so a trigger set during the frame shows on this frame.
    for (const AnimatorTransition& tr : controller->transitions) {
        if (!tr.from.empty() && tr.from != state) continue;
        // Without this, an any-state transition at the end of a clip would keep re-entering its
        // own state. One with a trigger may restart it.
        if (tr.from.empty() && tr.to == state && tr.trigger.empty()) continue;
        bool take = false;
        if (!tr.trigger.empty()) {
            take = IsTriggerPending(tr.trigger);
            if (take) ResetTrigger(tr.trigger);
        } else if (!tr.boolParam.empty()) {
            take = GetBool(tr.boolParam) == tr.boolValue && tr.to != state;
        } else if (tr.atEnd) {
            take = clip && !clip->loop && time >= clip->length;
        }
        if (take) {
            EnterState(tr.to);
            break;
        }
    }
    if (!clip || finished) return;

    const float before = time;
    time += dt * speed;
    // Events whose time the clip passed this frame (a looping clip fires them again each loop).
    const float length = std::max(clip->length, 1e-6f);
    // The state before the first event of the frame, kept only when one fires.
    std::string stateAtStart;
    bool fired = false;
    for (const AnimationEvent& e : clip->events) {
        bool crossed;
        if (clip->loop) {
            // b may pass the end of the loop, so the second test looks one loop ahead: with length
            // 1, going from 0.9 to 1.1, an event at 0.05 is tested as 1.05 and fires.
            const float a = std::fmod(before, length), b = a + (time - before);
            crossed = (e.time >= a && e.time < b) || (e.time + length >= a && e.time + length < b);
        } else {
            crossed = e.time >= before && e.time < time;
            if (before == 0.0f && e.time == 0.0f) crossed = true;
        }
        if (crossed && sceneObject()) {
            if (!fired) {
                stateAtStart = state;
                fired = true;
            }
            sceneObject()->SendMessage(e.function);
            // After a handler calls Play, time belongs to the new state, so the old clip's
            // remaining events must not be tested against it.
            if (state != stateAtStart) return;  // the event changed the state
        }
    }
    if (!clip->loop && time >= clip->length) {
        time = std::max(time, clip->length);
        ApplyPose();
        // time stays at or past the length, so the next Advance can still take an atEnd
        // transition.
        finished = true;
        return;
    }
    ApplyPose();
}

void Animator::ApplyPose() {
    if (!clip || !clip->sample || !sceneObject()) return;
    // At time 2.5 a clip of length 1 is sampled at 0.5 when it loops and at 1 when it does not.
    const float t =
        clip->loop ? std::fmod(time, std::max(clip->length, 1e-6f)) : std::min(time, clip->length);
    clip->sample(*sceneObject(), t);
}
