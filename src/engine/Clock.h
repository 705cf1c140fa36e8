#pragma once
// The wall clock: the local date and time that services stamp on what they keep (reminder fire
// times, log lines). Game time is Time.h; this is the calendar. Tests and the headless runner fix it
// so that a run's output does not depend on when it ran.
#include <chrono>
#include <functional>
#include <string>

using WallTime = std::chrono::system_clock::time_point;
using WallClockSource = std::function<WallTime()>;

/// Now, from the installed source (the system clock unless one was set).
WallTime WallClockNow();
/// Replaces the source and returns the previous one; an empty source restores the system clock.
WallClockSource SetWallClock(WallClockSource source);

/// "2026-12-23T10:00:00" in the local time zone (no zone suffix), as a notification's fire time.
std::string FormatLocalTime(WallTime time);
/// "2026-12-23T10:00:00Z" in UTC, for log stamps.
std::string FormatUtcTime(WallTime time);
/// Whole seconds since 1970-01-01 UTC.
long long UnixSeconds(WallTime time);
WallTime FromUnixSeconds(long long seconds);

/// Installs a fixed clock while alive (tests); restores the previous source when destroyed.
class FixedWallClock {
  public:
    explicit FixedWallClock(WallTime now);
    ~FixedWallClock();
    FixedWallClock(const FixedWallClock&) = delete;
    FixedWallClock& operator=(const FixedWallClock&) = delete;
    void Set(WallTime t) { current = t; }
    void Advance(std::chrono::seconds by) { current += by; }

  private:
    WallTime current;
    WallClockSource previous;
};
