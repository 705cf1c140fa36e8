/*
 * Supplies the current time from one replaceable source shared by the whole program, and converts
 * times to text and Unix seconds. Formatting goes through UnixSeconds, so fractions of a second
 * never reach the text.
 */
#include "engine/Clock.h"

#include <ctime>

namespace {
WallClockSource& Source() {
    static WallClockSource source;
    return source;
}

std::string Format(WallTime time, bool utc) {
    std::time_t t = static_cast<std::time_t>(UnixSeconds(time));
    std::tm tm{};
    if (utc)
        gmtime_r(&t, &tm);
    else
        localtime_r(&t, &tm);
    char text[40];
    std::strftime(text, sizeof text, utc ? "%Y-%m-%dT%H:%M:%SZ" : "%Y-%m-%dT%H:%M:%S", &tm);
    return text;
}
}  // namespace

WallTime WallClockNow() {
    return Source() ? Source()() : std::chrono::system_clock::now();
}

WallClockSource SetWallClock(WallClockSource source) {
    WallClockSource old = std::move(Source());
    // The moved-from function is in an unspecified state, so it must be overwritten before anyone
    // asks for the time.
    Source() = std::move(source);
    return old;
}

std::string FormatLocalTime(WallTime time) {
    return Format(time, false);
}

std::string FormatUtcTime(WallTime time) {
    return Format(time, true);
}

long long UnixSeconds(WallTime time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

WallTime FromUnixSeconds(long long seconds) {
    return WallTime(std::chrono::duration_cast<WallTime::duration>(std::chrono::seconds(seconds)));
}

FixedWallClock::FixedWallClock(WallTime now) : current(now) {
    // The source reads current through this, so Set and Advance show at once. Nested fixed clocks
    // must end in reverse order, since each restores the source it found.
    previous = SetWallClock([this] { return current; });
}

FixedWallClock::~FixedWallClock() {
    SetWallClock(std::move(previous));
}
