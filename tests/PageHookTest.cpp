// The page's test hook on the live game: a command returns what it produced, stamped with the
// frame; the runner's frame-running commands and unknown names answer with an error line instead
// of running; dump is the runner's dump.
#include <gtest/gtest.h>

#include <string>

#include "KnitFixture.h"
#include "app/PageHook.h"
#include "engine/Time.h"

namespace {

using knit_test::KnitFixture;

class PageHookTest : public KnitFixture {};

TEST_F(PageHookTest, ACommandActsOnTheGameAndReturnsItsOutputStampedWithTheFrame) {
    PageHook hook(*scene);
    ASSERT_FALSE(game->isPaused);
    const auto lines = hook.Command("click settingsButton");
    EXPECT_TRUE(game->isPaused);
    ASSERT_TRUE(lines.is_array());
    for (const auto& line : lines) {
        ASSERT_TRUE(line.is_object());
        EXPECT_EQ(line.begin().key(), "frame");
        EXPECT_EQ(line["frame"], Time::frameCount);
        EXPECT_FALSE(line.contains("error")) << line.dump();
    }
    const auto dumped = hook.Command("dump");
    ASSERT_EQ(dumped.size(), 1u);
    EXPECT_EQ(dumped[0]["dump"], hook.Dump());
    EXPECT_EQ(hook.Dump()["game"]["isPaused"], true);
    EXPECT_TRUE(hook.Command("# a comment").empty());
}

TEST_F(PageHookTest, WhatThePageCannotDoAnswersWithOneErrorLineAndChangesNothing) {
    PageHook hook(*scene);
    const int frame = Time::frameCount;
    struct Case {
        const char* line;
        const char* fragment;
    } cases[] = {
        {"wait 1", "real time"},
        {"frames 10", "real time"},
        {"until startButton active 2", "real time"},
        {"quit", "real time"},
        {"click noSuchThing", "no object named \"noSuchThing\""},
        {"press", ""},
        {"juggle", ""},
        {"ad watch", "no ad is on screen"},
    };
    for (const Case& c : cases) {
        const auto lines = hook.Command(c.line);
        ASSERT_EQ(lines.size(), 1u) << c.line;
        ASSERT_TRUE(lines[0].contains("error")) << c.line << ": " << lines.dump();
        EXPECT_NE(lines[0]["error"].get<std::string>().find(c.fragment), std::string::npos)
            << c.line << ": " << lines[0]["error"];
    }
    EXPECT_EQ(Time::frameCount, frame);
    EXPECT_FALSE(game->isPaused);
}

}  // namespace
