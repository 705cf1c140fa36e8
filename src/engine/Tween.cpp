/*
 * Runs timed changes of transforms and plain numbers. Creating a tween takes a record from the
 * spare list or the heap and returns a handle that holds an id, which is looked up again on use.
 * Tick adds frame time to each playing top-level tween, Evaluate turns that time into loop and
 * eased progress, and ApplyProgress writes the value out; a sequence instead evaluates its
 * children at its own time. Ending or killing a tween flags its record, and Compact later moves it
 * to the spare list, held off while Tick walks the records.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/Transform.h"

// The Back curves leave the 0 to 1 range: InBack at t = 0.5 gives 2.70158 * 0.125 - 1.70158 *
// 0.25, about -0.088, so a move first backs away from its end.
float EaseValue(Ease ease, float t) {
    constexpr float kBack = 1.70158f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi * 0.5f);
        case Ease::OutSine:
            return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0f) * 0.5f;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) * 0.5f;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0f - std::pow(1.0f - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) * 0.5f;
        case Ease::InBack:
            return (kBack + 1.0f) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
        }
    }
    return t;
}

// ---- TweenHandle ------------------------------------------------------------------------------

#define TWEEN_DATA(d)                                \
    auto* d = manager ? manager->Find(id) : nullptr; \
    if (!d) return *this

TweenHandle& TweenHandle::SetEase(Ease ease) {
    TWEEN_DATA(d);
    d->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    TWEEN_DATA(d);
    d->loops = loops == 0 ? 1 : loops;
    d->loopType = type;
    return *this;
}

TweenHandle& TweenHandle::SetFrom(const Vector3& from) {
    TWEEN_DATA(d);
    d->from = from;
    d->hasFrom = true;
    return *this;
}

TweenHandle& TweenHandle::SetFrom(float from) {
    return SetFrom(Vector3(from));
}

// A child of a sequence is not redrawn here: its time comes from the sequence, and Tick does not
// advance its own elapsed, so evaluating at elapsed could throw it back. While still running, it
// takes the new end at the sequence's next step.
TweenHandle& TweenHandle::ChangeEnd(const Vector3& to) {
    TWEEN_DATA(d);
    d->to = to;
    // Applied at once, so that what is drawn next follows the new end.
    if (d->begun && !d->inSequence) manager->Evaluate(id, d->elapsed);
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    TWEEN_DATA(d);
    d->delay = seconds;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    TWEEN_DATA(d);
    d->onComplete = std::move(callback);
    return *this;
}

TweenHandle& TweenHandle::SetOwner(Component* owner) {
    TWEEN_DATA(d);
    d->owner = owner;
    for (const auto& child : d->children)
        if (auto* c = manager->Find(child.id)) c->owner = owner;
    return *this;
}

// With a duration of 1.5 and InOutSine, a time of 0.75 gives t = 0.5 and an eased 0.5, halfway to
// the end. A time at or past the whole run finishes the tween, and the handle is dead afterwards.
TweenHandle& TweenHandle::Goto(float time, bool play) {
    TWEEN_DATA(d);
    d->elapsed = std::max(0.0f, time);
    d->delay = 0.0f;
    d->playing = play;
    if (manager->Evaluate(id, d->elapsed)) manager->Finish(id);
    return *this;
}

// The child's delay, loops and length are read now, so set them before adding it. After a child of
// 1 s, one of 2 s with a delay of 0.5 starts at 1.5 and moves the end to 3.5. Both must share a
// manager, since the child's id is looked up in this one.
TweenHandle& TweenHandle::Append(TweenHandle tween) {
    TWEEN_DATA(d);
    auto* child = manager->Find(tween.id);
    if (!child || d->kind != TweenManager::Kind::Sequence) return *this;
    child->inSequence = true;
    child->owner = d->owner;
    const float start = d->sequenceEnd + child->delay;
    child->delay = 0.0f;
    d->children.push_back({tween.id, start});
    d->lastAppendStart = start;
    d->sequenceEnd = std::max(d->sequenceEnd, start + manager->TotalDuration(*child));
    d->duration = d->sequenceEnd;
    return *this;
}

// Starts alongside the last appended child, not after it. lastAppendStart stays as it is, so
// several joins line up with the same child, and max keeps a shorter one from pulling the end
// back.
TweenHandle& TweenHandle::Join(TweenHandle tween) {
    TWEEN_DATA(d);
    auto* child = manager->Find(tween.id);
    if (!child || d->kind != TweenManager::Kind::Sequence) return *this;
    child->inSequence = true;
    child->owner = d->owner;
    const float start = d->lastAppendStart + child->delay;
    child->delay = 0.0f;
    d->children.push_back({tween.id, start});
    d->sequenceEnd = std::max(d->sequenceEnd, start + manager->TotalDuration(*child));
    d->duration = d->sequenceEnd;
    return *this;
}

TweenHandle& TweenHandle::AppendInterval(float seconds) {
    if (!manager) return *this;
    return Append(manager->Create(TweenManager::Kind::Interval, nullptr, seconds));
}

// lastAppendStart moves too, so that a later Join still lines up. Starts of 0 and 1 with an end of
// 2 become 0.5, 1.5 and 2.5 after an interval of 0.5.
TweenHandle& TweenHandle::PrependInterval(float seconds) {
    TWEEN_DATA(d);
    for (auto& child : d->children) child.start += seconds;
    d->sequenceEnd += seconds;
    d->lastAppendStart += seconds;
    d->duration = d->sequenceEnd;
    return *this;
}

// A child of length 0 is over as soon as the sequence reaches its start, and its onComplete
// carries the callback; the completed flag then keeps it from running again.
TweenHandle& TweenHandle::AppendCallback(std::function<void()> callback) {
    if (!manager) return *this;
    TweenHandle cb = manager->Create(TweenManager::Kind::Callback, nullptr, 0.0f);
    cb.OnComplete(std::move(callback));
    return Append(cb);
}

#undef TWEEN_DATA

// Completing applies the end state and runs onComplete; a plain kill leaves values where they are
// and runs no callback.
void TweenHandle::Kill(bool complete) {
    auto* d = manager ? manager->Find(id) : nullptr;
    if (!d) return;
    if (complete) {
        manager->Evaluate(id, manager->TotalDuration(*d));
        manager->Finish(id);
        return;
    }
    d->killed = true;
    for (const auto& child : d->children)
        if (auto* c = manager->Find(child.id)) c->killed = true;
    // Tick walks the records by index, so they must not shift under it; it compacts by itself when
    // done.
    if (!manager->ticking) manager->Compact();
}

bool TweenHandle::IsActive() const {
    return manager && manager->Find(id) != nullptr;
}

bool TweenHandle::IsPlaying() const {
    auto* d = manager ? manager->Find(id) : nullptr;
    return d && d->playing;
}

float TweenHandle::Duration() const {
    auto* d = manager ? manager->Find(id) : nullptr;
    return d ? d->duration : 0.0f;
}

float TweenHandle::Elapsed() const {
    auto* d = manager ? manager->Find(id) : nullptr;
    return d ? d->elapsed : 0.0f;
}

// ---- TweenManager -----------------------------------------------------------------------------

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

// Live tweens count towards the total: with 10 live and a count of 64, spare is filled up to 54.
void TweenManager::Reserve(size_t count, size_t steps) {
    tweens.reserve(count);
    spare.reserve(count);
    while (tweens.size() + spare.size() < count) {
        auto d = std::make_unique<Data>();
        d->children.reserve(steps);
        spare.push_back(std::move(d));
    }
    for (auto& d : spare) d->children.reserve(steps);
}

TweenHandle TweenManager::Create(Kind kind, Transform* target, float duration) {
    std::unique_ptr<Data> d;
    if (spare.empty()) {
        d = std::make_unique<Data>();
    } else {
        d = std::move(spare.back());
        spare.pop_back();
        // Resetting the record would drop the list's memory, so the list is taken out first and
        // put back empty.
        std::vector<Child> children = std::move(d->children);
        children.clear();
        *d = Data{};
        d->children = std::move(children);
    }
    // A reused record gets a new id too, so old handles do not reach it, and adding at the back
    // keeps tweens sorted for Find.
    d->id = nextId++;
    d->kind = kind;
    d->target = target;
    d->duration = std::max(0.0f, duration);
    if (kind == Kind::Sequence || kind == Kind::Interval || kind == Kind::Callback) d->ease = Ease::Linear;
    const uint32_t id = d->id;
    tweens.push_back(std::move(d));
    return TweenHandle(this, id);
}

TweenHandle TweenManager::LocalMove(Transform* target, const Vector3& to, float duration) {
    TweenHandle h = Create(Kind::LocalMove, target, duration);
    Find(h.Id())->to = to;
    return h;
}

TweenHandle TweenManager::Move(Transform* target, const Vector3& to, float duration) {
    TweenHandle h = Create(Kind::Move, target, duration);
    Find(h.Id())->to = to;
    return h;
}

TweenHandle TweenManager::LocalMoveAxis(Transform* target, int axis, float to, float duration) {
    assert(axis >= 0 && axis < 3);
    TweenHandle h = Create(Kind::LocalMoveAxis, target, duration);
    Data* d = Find(h.Id());
    d->axis = axis;
    d->to = Vector3(to);
    return h;
}

TweenHandle TweenManager::Scale(Transform* target, const Vector3& to, float duration) {
    TweenHandle h = Create(Kind::Scale, target, duration);
    Find(h.Id())->to = to;
    return h;
}

TweenHandle TweenManager::Value(float from, float to, float duration, std::function<void(float)> setter) {
    TweenHandle h = Create(Kind::Value, nullptr, duration);
    Data* d = Find(h.Id());
    d->from = Vector3(from);
    d->hasFrom = true;
    d->to = Vector3(to);
    d->setter = std::move(setter);
    return h;
}

TweenHandle TweenManager::Sequence() {
    return Create(Kind::Sequence, nullptr, 0.0f);
}

TweenManager::Data* TweenManager::Find(uint32_t id) {
    return const_cast<Data*>(std::as_const(*this).Find(id));
}

const TweenManager::Data* TweenManager::Find(uint32_t id) const {
    // Binary search, which needs the records sorted by id. One flagged as killed counts as gone
    // even before Compact moves it out.
    auto it =
        std::lower_bound(tweens.begin(), tweens.end(), id,
                         [](const std::unique_ptr<Data>& d, uint32_t wanted) { return d->id < wanted; });
    if (it == tweens.end() || (*it)->id != id || (*it)->killed) return nullptr;
    return it->get();
}

// An endless tween has an infinite length, so in a sequence the steps appended after it are never
// reached.
float TweenManager::TotalDuration(const Data& d) const {
    if (d.loops < 0) return std::numeric_limits<float>::infinity();
    return d.duration * static_cast<float>(d.loops);
}

// Runs at the first evaluation, not at creation, so a tween chained after another starts from
// where that one left the target.
void TweenManager::Begin(Data& d) {
    d.begun = true;
    if (d.hasFrom || !d.target) return;
    switch (d.kind) {
        case Kind::LocalMove:
            d.from = d.target->localPosition();
            break;
        case Kind::Move:
            d.from = d.target->position();
            break;
        case Kind::LocalMoveAxis:
            d.from = Vector3(d.target->localPosition()[d.axis]);
            break;
        case Kind::Scale:
            d.from = d.target->localScale();
            break;
        default:
            break;
    }
}

void TweenManager::ApplyProgress(Data& d, float e) {
    const Vector3 value = d.from + (d.to - d.from) * e;
    switch (d.kind) {
        case Kind::LocalMove:
            d.target->SetLocalPosition(value);
            break;
        case Kind::Move:
            d.target->SetPosition(value, d.parents);
            break;
        case Kind::LocalMoveAxis: {
            // Read afresh at each step, so that the other two coordinates stay free for other
            // tweens or game code.
            Vector3 p = d.target->localPosition();
            p[d.axis] = value.x;
            d.target->SetLocalPosition(p);
            break;
        }
        case Kind::Scale:
            d.target->SetLocalScale(value);
            break;
        case Kind::Value:
            if (d.setter) d.setter(value.x);
            break;
        default:
            break;
    }
}

bool TweenManager::Evaluate(uint32_t id, float time) {
    Data* d = Find(id);
    if (!d) return true;
    return Evaluate(*d, time);
}

bool TweenManager::Evaluate(Data& alive, float time) {
    Data* d = &alive;
    const uint32_t id = d->id;
    if (d->kind == Kind::Sequence) {
        // Children begin when the sequence reaches them, so each reads its start value then.
        // A child's step and its callback may kill or make tweens: the sequence is looked up
        // again after one has run, and only then.
        const size_t count = d->children.size();
        bool found = true;
        for (size_t i = 0; i < count; ++i) {
            if (!found) {
                d = Find(id);
                if (!d) return true;
                found = true;
            }
            const Child child = d->children[i];
            // Not a break, because the list is not sorted by start: a join delayed by 2 s may
            // stand before one without a delay.
            if (time < child.start) continue;
            Data* c = Find(child.id);
            if (!c || c->completed) continue;
            found = false;
            // Held to the child's length: one that starts at 0.5 and lasts 1 gets 1, not 1.5, when
            // the sequence is at 2, and so lands on its end.
            const float childTime = std::min(time - child.start, TotalDuration(*c));
            if (Evaluate(*c, childTime)) {
                c = Find(child.id);
                if (c && !c->completed) {
                    c->completed = true;
                    std::function<void()> cb = c->onComplete;
                    if (cb) cb();
                }
            }
        }
        d = Find(id);
        return !d || time >= d->sequenceEnd;
    }
    if (d->kind == Kind::Interval || d->kind == Kind::Callback) return time >= d->duration;

    if (!d->begun) Begin(*d);
    const float total = TotalDuration(*d);
    if (d->duration <= 0.0f) {
        ApplyProgress(*d, 1.0f);
        return true;
    }
    bool done = false;
    float loopIndex = std::floor(time / d->duration);
    float local = time - loopIndex * d->duration;
    // At the end, floor would give the start of a loop that does not exist. Two yoyo loops of 1 s
    // at time 2 come out as loop 2, local 0; this makes them loop 1, local 1, and the flip below
    // then gives t = 0, back at the start value.
    if (time >= total) {
        done = true;
        loopIndex = static_cast<float>(d->loops - 1);
        local = d->duration;
    }
    float t = local / d->duration;
    if (d->loopType == LoopType::Yoyo && static_cast<long long>(loopIndex) % 2 == 1) t = 1.0f - t;
    ApplyProgress(*d, EaseValue(d->ease, t));
    return done;
}

void TweenManager::Finish(uint32_t id) {
    Data* d = Find(id);
    if (!d) return;
    d->completed = true;
    // Moved out so that the callback survives its record being cleared, and run last, when Find no
    // longer returns this tween.
    std::function<void()> cb = std::move(d->onComplete);
    d->killed = true;
    for (const auto& child : d->children)
        if (auto* c = Find(child.id)) c->killed = true;
    if (cb) cb();
}

void TweenManager::Tick(float dt) {
    ticking = true;
    // Tweens that callbacks make during the walk wait for the next frame.
    const size_t n = tweens.size();
    for (size_t i = 0; i < n; ++i) {
        Data* d = tweens[i].get();
        if (d->killed || d->inSequence || !d->playing) continue;
        float step = dt;
        if (d->delay > 0.0f) {
            d->delay -= step;
            if (d->delay > 0.0f) continue;
            // The part of the frame past the delay still counts: with 0.1 left and a dt of 0.25,
            // the tween advances by 0.15.
            step = -d->delay;
            d->delay = 0.0f;
        }
        d->elapsed += step;
        const uint32_t id = d->id;
        if (Evaluate(*d, d->elapsed)) Finish(id);
    }
    ticking = false;
    Compact();
}

// Survivors slide forward in order, which Find relies on: records 1, 2 (killed) and 3 become 1 and
// 3, and 2 goes to spare.
void TweenManager::Compact() {
    size_t kept = 0;
    for (size_t i = 0; i < tweens.size(); ++i) {
        if (!tweens[i]->killed) {
            if (kept != i) tweens[kept] = std::move(tweens[i]);
            ++kept;
            continue;
        }
        // What the callbacks hold goes now, as it went with the tween before.
        tweens[i]->onComplete = nullptr;
        tweens[i]->setter = nullptr;
        spare.push_back(std::move(tweens[i]));
    }
    tweens.resize(kept);
}

// Children of sequences match as well; their sequence keeps its timing and passes over a child
// that is gone.
void TweenManager::KillTarget(const Transform* target, bool complete) {
    for (size_t i = 0; i < tweens.size(); ++i) {
        Data* d = tweens[i].get();
        if (d->killed || d->target != target) continue;
        if (complete) {
            const uint32_t id = d->id;
            Evaluate(id, TotalDuration(*d));
            Finish(id);
        } else {
            d->killed = true;
        }
    }
    if (!ticking) Compact();
}

void TweenManager::KillOwner(const Component* owner) {
    for (auto& d : tweens)
        if (d->owner == owner) d->killed = true;
    if (!ticking) Compact();
}

void TweenManager::SetOwnerPlaying(const Component* owner, bool playing) {
    for (auto& d : tweens)
        if (d->owner == owner && !d->killed) d->playing = playing;
}

void TweenManager::KillAll() {
    for (auto& d : tweens) d->killed = true;
    if (!ticking) Compact();
}

int TweenManager::ActiveCount() const {
    int n = 0;
    for (const auto& d : tweens)
        if (!d->killed && !d->inSequence) ++n;
    return n;
}

// Includes children inside sequences, unlike ActiveCount, since a sequence itself has no target.
int TweenManager::CountOnTarget(const Transform* target) const {
    int n = 0;
    for (const auto& d : tweens)
        if (!d->killed && d->target == target) ++n;
    return n;
}
