#pragma once
// Animation controllers: named states with clips, transitions on triggers, bools or the end of a
// clip, and events that call an operation by name on the animated object's components at a time of
// a clip. The animator remembers what it was asked (state played, triggers, bools) so that tests and
// the headless runner can read it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"

class SceneObject;

struct AnimationEvent {
    float time;
    std::string function;
};

struct AnimationClip {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    /// Applies the pose at t seconds into the clip to the animated object (may be empty).
    std::function<void(SceneObject& target, float t)> sample;
    std::vector<AnimationEvent> events;
};

struct AnimatorTransition {
    std::string from;       // empty: from any state
    std::string trigger;    // taken when this trigger is set (and consumes it)
    std::string boolParam;  // taken when this bool has boolValue
    bool boolValue = true;
    bool atEnd = false;  // taken when the clip has played to its end
    std::string to;
};

struct AnimatorController {
    std::string name;
    std::vector<AnimationClip> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;

    const AnimationClip* FindState(std::string_view state) const;
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

class Animator : public ComponentBase<Animator> {
  public:
    /// Set before the animator's first frame: an animator whose clip has ended and that has no
    /// transition to take sleeps until Play, SetTrigger or SetBool.
    AnimatorControllerPtr controller;
    float speed = 1.0f;

    /// Jumps to a state at once.
    void Play(std::string_view state);
    void SetTrigger(std::string_view trigger);
    void ResetTrigger(std::string_view trigger);
    void SetBool(std::string_view param, bool value);
    bool GetBool(std::string_view param) const;

    const std::string& currentState() const { return state; }
    float stateTime() const { return time; }
    /// The last state asked for with Play, and how many times Play was called.
    const std::string& lastPlayed() const { return lastPlayedState; }
    int playCount() const { return plays; }
    /// The triggers set, in order (the latest kTriggerHistory of them).
    const std::vector<std::string>& triggerHistory() const { return triggers; }
    static constexpr size_t kTriggerHistory = 64;
    bool IsTriggerPending(std::string_view trigger) const;

    void Start() override;
    void Update() override;
    /// Advances the animation by dt seconds (Update does this with the frame time).
    void Advance(float dt);

  private:
    void EnterState(std::string_view name);
    void ApplyPose();
    /// A transition that the next Advance would take.
    bool TransitionReady() const;

    std::string state;
    std::string lastPlayedState;
    const AnimationClip* clip = nullptr;
    float time = 0.0f;
    int plays = 0;
    bool finished = false;
    std::vector<std::string> triggers;
    std::vector<std::string> pendingTriggers;
    std::vector<std::pair<std::string, bool>> bools;
};
