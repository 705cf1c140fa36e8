/*
 * Runs coroutines as game routines: Start takes over a routine's frame and runs its first step at
 * once, and Tick later resumes those whose wait is over. The awaiters do no scheduling themselves;
 * they write a wake time, the current frame number and perhaps a routine id into the promise,
 * which Tick reads back. Entries are found by id rather than by pointer, because a step may start
 * or stop other routines and move the vector. Frame memory is recycled through per-size free
 * lists.
 */
#include "engine/Routine.h"

#include <algorithm>
#include <cassert>

#include "engine/Time.h"

namespace {
// Game time is a sum of float steps; a wait of 0.15 s at 60 frames a second must not slip a frame.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

namespace {

// Routine frames by size class (multiples of kFrameGrain bytes up to kMaxPooledFrame); a free frame
// holds the link to the next free one of its class. Routines live on the main thread only.
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kMaxPooledFrame = 4096;
struct FreeFrame {
    FreeFrame* next;
};
FreeFrame* freeFrames[kMaxPooledFrame / kFrameGrain + 1] = {};

// Rounds up to whole grains: 64 bytes give class 1, 65 give (65 + 63) / 64 = 2. The largest pooled
// size, 4096, gives 64, the last index of freeFrames.
std::size_t FrameClass(std::size_t size) {
    return (size + kFrameGrain - 1) / kFrameGrain;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    if (!kPoolsFrames || size > kMaxPooledFrame) return ::operator new(size);
    const std::size_t sizeClass = FrameClass(size);
    if (FreeFrame* frame = freeFrames[sizeClass]) {
        freeFrames[sizeClass] = frame->next;
        return frame;
    }
    // Allocates the whole class size, not just the requested bytes, since the block may later
    // serve a larger frame of the same class.
    return ::operator new(sizeClass* kFrameGrain);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    if (!kPoolsFrames || size > kMaxPooledFrame) {
        ::operator delete(frame);
        return;
    }
    const std::size_t sizeClass = FrameClass(size);
    auto* free = static_cast<FreeFrame*>(frame);
    free->next = freeFrames[sizeClass];
    freeFrames[sizeClass] = free;
}

// Tops each class up to count free frames; those already free are counted first, so a repeated
// call adds only what is lacking.
void Routine::promise_type::ReserveFrames(int count) {
    if (!kPoolsFrames) return;
    for (std::size_t sizeClass = 1; sizeClass <= FrameClass(kReservedFrameBytes); ++sizeClass) {
        int free = 0;
        for (FreeFrame* f = freeFrames[sizeClass]; f; f = f->next) ++free;
        for (; free < count; ++free) {
            auto* frame = static_cast<FreeFrame*>(::operator new(sizeClass* kFrameGrain));
            frame->next = freeFrames[sizeClass];
            freeFrames[sizeClass] = frame;
        }
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle) handle.destroy();
        handle = other.handle;
        other.handle = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle) handle.destroy();
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    // At time 10.0 a wait of 0.15 stores 10.149999, so a clock that sums to slightly under 10.15
    // still wakes the routine.
    h.promise().resumeAt = Time::timeAsDouble + seconds - kTimeEpsilon;
    h.promise().suspendFrame = Time::currentFrame();
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().resumeAt = 0.0;
    h.promise().suspendFrame = Time::currentFrame();
}

void WaitForRoutine::await_suspend(Routine::Handle h) const noexcept {
    h.promise().resumeAt = 0.0;
    h.promise().suspendFrame = Time::currentFrame();
    h.promise().waitFor = routine.id;
}

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    const uint32_t id = nextId++;
    // Skips 0 when the counter wraps, because a waitFor of 0 means no routine is awaited.
    if (nextId == 0) nextId = 1;
    entries.push_back(Entry{h, owner, id, false, false});
    Resume(entries.size() - 1);
    // A routine that finished or was stopped during its first step yields an empty handle.
    return IsRunning({id}) ? RoutineHandle{id} : RoutineHandle{};
}

void RoutineScheduler::Resume(size_t index) {
    Routine::Handle h = entries[index].handle;
    const uint32_t id = entries[index].id;
    entries[index].running = true;
    h.resume();
    // The step may have started routines, so the vector may have moved.
    Entry* e = FindEntry(id);
    assert(e);
    e->running = false;
    // A routine stopped during its own step was only marked, as a running coroutine must not be
    // destroyed; its frame is freed here, once it has suspended.
    if (h.done() || e->stopped) {
        h.destroy();
        e->handle = nullptr;
        e->stopped = true;
    }
    if (!ticking) Compact();
}

RoutineScheduler::Entry* RoutineScheduler::FindEntry(uint32_t id) {
    for (Entry& e : entries)
        if (e.id == id) return &e;
    return nullptr;
}

const RoutineScheduler::Entry* RoutineScheduler::FindEntry(uint32_t id) const {
    for (const Entry& e : entries)
        if (e.id == id) return &e;
    return nullptr;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!handle) return;
    Entry* e = FindEntry(handle.id);
    if (!e || e->stopped) return;
    e->stopped = true;
    if (!e->running) {
        e->handle.destroy();
        e->handle = nullptr;
    }
    if (!ticking) Compact();
}

// A null owner matches only routines started without one, whereas Count takes null to mean every
// owner.
void RoutineScheduler::StopAll(const Component* owner) {
    for (Entry& e : entries) {
        if (e.owner != owner || e.stopped) continue;
        e.stopped = true;
        if (!e.running) {
            e.handle.destroy();
            e.handle = nullptr;
        }
    }
    if (!ticking) Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    const Entry* e = handle ? FindEntry(handle.id) : nullptr;
    return e && !e->stopped;
}

int RoutineScheduler::Count(const Component* owner) const {
    int n = 0;
    for (const Entry& e : entries)
        if (!e.stopped && (!owner || e.owner == owner)) ++n;
    return n;
}

void RoutineScheduler::Tick() {
    ticking = true;
    // Routines started during this tick lie beyond n and have already run their first step.
    // Compact is held back while ticking, so the indices stay valid.
    const size_t n = entries.size();
    for (size_t i = 0; i < n; ++i) {
        if (entries[i].stopped) continue;
        const Routine::promise_type& p = entries[i].handle.promise();
        // A routine that suspended in this frame waits for a later one, even if its wake time has
        // already come.
        if (p.suspendFrame >= Time::frameCount) continue;
        if (p.waitFor != 0) {
            // An awaited routine that ended earlier in this same tick no longer counts as running,
            // so its waiter can go on without losing a frame.
            if (IsRunning({p.waitFor})) continue;
            entries[i].handle.promise().waitFor = 0;
        }
        if (Time::timeAsDouble < p.resumeAt) continue;
        Resume(i);
    }
    ticking = false;
    Compact();
}

void RoutineScheduler::Compact() {
    // A stopped entry that is still running stays, because Resume looks it up again after the
    // step.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const Entry& e) { return e.stopped && !e.running; }),
                  entries.end());
}

void RoutineScheduler::Clear() {
    for (Entry& e : entries) {
        if (e.handle && !e.running) e.handle.destroy();
        e.handle = nullptr;
        e.stopped = true;
    }
    entries.clear();
}
