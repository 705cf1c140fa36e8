// Parsing of the headless runner's script lines.
#include "app/SimCommand.h"

#include <gtest/gtest.h>

namespace {

using Kind = SimCommand::Kind;
using Status = SimLine::Status;

// A lone "\r" counts as blank, so a script saved with CRLF line ends can hold empty lines. "#dump"
// shows that a # needs no space after it to turn a command word into a comment. Skip is a status
// of its own, distinct from Error.
TEST(SimCommand, BlankAndCommentLinesAreSkipped) {
    for (const char* text : {"", "   ", "\t", "\r", "# a note", "   # indented note", "#dump"})
        EXPECT_EQ(ParseSimLine(text).status, Status::Skip) << '"' << text << '"';
}

TEST(SimCommand, WaitRoundsToWholeFrames) {
    struct Case {
        const char* text;
        int64_t frames;
    };
    // Digits may be missing on one side of the point ("1." and ".25"), and zero is a valid wait.
    // Spaces around the words and a trailing "\r" don't reach the number.
    const Case cases[] = {{"wait 2", 120},       {"wait 0", 0},     {"wait 0.5", 30},  {"wait 1.", 60},
                          {"wait .25", 15},      {"wait 0.008", 0}, {"wait 0.009", 1}, {"wait 0.0250", 2},
                          {"  wait   3  ", 180}, {"wait 1\r", 60}};
    for (const Case& c : cases) {
        SimLine line = ParseSimLine(c.text);
        // ASSERT ends the whole test at the first line that fails to parse, since the command's
        // fields mean nothing then; the parser's own error is printed with it. The EXPECT checks
        // below let the remaining cases run.
        ASSERT_EQ(line.status, Status::Command) << c.text << ": " << line.error;
        EXPECT_EQ(line.command.kind, Kind::Wait) << c.text;
        EXPECT_EQ(line.command.frames, c.frames) << c.text;
    }
}

TEST(SimCommand, FramesAndNameCommands) {
    // The count is taken as it stands, without the factor of 60 that wait applies.
    SimLine frames = ParseSimLine("frames 7");
    ASSERT_EQ(frames.status, Status::Command);
    EXPECT_EQ(frames.command.kind, Kind::Frames);
    EXPECT_EQ(frames.command.frames, 7);

    struct Case {
        const char* text;
        Kind kind;
        const char* name;
    };
    // The name is the whole rest of the line, so it may hold spaces. Blanks and "\r" at its ends
    // are dropped, but those inside stay: "a  b" keeps both spaces, because names must match
    // exactly.
    const Case cases[] = {{"press Ball0", Kind::Press, "Ball0"},
                          {"release Ball0", Kind::Release, "Ball0"},
                          {"click LevelButton 3", Kind::Click, "LevelButton 3"},
                          {"click   LevelButton 3  \r", Kind::Click, "LevelButton 3"},
                          {"press a  b", Kind::Press, "a  b"}};
    for (const Case& c : cases) {
        SimLine line = ParseSimLine(c.text);
        ASSERT_EQ(line.status, Status::Command) << c.text << ": " << line.error;
        EXPECT_EQ(line.command.kind, c.kind) << c.text;
        EXPECT_EQ(line.command.name, c.name) << c.text;
    }
}

TEST(SimCommand, AdsAndAd) {
    SimLine rewardedOff = ParseSimLine("ads rewarded off");
    ASSERT_EQ(rewardedOff.status, Status::Command);
    EXPECT_EQ(rewardedOff.command.kind, Kind::Ads);
    EXPECT_EQ(rewardedOff.command.adKind, SimCommand::AdKind::Rewarded);
    EXPECT_FALSE(rewardedOff.command.on);

    // Differs from the line above in both kind and state, so a parser that left either field at
    // its default would fail on one of the two.
    SimLine interstitialOn = ParseSimLine("ads interstitial on");
    ASSERT_EQ(interstitialOn.status, Status::Command);
    EXPECT_EQ(interstitialOn.command.adKind, SimCommand::AdKind::Interstitial);
    EXPECT_TRUE(interstitialOn.command.on);

    SimLine watch = ParseSimLine("ad watch");
    ASSERT_EQ(watch.status, Status::Command);
    EXPECT_EQ(watch.command.kind, Kind::Ad);
    EXPECT_EQ(watch.command.adAction, SimCommand::AdAction::Watch);
    EXPECT_EQ(ParseSimLine("ad close").command.adAction, SimCommand::AdAction::Close);
}

TEST(SimCommand, UntilReadsNameStateAndLimitFromTheEnd) {
    struct Case {
        const char* text;
        const char* name;
        bool active;
        int64_t frames;
    };
    // Without a number the limit is 3600 frames, which is 60 seconds. In "until x 5 active 0" the
    // 5 belongs to the name because a state word follows it, and the final 0 is the limit.
    const Case cases[] = {
        {"until startButton active", "startButton", true, 3600},
        {"until startButton inactive 2", "startButton", false, 120},
        {"until LevelButton 3 active", "LevelButton 3", true, 3600},
        {"until LevelButton 3 inactive 0.5", "LevelButton 3", false, 30},
        // A name may itself end in a state word; only the last one (or the one before a number) counts.
        {"until inactive active", "inactive", true, 3600},
        {"until x active inactive 1", "x active", false, 60},
        {"until x 5 active 0", "x 5", true, 0},
    };
    for (const Case& c : cases) {
        SimLine line = ParseSimLine(c.text);
        ASSERT_EQ(line.status, Status::Command) << c.text << ": " << line.error;
        EXPECT_EQ(line.command.kind, Kind::Until);
        EXPECT_EQ(line.command.name, c.name) << c.text;
        // The state lands in the same field that ads uses for on and off: active is true, inactive
        // false.
        EXPECT_EQ(line.command.on, c.active) << c.text;
        EXPECT_EQ(line.command.frames, c.frames) << c.text;
    }
}

TEST(SimCommand, BadLinesSayWhatIsWrong) {
    struct Case {
        const char* text;
        const char* fragment;
    };
    // Command words are case-sensitive. Forms that strtod would accept, such as "1e3", "nan" and
    // "inf", are refused, as are signs. 999999999999 fits in int64_t yet is rejected, so the
    // parser's upper bound is lower than the type's. In "until active 5" the only word before the
    // number has to serve as the name, which leaves no state.
    const Case cases[] = {
        {"jump 3", "unknown command \"jump\""},
        {"Wait 1", "unknown command \"Wait\""},
        {"wait", "wait takes one number"},
        {"wait 1 2", "wait takes one number"},
        {"wait abc", "\"abc\" is not a number of seconds"},
        {"wait -1", "\"-1\" is not a number of seconds"},
        {"wait 1e3", "\"1e3\" is not a number"},
        {"wait nan", "\"nan\" is not a number"},
        {"wait inf", "\"inf\" is not a number"},
        {"wait .", "\".\" is not a number"},
        {"wait 99999999999", "is not a number of seconds"},
        {"frames", "frames takes one whole number"},
        {"frames 1.5", "\"1.5\" is not a whole number"},
        {"frames -3", "\"-3\" is not a whole number"},
        {"frames 99999999999999999999", "is not a whole number"},
        {"frames 999999999999", "is not a whole number"},
        {"press", "press needs the name"},
        {"click   ", "click needs the name"},
        {"dump all", "dump takes no arguments"},
        {"quit now", "quit takes no arguments"},
        {"ads rewarded", "ads takes a kind and a state"},
        {"ads banner on", "ads takes a kind and a state"},
        {"ads rewarded yes", "ads takes a kind and a state"},
        {"ad", "ad takes what happens"},
        {"ad skip", "ad takes what happens"},
        {"until startButton", "until needs a name and a state"},
        {"until startButton shown", "until needs a state"},
        {"until startButton 5", "until needs a state"},
        {"until active", "until needs a name and a state"},
        {"until active 5", "until needs a state"},
        {"until startButton active x", "\"x\" is not a number of seconds"},
        {"until startButton active -1", "\"-1\" is not a number of seconds"},
    };
    for (const Case& c : cases) {
        SimLine line = ParseSimLine(c.text);
        ASSERT_EQ(line.status, Status::Error) << c.text;
        // Only a fragment has to occur in the message, so the wording around it can change freely.
        EXPECT_NE(line.error.find(c.fragment), std::string::npos) << c.text << " -> " << line.error;
    }
}

}  // namespace

TEST(SimCommand, EchoedTextIsEscapedAndCut) {
    struct Case {
        std::string text;
        std::string echoed;
    };
    // Exactly at the limit, so it must come back uncut and without a byte count; one more byte
    // triggers the cut. In the next string "b" is a separate literal because it is a hex digit and
    // would otherwise be read as part of the \xA9 escape.
    const std::string long80(kEchoLimit, 'a');
    // 79 ASCII bytes, then a two-byte character across the limit: the cut keeps it whole or not at all.
    const std::string accented = std::string(kEchoLimit - 1, 'a') + "\xC3\xA9" + "b";
    // Control bytes are written as escapes, while UTF-8 bytes pass unchanged. The count in
    // brackets is the length of the full input: 79 + 2 + 1 = 82 for the accented text, of which 79
    // bytes are shown. The counts 81 and 82 are written out for a limit of 80 and must change with
    // kEchoLimit.
    const Case cases[] = {
        {"Ball0", "\"Ball0\""},
        {"a\tb\r\nc", "\"a\\tb\\r\\nc\""},
        {"\x1b[31m\x7f\x01", "\"\\x1b[31m\\x7f\\x01\""},
        {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
        {long80, "\"" + long80 + "\""},
        {long80 + "b", "\"" + long80 + "\"... (81 bytes)"},
        {accented, "\"" + std::string(kEchoLimit - 1, 'a') + "\"... (82 bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(EchoQuoted(c.text), c.echoed) << c.text;
}
