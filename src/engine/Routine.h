#pragma once
// Frame-stepped routines written as C++20 coroutines.
//
//   Routine Pattern::HandleZoomInit() {
//       co_await WaitSeconds(2.0f);
//       ZoomInItem();
//   }
//   zoomRoutine = StartRoutine(HandleZoomInit());
//
// Starting a routine runs its first step at once, up to its first co_await. A wait of t seconds
// resumes on the first frame at which t seconds of game time have passed since the wait began;
// NextFrame resumes on the next frame. A routine belongs to the component that started it and stops
// when that component is disabled or destroyed. Write routines as member functions; never as a
// coroutine lambda with captures, and never keep a reference parameter across a suspension.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "engine/Coroutine.h"

class Component;

class Routine {
  public:
    struct promise_type {
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }

        // Frames of ended routines are kept for the next ones of a like size, so that starting a
        // routine in play allocates nothing once as many have run at once.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
        /// Keeps at least `count` free frames of every size up to kReservedFrameBytes, so that the
        /// first routines of play allocate nothing either.
        static void ReserveFrames(int count);
        static constexpr std::size_t kReservedFrameBytes = 512;
        /// The address sanitizer sees every frame come and go: its builds keep no frames.
#if defined(__SANITIZE_ADDRESS__)
        static constexpr bool kPoolsFrames = false;
#else
        static constexpr bool kPoolsFrames = true;
#endif

        double resumeAt = 0.0;  // game time at which the routine may go on
        int suspendFrame = 0;   // frame in which it last suspended; it never resumes in that frame
        uint32_t waitFor = 0;   // id of a routine that must end first (0: none)
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle(other.handle) {
        other.handle = nullptr;
    }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    /// Hands the coroutine over to the caller, who must destroy it.
    Handle Release() {
        Handle h = handle;
        handle = nullptr;
        return h;
    }

  private:
    explicit Routine(Handle h) : handle(h) {}
    Handle handle;
};

/// Identifies a started routine. A default handle refers to nothing.
struct RoutineHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

/// co_await WaitSeconds(t): resume once t seconds of game time have passed.
struct WaitSeconds {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// co_await NextFrame(): resume on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// co_await WaitForRoutine(handle): resume on the first frame after that routine has ended.
struct WaitForRoutine {
    explicit WaitForRoutine(RoutineHandle r) : routine(r) {}
    RoutineHandle routine;
    bool await_ready() const noexcept { return !routine; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Runs the routines of one scene. Routines started while the scheduler ticks are first ticked on
/// the next frame.
class RoutineScheduler {
  public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    RoutineHandle Start(Component* owner, Routine routine);
    /// Stops a routine. Stopping an ended routine, or a default handle, does nothing. A routine may
    /// stop itself: it is then torn down as soon as its current step returns.
    void Stop(RoutineHandle handle);
    void StopAll(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    /// Number of routines of an owner (all owners when null) that are still running.
    int Count(const Component* owner = nullptr) const;

    void Tick();
    void Clear();
    /// Makes room for `count` routines at once.
    void Reserve(size_t count) { entries.reserve(count); }

  private:
    struct Entry {
        Routine::Handle handle;
        Component* owner;
        uint32_t id;
        bool running;  // inside resume() right now
        bool stopped;
    };
    Entry* FindEntry(uint32_t id);
    const Entry* FindEntry(uint32_t id) const;
    void Resume(size_t index);
    void Compact();

    std::vector<Entry> entries;
    uint32_t nextId = 1;
    bool ticking = false;
};
