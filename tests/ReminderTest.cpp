// The return reminder: one notification a day ahead at each start, nothing cancelled.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Clock.h"
#include "engine/Scene.h"
#include "ports/LocalNotifications.h"
#include "ports/NotificationPort.h"
#include "ports/OutputEvents.h"
#include "services/LocalNotificationManager.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Quillmoor::LocalNotificationManager;

// Each test gets its own directory for the service's file and runs in UTC, so that FormatLocalTime
// gives the same text on every machine.
class ReminderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = temp.path();
        ASSERT_FALSE(dir.empty());
        const char* tz = std::getenv("TZ");
        // An unset TZ and an empty one are different settings, so the flag remembers which it was
        // for TearDown.
        hadTz = tz != nullptr;
        // Copied to a string before setenv, which may invalidate the pointer that getenv returned.
        if (hadTz) savedTz = tz;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override {
        // The port is taken away first, while the directory still exists: temp is a member and is
        // destroyed only after TearDown.
        SetNotifications(nullptr);
        if (hadTz)
            ::setenv("TZ", savedTz.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // One start of the game: the service opens its file and the scene builds the reminder object
    // under an inactive root, as the game scene does.
    LocalNotifications* StartGame(const std::string& title = "", const std::string& body = "") {
        auto service = std::make_unique<LocalNotifications>(dir);
        // Taken before the move, which leaves the unique_ptr empty. The tests use the pointer of
        // the latest start only.
        LocalNotifications* raw = service.get();
        SetNotifications(std::move(service));
        Scene scene;
        scene.MakeCurrent();
        SceneObject* game = scene.CreateObject("Game");
        game->SetActive(false);
        auto* manager = scene.CreateObject("LocalNotificationManager", game->transform())
                            ->AddComponent<LocalNotificationManager>();
        // An empty argument keeps the manager's default text.
        if (!title.empty()) manager->title = title;
        if (!body.empty()) manager->body = body;
        // Switched on only after the texts are set, so that the reminder made on activation
        // carries them.
        game->SetActive(true);
        return raw;
    }
    knit_test::TempDir temp{"knit_reminder"};
    std::string dir;
    std::string savedTz;
    bool hadTz = false;
};

TEST_F(ReminderTest, EachStartAddsAReminderADayAheadAndKeepsTheEarlierOnes) {
    FixedWallClock clock(FromUnixSeconds(1798106400));  // 2026-12-24T10:00:00
    OutputCapture out;
    StartGame();
    clock.Advance(std::chrono::hours(1));
    LocalNotifications* second = StartGame();

    // Starts at 10:00 and 11:00 leave two reminders, each 24 hours after its start. The first
    // survives because both services open the same directory.
    std::vector<LocalNotifications::Pending> pending = second->PendingReminders();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(FormatLocalTime(pending[0].fireTime), "2026-12-25T10:00:00");
    EXPECT_EQ(FormatLocalTime(pending[1].fireTime), "2026-12-25T11:00:00");
    for (const auto& p : pending) EXPECT_EQ(p.channel, "channel_id");

    ASSERT_EQ(out.Lines().size(), 2u);
    // The second start's line. ordered_json compares the order of the keys too, not just their
    // values.
    EXPECT_EQ(out.Lines()[1], nlohmann::ordered_json::parse(R"({"notification":{"channel":"channel_id",
        "title":"We miss you <3","body":"Knitting isn't the same without you!","fireTime":"2026-12-25T11:00:00"}})"));
}

TEST_F(ReminderTest, TheDefaultTextsAndTheScenesOwn) {
    FixedWallClock clock(FromUnixSeconds(1798106400));
    LocalNotificationManager fresh;
    EXPECT_EQ(fresh.title, "We miss you <3");
    EXPECT_EQ(fresh.body, "Knitting isn't the same without you!");

    LocalNotifications* service = StartGame("Come back", "Your yarn is waiting");
    ASSERT_EQ(service->PendingReminders().size(), 1u);
    EXPECT_EQ(service->PendingReminders()[0].title, "Come back");
    EXPECT_EQ(service->PendingReminders()[0].body, "Your yarn is waiting");
}

TEST_F(ReminderTest, AReminderThatFiredIsNoLongerPendingAtTheNextStart) {
    FixedWallClock clock(FromUnixSeconds(1798106400));
    StartGame();
    // The first reminder is due after 24 hours, on the 25th at 10:00. The next start is on the
    // 25th at 16:00, so only its own reminder, for the 26th at 16:00, is left.
    clock.Advance(std::chrono::hours(30));
    LocalNotifications* later = StartGame();
    ASSERT_EQ(later->PendingReminders().size(), 1u);
    EXPECT_EQ(FormatLocalTime(later->PendingReminders()[0].fireTime), "2026-12-26T16:00:00");
}

}  // namespace
