#pragma once
// One line of a `knitshop sim` script, parsed. Parsing knows nothing of the scene: whether a NAME
// exists is decided when the command is carried out.
#include <cstdint>
#include <string>
#include <string_view>

struct SimCommand {
    enum class Kind { Wait, Frames, Press, Release, Click, Dump, Ads, Ad, Until, Quit };
    enum class AdKind { Rewarded, Interstitial };
    enum class AdAction { Watch, Close };

    Kind kind = Kind::Dump;
    /// wait: the seconds rounded to whole frames; frames: N; until: the time limit in frames.
    int64_t frames = 0;
    /// until: the time limit as written, in seconds (for messages).
    double seconds = 0.0;
    /// press, release, click, until: the object's name (may hold spaces).
    std::string name;
    /// ads: the kind of ad the network reports on.
    AdKind adKind = AdKind::Rewarded;
    /// ads: on (available / ready) or off; until: active (true) or inactive.
    bool on = false;
    /// ad: what happens to the ad on screen.
    AdAction adAction = AdAction::Watch;
};

struct SimLine {
    enum class Status { Command, Skip, Error };
    Status status = Status::Skip;
    SimCommand command;
    /// What was wrong, for Status::Error (without the line number).
    std::string error;
};

/// The default time limit of `until`, in seconds.
constexpr double kUntilDefaultSeconds = 60.0;

/// Parses one script line (without its line break; a trailing carriage return is ignored). Blank
/// lines and lines starting with '#' (after leading blanks) are skipped.
SimLine ParseSimLine(std::string_view line);

/// Seconds of game time as whole frames at the runner's fixed step (rounded to the nearest frame).
int64_t SecondsToFrames(double seconds);

/// Longest part of a script's own text that a message repeats, in bytes.
constexpr size_t kEchoLimit = 80;

/// A piece of a script line as a message repeats it, in double quotes: control characters, quotes
/// and backslashes escaped (\n, \t, \x1b, ...), and cut after kEchoLimit bytes (at a character
/// boundary) with the full length said, so that a terminal shows what was there and a huge line
/// does not flood it.
std::string EchoQuoted(std::string_view text);
