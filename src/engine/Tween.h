#pragma once
// Tweens: move, move along one axis and scale a transform over time with an easing curve, tween a
// plain value, loop (restart or yoyo), jump to a time, kill, and chain them in sequences with
// intervals and completion callbacks. Tweens advance with game time, after the routines of a frame.
//
//   scene->tweens().LocalMoveAxis(t, 2, z - 0.2f, 1.5f).SetFrom(z + 0.2f)
//        .SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo).Goto(0.75f, true);
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Transform.h"

class Transform;
class Component;
class TweenManager;

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack
};
float EaseValue(Ease ease, float t);

enum class LoopType { Restart, Yoyo };

/// Refers to a tween or sequence in its manager. Operations on a killed tween do nothing.
class TweenHandle {
  public:
    TweenHandle() = default;
    TweenHandle(TweenManager* manager, uint32_t id) : manager(manager), id(id) {}

    TweenHandle& SetEase(Ease ease);
    /// loops: how many times to play (-1 forever); yoyo plays every other loop backwards.
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// Start value instead of the one read when the tween begins.
    TweenHandle& SetFrom(const Vector3& from);
    TweenHandle& SetFrom(float from);
    /// A new end value: a tween under way keeps its start, its time and its curve, and lands there.
    TweenHandle& ChangeEnd(const Vector3& to);
    TweenHandle& SetDelay(float seconds);
    TweenHandle& OnComplete(std::function<void()> callback);
    /// Ties the tween to a component: it is killed when the component is destroyed.
    TweenHandle& SetOwner(Component* owner);
    /// Jumps to a time (seconds from the start, loops included) and applies it; keeps playing when
    /// play is true, pauses otherwise.
    TweenHandle& Goto(float time, bool play);

    // Sequences
    TweenHandle& Append(TweenHandle tween);
    TweenHandle& AppendInterval(float seconds);
    TweenHandle& PrependInterval(float seconds);
    TweenHandle& Join(TweenHandle tween);
    TweenHandle& AppendCallback(std::function<void()> callback);

    void Kill(bool complete = false);
    bool IsActive() const;
    bool IsPlaying() const;
    float Duration() const;
    float Elapsed() const;
    uint32_t Id() const { return id; }
    explicit operator bool() const { return IsActive(); }

  private:
    TweenManager* manager = nullptr;
    uint32_t id = 0;
};

class TweenManager {
  public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    TweenHandle LocalMove(Transform* target, const Vector3& to, float duration);
    TweenHandle Move(Transform* target, const Vector3& to, float duration);
    /// axis 0, 1, 2 = x, y, z of the local position.
    TweenHandle LocalMoveAxis(Transform* target, int axis, float to, float duration);
    TweenHandle Scale(Transform* target, const Vector3& to, float duration);
    TweenHandle Scale(Transform* target, float to, float duration) {
        return Scale(target, Vector3(to), duration);
    }
    TweenHandle Value(float from, float to, float duration, std::function<void(float)> setter);
    TweenHandle Sequence();

    void KillTarget(const Transform* target, bool complete = false);
    void KillOwner(const Component* owner);
    /// Holds every tween of the owner where it is (false), or lets them go on from there (true);
    /// tweens the owner makes later are not touched.
    void SetOwnerPlaying(const Component* owner, bool playing);
    void KillAll();
    int ActiveCount() const;
    int CountOnTarget(const Transform* target) const;

    void Tick(float dt);
    /// Makes room for `count` tweens at once, sequences of up to `steps` steps among them, so that
    /// making that many in play allocates nothing.
    void Reserve(size_t count, size_t steps);

  private:
    friend class TweenHandle;
    enum class Kind { LocalMove, Move, LocalMoveAxis, Scale, Value, Sequence, Interval, Callback };
    struct Child {
        uint32_t id;
        float start;
    };
    struct Data {
        uint32_t id;
        Kind kind;
        Transform* target = nullptr;
        int axis = 0;
        Vector3 from{0.0f}, to{0.0f};
        bool hasFrom = false;
        bool begun = false;
        float duration = 0.0f;
        float delay = 0.0f;
        float elapsed = 0.0f;
        int loops = 1;
        LoopType loopType = LoopType::Restart;
        Ease ease = Ease::OutQuad;
        bool playing = true;
        bool killed = false;
        bool inSequence = false;
        bool completed = false;
        Component* owner = nullptr;
        std::function<void()> onComplete;
        std::function<void(float)> setter;
        std::vector<Child> children;
        float sequenceEnd = 0.0f;  // end of the children appended so far
        float lastAppendStart = 0.0f;
        Transform::ParentPlacement parents;  // a world move's parents, kept from frame to frame
    };

    TweenHandle Create(Kind kind, Transform* target, float duration);
    Data* Find(uint32_t id);
    const Data* Find(uint32_t id) const;
    float TotalDuration(const Data& d) const;
    void Begin(Data& d);
    void ApplyProgress(Data& d, float eased);
    /// Sets the tween to `time` seconds into its whole run; returns true when the run is over.
    bool Evaluate(uint32_t id, float time);
    /// The same for a tween just found (alive), without looking it up again.
    bool Evaluate(Data& alive, float time);
    void Finish(uint32_t id);
    void Compact();

    /// In the order they were made, so by id.
    std::vector<std::unique_ptr<Data>> tweens;
    /// Finished tweens kept for the next ones (with their sequences' lists), so that making a
    /// tween in play allocates nothing once as many have run at once.
    std::vector<std::unique_ptr<Data>> spare;
    uint32_t nextId = 1;
    bool ticking = false;
};
