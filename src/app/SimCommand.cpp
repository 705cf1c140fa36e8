/*
 * Turns one line of a script into a SimLine: a skip, an error with its message, or a filled
 * SimCommand. ParseSimLine trims the line, splits off the first word and chooses a branch by it;
 * the branch checks its arguments and leaves through Ok or Error. Words and Trim hand out views
 * into the caller's line, so text that must outlive the call is copied into the result. Nothing is
 * remembered between calls, so each line is judged alone.
 */
#include "app/SimCommand.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "ports/FrameLoop.h"

namespace {

// Longest wait a script may ask for: 1000 hours of game time. Longer is a typo, not a session.
constexpr double kMaxSeconds = 1000.0 * 3600.0;

// A line feed is not a blank here: one left in the line would become part of a word.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The words are views into s, not copies; until relies on this to measure where a name ends.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsBlank(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !IsBlank(s[i])) ++i;
        // Trailing blanks bring i to the end with start equal to it; without this check they would
        // add an empty word.
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

// A plain decimal number of seconds: digits with an optional fraction, nothing else (no sign, no
// exponent, no "inf" or "nan").
bool ParseSeconds(std::string_view text, double* out) {
    if (text.empty()) return false;
    // At least one digit is required, so "5." and ".5" pass while "." alone fails.
    bool digits = false, dot = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return false;
        }
    }
    if (!digits) return false;
    // strtod reads up to a terminating zero, which a view does not promise, hence the copy.
    std::string copy(text);
    *out = std::strtod(copy.c_str(), nullptr);
    // A very long run of digits overflows to infinity and is refused here. *out is already written
    // by then, so use it only when the result is true.
    return std::isfinite(*out) && *out <= kMaxSeconds;
}

bool ParseCount(std::string_view text, int64_t* out) {
    // Eighteen digits reach at most 999999999999999999, which fits in int64_t, so the loop below
    // cannot overflow. Leading zeros count towards the eighteen.
    if (text.empty() || text.size() > 18) return false;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    *out = value;
    return true;
}

// before "word" after. Built by appending: g++ 12 warns falsely (-Wrestrict) on "literal" + string.
std::string Quoted(std::string_view before, std::string_view word, std::string_view after) {
    std::string text(before);
    text.append(EchoQuoted(word)).append(after);
    return text;
}

SimLine Error(std::string message) {
    SimLine line;
    line.status = SimLine::Status::Error;
    line.error = std::move(message);
    return line;
}

SimLine Ok(SimCommand command) {
    SimLine line;
    line.status = SimLine::Status::Command;
    line.command = std::move(command);
    return line;
}

}  // namespace

std::string EchoQuoted(std::string_view text) {
    size_t shown = text.size();
    if (shown > kEchoLimit) {
        // Example: if a three-byte character fills bytes 79 to 81, text[80] is a continuation
        // byte, so shown steps back to 79 and the whole character is dropped.
        shown = kEchoLimit;
        // Back to the start of a UTF-8 character, so that the cut leaves no half of one.
        while (shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80) --shown;
    }
    std::string out(1, '"');
    for (char c : text.substr(0, shown)) {
        // Where char is signed, UTF-8 bytes are negative and would pass for control characters
        // below; as unsigned they are 0x80 or more and go out unchanged.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                if (u < 0x20 || u == 0x7F) {
                    static const char kHex[] = "0123456789abcdef";
                    out += "\\x";
                    out += kHex[u >> 4];
                    out += kHex[u & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    // The limit and this size count bytes before escaping, so 80 control characters may print as
    // 320.
    if (shown < text.size()) out.append("... (").append(std::to_string(text.size())).append(" bytes)");
    return out;
}

int64_t SecondsToFrames(double seconds) {
    // Halves round away from zero, and a time shorter than half a frame becomes 0 frames.
    return std::llround(seconds * kFramesPerSecond);
}

SimLine ParseSimLine(std::string_view raw) {
    std::string_view text = Trim(raw);
    // Only a leading '#' makes a comment; later in the line it is ordinary text and can belong to
    // a name.
    if (text.empty() || text.front() == '#') return SimLine{};

    size_t split = 0;
    while (split < text.size() && !IsBlank(text[split])) ++split;
    std::string_view word = text.substr(0, split);
    // rest keeps the spacing between words, which names need; args loses it.
    std::string_view rest = Trim(text.substr(split));
    std::vector<std::string_view> args = Words(rest);

    SimCommand command;
    if (word == "wait") {
        command.kind = SimCommand::Kind::Wait;
        if (args.size() != 1) return Error("wait takes one number of seconds: wait SECONDS");
        double seconds = 0.0;
        if (!ParseSeconds(args[0], &seconds))
            return Error(Quoted("wait: ", args[0], " is not a number of seconds (0 or more)"));
        command.seconds = seconds;
        command.frames = SecondsToFrames(seconds);
        return Ok(command);
    }
    if (word == "frames") {
        command.kind = SimCommand::Kind::Frames;
        if (args.size() != 1) return Error("frames takes one whole number: frames N");
        // The ceiling is the longest wait expressed in frames. It is compared only after
        // ParseCount has succeeded and set the count.
        if (!ParseCount(args[0], &command.frames) || command.frames > SecondsToFrames(kMaxSeconds))
            return Error(Quoted("frames: ", args[0], " is not a whole number of frames (0 or more)"));
        return Ok(command);
    }
    if (word == "press" || word == "release" || word == "click") {
        command.kind = word == "press"     ? SimCommand::Kind::Press
                       : word == "release" ? SimCommand::Kind::Release
                                           : SimCommand::Kind::Click;
        if (rest.empty())
            return Error(std::string(word) + " needs the name of an object: " + std::string(word) + " NAME");
        // Taken from rest rather than args, so "press LevelButton 3" names "LevelButton 3".
        command.name = std::string(rest);
        return Ok(command);
    }
    if (word == "dump" || word == "quit") {
        command.kind = word == "dump" ? SimCommand::Kind::Dump : SimCommand::Kind::Quit;
        if (!args.empty()) return Error(std::string(word) + " takes no arguments");
        return Ok(command);
    }
    if (word == "ads") {
        command.kind = SimCommand::Kind::Ads;
        // The size is tested first, so args[0] and args[1] are read only when both exist.
        if (args.size() != 2 || (args[0] != "rewarded" && args[0] != "interstitial") ||
            (args[1] != "on" && args[1] != "off"))
            return Error("ads takes a kind and a state: ads rewarded on|off, ads interstitial on|off");
        command.adKind =
            args[0] == "rewarded" ? SimCommand::AdKind::Rewarded : SimCommand::AdKind::Interstitial;
        command.on = args[1] == "on";
        return Ok(command);
    }
    if (word == "ad") {
        command.kind = SimCommand::Kind::Ad;
        if (args.size() != 1 || (args[0] != "watch" && args[0] != "close"))
            return Error("ad takes what happens to the ad on screen: ad watch, ad close");
        command.adAction = args[0] == "watch" ? SimCommand::AdAction::Watch : SimCommand::AdAction::Close;
        return Ok(command);
    }
    if (word == "until") {
        command.kind = SimCommand::Kind::Until;
        const char* usage = "until NAME active|inactive [SECONDS]";
        // NAME may hold spaces, so the line is read from its end: an optional number of seconds,
        // then the state, and everything before is the name.
        if (args.size() < 2) return Error(std::string("until needs a name and a state: ") + usage);
        size_t stateAt = args.size() - 1;
        double seconds = kUntilDefaultSeconds;
        // A state as the last word means no time was given and the default stays, so "until active
        // active" waits for an object named "active".
        if (args[stateAt] != "active" && args[stateAt] != "inactive") {
            // Three words are the least that can hold a name, a state and a time; "until box 5"
            // therefore fails for want of a state.
            if (args.size() < 3 || (args[stateAt - 1] != "active" && args[stateAt - 1] != "inactive"))
                return Error(std::string("until needs a state, active or inactive: ") + usage);
            if (!ParseSeconds(args[stateAt], &seconds))
                return Error(Quoted("until: ", args[stateAt], " is not a number of seconds (0 or more)"));
            --stateAt;
        }
        if (stateAt == 0) return Error(std::string("until needs the name of an object: ") + usage);
        command.on = args[stateAt] == "active";
        command.seconds = seconds;
        command.frames = SecondsToFrames(seconds);
        // The name runs from the start of the arguments to the end of the word before the state.
        std::string_view last = args[stateAt - 1];
        // Both pointers lie in the same line, so their difference is a length within rest. For
        // "until LevelButton 3 active 5", stateAt drops from 3 to 2, last is "3" and end is 13,
        // giving "LevelButton 3" with its inner spacing intact.
        size_t end = static_cast<size_t>(last.data() + last.size() - rest.data());
        command.name = std::string(rest.substr(0, end));
        return Ok(command);
    }
    // Command words match exactly, including case, so "Wait" ends here. The list in the message is
    // written by hand and must follow the branches above.
    return Error(Quoted("unknown command ", word,
                        " (commands: wait, frames, press, release, click, dump, ads, ad, until, quit)"));
}
