// The local service ports: the files they keep, the output lines they report, the offline ad
// network's ads and notifications.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Clock.h"
#include "engine/JsonLinesFile.h"
#include "engine/Log.h"
#include "engine/ServiceFiles.h"
#include "ports/AdNetworkPort.h"
#include "ports/AnalyticsPort.h"
#include "ports/AttributionPort.h"
#include "ports/HapticsPort.h"
#include "ports/LocalAdNetwork.h"
#include "ports/LocalAnalytics.h"
#include "ports/LocalAttribution.h"
#include "ports/LocalHaptics.h"
#include "ports/LocalNotifications.h"
#include "ports/NotificationPort.h"
#include "ports/OutputEvents.h"
#include "ports/Services.h"
#include "support/TempDir.h"
#include "support/TextFile.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

using knit_test::ReadText;

// Each line is parsed as its own JSON document, so a blank or half-written line makes json::parse
// throw and fails the test that reads it.
std::vector<json> ReadLines(const std::string& path) {
    std::vector<json> out;
    std::istringstream in(ReadText(path));
    std::string line;
    while (std::getline(in, line)) out.push_back(json::parse(line));
    return out;
}

// Fixture giving each test its own directory: gtest builds a fresh fixture object per test, and
// temp is a member of it. The helper is spelled knit_test::TempDir because this class has the same
// name. A fixture that overrides SetUp must call this one first, since dir is empty until then.
class TempDir : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = temp.path();
        // The tests build paths as dir + "/name", so an empty dir would point them at the root of
        // the file system. A fatal failure in SetUp also makes gtest skip the test body.
        ASSERT_FALSE(dir.empty());
    }
    knit_test::TempDir temp{"knit_services"};
    std::string dir;
};

// --- Analytics and attribution files ----------------------------------------------------------------

using ServiceLogFiles = TempDir;

// The first service is destroyed before the second is built, so the four lines checked below come
// from two service objects sharing one file: init, progression and design from the first, the
// failed challenge from the second.
TEST_F(ServiceLogFiles, AnalyticsAppendsOneLinePerEventAndStillReportsEachOnTheOutput) {
    FixedWallClock clock(FromUnixSeconds(1798106400));  // 2026-12-24T10:00:00Z
    OutputCapture out;
    {
        LocalAnalytics analytics(dir);
        analytics.Initialize();
        analytics.Progression(ProgressionStatus::Start, "Level_0");
        analytics.Design("KnitToolUsed");
    }
    LocalAnalytics again(dir);  // a later run appends to the same file
    again.Progression(ProgressionStatus::Fail, "Challenge_3");

    std::vector<json> lines = ReadLines(dir + "/analytics.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    // json is ordered_json here, whose objects compare as sequences, so these checks fix the order
    // of the keys as well as their values.
    EXPECT_EQ(lines[0], json::parse(R"({"time":"2026-12-24T10:00:00Z","analytics":"init"})"));
    EXPECT_EQ(
        lines[1],
        json::parse(
            R"({"time":"2026-12-24T10:00:00Z","analytics":"progression","status":"Start","name":"Level_0"})"));
    EXPECT_EQ(lines[2],
              json::parse(R"({"time":"2026-12-24T10:00:00Z","analytics":"design","name":"KnitToolUsed"})"));
    EXPECT_EQ(lines[3]["name"], "Challenge_3");
    EXPECT_EQ(lines[3]["status"], "Fail");
    // The capture spans both service objects, so it counts four events just as the file does.
    ASSERT_EQ(out.With("analytics").size(), 4u);
    EXPECT_FALSE(out.Lines()[1].contains("time"));  // the output line is the event alone
}

// Default-built services still report on the output, hence two lines, but leave the fixture's
// directory empty.
TEST_F(ServiceLogFiles, WithoutADirectoryNothingIsWritten) {
    OutputCapture out;
    LocalAnalytics analytics;
    LocalAttribution attribution;
    analytics.Design("KnitToolUsed");
    attribution.TrackEvent({"LEVEL_2", "Qx7Kp2"});
    EXPECT_EQ(out.Lines().size(), 2u);
    EXPECT_TRUE(fs::is_empty(dir));
}

// The second field of the event is the token. It must stay out of the three places an event can
// leave a trace: the output, the attribution file and the log.
TEST_F(ServiceLogFiles, AttributionReportsTheNameAndNeverTheToken) {
    LogCapture log;
    OutputCapture out;
    LocalAttribution attribution(dir);
    attribution.TrackEvent({"TUTORIAL_PASS", "Qx7Kp2"});
    attribution.TrackEvent({"REWARDED_10", "Zr4Wm9"});

    ASSERT_EQ(out.Lines().size(), 2u);
    // Comparing the whole object, not just the name, means an extra key holding the token would
    // fail here too.
    EXPECT_EQ(out.Lines()[0], json::parse(R"({"attribution":"TUTORIAL_PASS"})"));
    EXPECT_EQ(out.Lines()[1], json::parse(R"({"attribution":"REWARDED_10"})"));
    std::vector<json> lines = ReadLines(dir + "/attribution.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["attribution"], "TUTORIAL_PASS");
    EXPECT_EQ(attribution.trackedCount(), 2);

    // The file, the output lines and the log are joined into one string, so a single search for
    // each token covers the three of them.
    std::string everything = ReadText(dir + "/attribution.jsonl");
    for (const json& l : out.Lines()) everything += l.dump();
    for (const LogCapture::Line& l : log.Lines()) everything += l.text;
    EXPECT_EQ(everything.find("Qx7Kp2"), std::string::npos);
    EXPECT_EQ(everything.find("Zr4Wm9"), std::string::npos);
}

// Each way of not being able to write: the failure is logged once, every event is still reported,
// and nothing throws or stops.
TEST_F(ServiceLogFiles, AFileThatCannotBeWrittenIsLoggedOnceAndTheGameGoesOn) {
    struct Case {
        const char* what;
        std::string dataDir;
        // Set for the case that relies on permission bits, which do not stop root.
        bool needsNonRoot;
    };
    // A regular file where a directory is expected: nothing can be created below it, whoever runs
    // the test.
    std::ofstream(dir + "/plainfile") << "x";
    fs::create_directories(dir + "/taken/analytics.jsonl");  // the log's name is taken by a directory
    fs::create_directories(dir + "/fifo");
    // Opening a FIFO for writing normally blocks until something reads from it, so the service has
    // to avoid a plain blocking open.
    ASSERT_EQ(::mkfifo((dir + "/fifo/analytics.jsonl").c_str(), 0600), 0);  // opening it would wait
    fs::create_directories(dir + "/readonly");
    // The default mode of fs::permissions replaces the old bits. Read and execute remain, so the
    // directory can be listed and entered but no file can be created in it.
    fs::permissions(dir + "/readonly", fs::perms::owner_read | fs::perms::owner_exec);
    const std::vector<Case> cases = {
        {"data dir below a regular file", dir + "/plainfile/data", false},
        {"log file name is a directory", dir + "/taken", false},
        {"log file name is a FIFO", dir + "/fifo", false},
        {"read-only data dir", dir + "/readonly", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsNonRoot && ::geteuid() == 0) continue;  // root writes anywhere
        // Both captures are made anew for each case and before the service, so the counts below
        // belong to one case and include anything logged while the service is built.
        LogCapture log;
        OutputCapture out;
        LocalAnalytics analytics(c.dataDir);
        ::alarm(20);  // a hang is a failure, not a stuck test run
        // Five events against one expected warning show that the service remembers it has already
        // complained, while the output line of each event still goes out.
        for (int i = 0; i < 5; ++i)
            analytics.Progression(ProgressionStatus::Start, "Item_" + std::to_string(i));
        ::alarm(0);
        EXPECT_EQ(out.With("analytics").size(), 5u);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
        EXPECT_NE(log.Lines()[0].text.find("analytics.jsonl"), std::string::npos);
    }
}

// Two levels are absent, new and deeper, so the service must create the whole chain of directories
// and not just the last one.
TEST_F(ServiceLogFiles, TheDataDirectoryIsCreatedOnFirstUse) {
    LocalAttribution attribution(dir + "/new/deeper");
    attribution.TrackEvent({"LEVEL_25", "Qx7Kp2"});
    EXPECT_EQ(ReadLines(dir + "/new/deeper/attribution.jsonl").size(), 1u);
}

// --- Haptics ----------------------------------------------------------------------------------------

TEST(LocalHapticsTest, CountsPulsesAndReportsTheirLength) {
    OutputCapture out;
    LocalHaptics haptics;
    haptics.Pulse(15);
    haptics.Pulse(15);
    EXPECT_EQ(haptics.pulseCount(), 2);
    ASSERT_EQ(out.Lines().size(), 2u);
    EXPECT_EQ(out.Lines()[0], json::parse(R"({"haptic":15})"));
}

// --- Notifications ----------------------------------------------------------------------------------

class LocalNotificationsTest : public TempDir {
  protected:
    void SetUp() override {
        TempDir::SetUp();
        // The pointer from getenv may be invalidated by setenv, so the value is copied into
        // savedTz before TZ is changed.
        const char* tz = std::getenv("TZ");
        savedTz = tz ? tz : "";
        // Tells an unset TZ from one set to an empty string, because savedTz is empty in both
        // cases and TearDown must restore them differently.
        hadTz = tz != nullptr;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override {
        // The environment belongs to the whole process, so it is put back for the tests that run
        // later, and tzset then makes the C library read it again.
        if (hadTz)
            ::setenv("TZ", savedTz.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        TempDir::TearDown();
    }
    // Builds a reminder with a fixed body, so tests vary only the time and, where they need to
    // tell reminders apart, the title.
    static Notification Reminder(WallTime at, const std::string& title = "t") {
        Notification n;
        n.title = title;
        n.text = "b";
        n.fireTime = at;
        return n;
    }
    const WallTime start = FromUnixSeconds(1798106400);  // 2026-12-24T10:00:00Z
    std::string savedTz;
    bool hadTz = false;
};

TEST_F(LocalNotificationsTest, ReportsAndKeepsPendingRemindersAcrossRuns) {
    FixedWallClock clock(start);
    OutputCapture out;
    {
        // This scope ends the first service before the next one is built, so what the next one
        // knows about the first reminder must come from the file.
        LocalNotifications service(dir);
        int id = service.SendNotification(Reminder(start + std::chrono::hours(24), "first"), "channel_id");
        EXPECT_EQ(id, 1);
    }
    ASSERT_EQ(out.Lines().size(), 1u);
    EXPECT_EQ(out.Lines()[0],
              json::parse(R"({"notification":{"channel":"channel_id","title":"first","body":"b",
                                                "fireTime":"2026-12-25T10:00:00"}})"));
    // One hour on, the first reminder still has 23 hours to go, so it must remain pending beside
    // the new one.
    clock.Advance(std::chrono::hours(1));
    LocalNotifications next(dir);
    int id = next.SendNotification(Reminder(start + std::chrono::hours(25), "second"), "channel_id");
    EXPECT_EQ(id, 2);  // identifiers go on from the file
    json pending = next.PendingJson();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0]["title"], "first");
    // start plus 25 hours is 11:00 on the next day, 25 December. Reminders are listed in the order
    // they were sent.
    EXPECT_EQ(pending[1]["fireTime"], "2026-12-25T11:00:00");

    json file = json::parse(ReadText(dir + "/notifications.json"));
    ASSERT_EQ(file["pending"].size(), 2u);
    // The file also holds the time as Unix seconds: 1798106400 + 90000 = 1798196400.
    EXPECT_EQ(file["pending"][1]["fireTimeUnix"], 1798106400 + 25 * 3600);
    for (const auto& e : fs::directory_iterator(dir))  // no temporary file left behind
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos);
}

// A reminder is pending only while its time lies after now. With the clock moved 24 hours, "a" is
// due at exactly that moment and is gone, while "b" has another 24 hours left.
TEST_F(LocalNotificationsTest, RemindersWhoseTimeHasPassedAreNoLongerPending) {
    FixedWallClock clock(start);
    {
        LocalNotifications service(dir);
        service.SendNotification(Reminder(start + std::chrono::hours(24), "a"), "channel_id");
        service.SendNotification(Reminder(start + std::chrono::hours(48), "b"), "channel_id");
    }
    clock.Advance(std::chrono::hours(24));  // exactly due: delivered
    LocalNotifications later(dir);
    ASSERT_EQ(later.PendingReminders().size(), 1u);
    EXPECT_EQ(later.PendingReminders()[0].title, "b");
}

TEST_F(LocalNotificationsTest, ACorruptFileIsKeptAsideAndTheServiceStartsEmpty) {
    FixedWallClock clock(start);
    // Three levels of damage: text that is not JSON, JSON whose top level is not an object, and an
    // object whose pending is not an array.
    for (const char* text : {"{not json", "[1,2]", R"({"pending":7})"}) {
        SCOPED_TRACE(text);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the service below reads it.
        std::ofstream(dir + "/notifications.json") << text;
        LogCapture log;
        LocalNotifications service(dir);
        EXPECT_TRUE(service.PendingReminders().empty());
        EXPECT_TRUE(log.Contains("kept it as"));
        // Copies from earlier rounds stay in the directory, so a matching name proves nothing by
        // itself; the content must equal this round's text as well.
        bool keptCopy = false;
        for (const auto& e : fs::directory_iterator(dir)) {
            std::string name = e.path().filename().string();
            if (name.rfind("notifications.json.corrupt-", 0) == 0 && ReadText(e.path().string()) == text)
                keptCopy = true;
        }
        EXPECT_TRUE(keptCopy);
        // fs::remove returns false without an error if the file is already gone, so this works
        // whether the service moved the file or copied it.
        fs::remove(dir + "/notifications.json");
    }
}

// The data directory lies below a regular file, so saving fails on both sends. The second failure
// adds no warning, and neither reminder is lost from memory or from the output.
TEST_F(LocalNotificationsTest, AnUnwritableFileIsLoggedOnceAndRemindersStayInMemory) {
    FixedWallClock clock(start);
    std::ofstream(dir + "/plainfile") << "x";
    LogCapture log;
    OutputCapture out;
    LocalNotifications service(dir + "/plainfile/data");
    service.SendNotification(Reminder(start + std::chrono::hours(24)), "channel_id");
    service.SendNotification(Reminder(start + std::chrono::hours(25)), "channel_id");
    EXPECT_EQ(service.PendingReminders().size(), 2u);
    EXPECT_EQ(out.With("notification").size(), 2u);
    EXPECT_EQ(log.Lines().size(), 1u);
}

// The fatal checks come first because the later lines dereference the pointers. The channel
// registered here has the identifier that the reminder tests send to.
TEST(ServicesTest, InstallingTheLocalServicesRegistersTheReminderChannel) {
    LocalServices s = InstallLocalServices("");
    ASSERT_NE(s.ads, nullptr);
    ASSERT_NE(s.notifications, nullptr);
    ASSERT_EQ(s.notifications->channels().size(), 1u);
    EXPECT_EQ(s.notifications->channels()[0].id, "channel_id");
    // The installed services can be fetched again later, and they hold the same ad network object
    // rather than a second one.
    EXPECT_EQ(InstalledLocalServices().ads, s.ads);
}

// --- The offline ad network -------------------------------------------------------------------------

// Records every notification in order.
struct AdListener {
    std::vector<std::string> heard;
    void Subscribe(AdNetworkPort& n) {
        // Subscriptions are keyed by the object pointer, which is what lets
        // UnsubscribeAll(&listener) drop them together.
        n.OnInterstitialAdReady.Subscribe(this, &AdListener::Ready);
        n.OnInterstitialAdLoadFailed.Subscribe(this, &AdListener::LoadFailed);
        n.OnInterstitialAdShowSucceeded.Subscribe(this, &AdListener::ShowSucceeded);
        n.OnInterstitialAdShowFailed.Subscribe(this, &AdListener::ShowFailed);
        n.OnInterstitialAdOpened.Subscribe(this, &AdListener::Opened);
        n.OnInterstitialAdClosed.Subscribe(this, &AdListener::Closed);
        n.OnRewardedVideoAdOpened.Subscribe(this, &AdListener::RvOpened);
        n.OnRewardedVideoAdClosed.Subscribe(this, &AdListener::RvClosed);
        n.OnRewardedVideoAvailabilityChanged.Subscribe(this, &AdListener::RvAvailable);
        n.OnRewardedVideoAdRewarded.Subscribe(this, &AdListener::RvRewarded);
        n.OnRewardedVideoAdShowFailed.Subscribe(this, &AdListener::RvShowFailed);
        n.OnBannerAdLoaded.Subscribe(this, &AdListener::BannerLoaded);
        n.OnBannerAdLoadFailed.Subscribe(this, &AdListener::BannerFailed);
    }
    void Ready() { heard.push_back("ready"); }
    void LoadFailed(const AdError& e) { heard.push_back("loadFailed:" + e.description); }
    void ShowSucceeded() { heard.push_back("showSucceeded"); }
    void ShowFailed(const AdError&) { heard.push_back("showFailed"); }
    void Opened() { heard.push_back("opened"); }
    void Closed() { heard.push_back("closed"); }
    void RvOpened() { heard.push_back("rvOpened"); }
    void RvClosed() { heard.push_back("rvClosed"); }
    void RvAvailable(bool a) { heard.push_back(a ? "rvAvailable" : "rvUnavailable"); }
    void RvRewarded(const AdPlacementInfo& p) { heard.push_back("rvRewarded:" + p.placementName); }
    void RvShowFailed(const AdError&) { heard.push_back("rvShowFailed"); }
    void BannerLoaded() { heard.push_back("bannerLoaded"); }
    void BannerFailed(const AdError& e) { heard.push_back("bannerFailed:" + e.description); }
    // Hands over what was heard and leaves the list empty, so the next check sees only what
    // arrived after this call.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(heard);
        return out;
    }
};

using Heard = std::vector<std::string>;

// Starts each test with a network that has already made its first availability report. The output
// capture exists before SetUp runs, so the exact line counts in the tests also show that this
// first update writes no output line.
class OfflineAdNetwork : public ::testing::Test {
  protected:
    void SetUp() override {
        listener.Subscribe(network);
        Frames(1);
        listener.Take();  // the first availability report
    }
    // Advances the network by n steps of a sixtieth of a second, so Frames(60) is one second of
    // game time and no test has to wait in real time.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) network.Update(1.0f / 60.0f);
    }
    LocalAdNetwork network;
    AdListener listener;
    OutputCapture out;
};

// Uses no fixture, because the fixture's SetUp consumes the very report being tested. The query
// already answers true before the notification is delivered.
TEST(OfflineAdNetworkStart, RewardedVideosAreReportedAvailableAtTheFirstUpdate) {
    LocalAdNetwork network;
    AdListener listener;
    listener.Subscribe(network);
    EXPECT_TRUE(network.IsRewardedVideoAvailable());
    EXPECT_TRUE(listener.heard.empty());  // nothing arrives outside Update
    network.Update(1.0f / 60.0f);
    EXPECT_EQ(listener.Take(), Heard{"rvAvailable"});
}

TEST_F(OfflineAdNetwork, AnInterstitialIsReadyOneSecondAfterTheLoadRequest) {
    network.LoadInterstitial();
    // The 59th step must be too early and the 60th enough, so the network's timer has to cope with
    // the rounding of sixty added floats.
    Frames(59);
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_FALSE(network.IsInterstitialReady());
    Frames(1);
    EXPECT_EQ(listener.Take(), Heard{"ready"});
    EXPECT_TRUE(network.IsInterstitialReady());
}

TEST_F(OfflineAdNetwork, AShownInterstitialStaysUntilClosedAndNotificationsWaitForUpdate) {
    network.LoadInterstitial();
    Frames(60);
    listener.Take();
    network.ShowInterstitial();
    EXPECT_TRUE(listener.heard.empty());  // never from inside the game's call
    // The output line is written during the call to ShowInterstitial, although the notifications
    // wait for the next Update.
    ASSERT_EQ(out.Lines().size(), 1u);
    EXPECT_EQ(out.Lines()[0], json::parse(R"({"ad":"interstitial","action":"show"})"));
    Frames(600);  // ten seconds: still on screen
    EXPECT_EQ(listener.Take(), (Heard{"opened", "showSucceeded"}));
    EXPECT_TRUE(network.screen().visible);
    // Showing uses up the loaded ad, so another load is needed before the next one.
    EXPECT_FALSE(network.IsInterstitialReady());
    // Watch and Close are commands to the network itself, so unlike the Show calls they deliver
    // their notifications before returning.
    EXPECT_TRUE(network.Watch());
    EXPECT_EQ(listener.Take(), Heard{"closed"});
    EXPECT_FALSE(network.screen().visible);
    EXPECT_EQ(out.Lines().back(), json::parse(R"({"ad":"interstitial","action":"close"})"));
    EXPECT_FALSE(network.Watch());  // nothing on screen any more
    EXPECT_FALSE(network.Close());
}

TEST_F(OfflineAdNetwork, RewardedVideoPaysOutOnlyWhenWatchedToTheEnd) {
    network.ShowRewardedVideo("EndCoins");
    Frames(1);
    EXPECT_EQ(listener.Take(), (Heard{"rvOpened", "rvUnavailable"}));
    // Close ends the video after a single frame and pays nothing; it does not wait for the close
    // control as PressClose does.
    EXPECT_TRUE(network.Close());
    EXPECT_EQ(listener.Take(), (Heard{"rvClosed", "rvAvailable"}));

    network.ShowRewardedVideo("Shop");
    // No frame has passed since the show, so Watch first delivers the two waiting notifications
    // and then its own. The reward comes before the close.
    EXPECT_TRUE(network.Watch());
    EXPECT_EQ(listener.Take(),
              (Heard{"rvOpened", "rvUnavailable", "rvRewarded:Shop", "rvClosed", "rvAvailable"}));

    std::vector<json> ads = out.With("ad");
    // Five lines: show and close for EndCoins, then show, reward and close for Shop. The video
    // that was closed early has no reward line.
    ASSERT_EQ(ads.size(), 5u);
    EXPECT_EQ(ads[0], json::parse(R"({"ad":"rewarded","action":"show","placement":"EndCoins"})"));
    EXPECT_EQ(ads[1], json::parse(R"({"ad":"rewarded","action":"close","placement":"EndCoins"})"));
    EXPECT_EQ(ads[3], json::parse(R"({"ad":"rewarded","action":"reward","placement":"Shop"})"));
    EXPECT_EQ(ads[4]["action"], "close");
}

TEST_F(OfflineAdNetwork, TheCloseControlWaitsAndPaysOnlyAfterTheVideosEnd) {
    network.ShowRewardedVideo("GiftBox");
    Frames(60);
    EXPECT_FALSE(network.screen().canClose());
    // One second has passed and 14 remain, so the video lasts 15 seconds.
    EXPECT_EQ(network.screen().countdown(), 14);
    EXPECT_FALSE(network.PressClose());  // too early: nothing happens
    EXPECT_TRUE(network.screen().visible);
    // Four more seconds make five. The control is open by then, with ten seconds of the video
    // still to go.
    Frames(4 * 60);
    EXPECT_TRUE(network.screen().canClose());
    listener.Take();
    EXPECT_TRUE(network.PressClose());  // closed before the end: nothing paid
    EXPECT_EQ(listener.Take(), (Heard{"rvClosed", "rvAvailable"}));

    network.ShowRewardedVideo("GiftBox");
    // 900 frames are the full 15 seconds. From here the same PressClose that paid nothing above
    // pays the reward before closing.
    Frames(15 * 60);
    EXPECT_TRUE(network.screen().finished());
    EXPECT_EQ(network.screen().countdown(), 0);
    EXPECT_TRUE(network.screen().visible);  // game time alone never ends it
    // Drops the opened and unavailable notifications of this showing, so the check below sees only
    // what PressClose causes.
    listener.Take();
    EXPECT_TRUE(network.PressClose());
    EXPECT_EQ(listener.Take(), (Heard{"rvRewarded:GiftBox", "rvClosed", "rvAvailable"}));
}

TEST_F(OfflineAdNetwork, SwitchingFillOffAndOn) {
    network.SetRewardedFill(false);
    EXPECT_EQ(listener.Take(), Heard{"rvUnavailable"});  // at once: a command of the network itself
    EXPECT_FALSE(network.IsRewardedVideoAvailable());
    // A show without fill is still the game's call, so its failure waits for the next Update,
    // unlike the answer to the fill command above.
    network.ShowRewardedVideo("Challenge");
    Frames(1);
    EXPECT_EQ(listener.Take(), Heard{"rvShowFailed"});
    EXPECT_FALSE(network.screen().visible);
    network.SetRewardedFill(true);
    EXPECT_EQ(listener.Take(), Heard{"rvAvailable"});

    // Nothing is loading or ready yet, so this makes no notification of its own: the next check
    // hears only the failed load.
    network.SetInterstitialFill(false);
    network.LoadInterstitial();
    Frames(60);
    EXPECT_EQ(listener.Take(), Heard{"loadFailed:No fill"});
    network.ShowInterstitial();
    Frames(1);
    EXPECT_EQ(listener.Take(), Heard{"showFailed"});
    // Neither refused show reached the screen, so neither wrote an output line.
    EXPECT_TRUE(out.With("ad").empty());
    network.SetInterstitialFill(true);  // makes one ready without another request
    EXPECT_EQ(listener.Take(), Heard{"ready"});
    network.SetInterstitialFill(false);  // and drops it again
    EXPECT_FALSE(network.IsInterstitialReady());

    network.LoadInterstitial();
    Frames(30);
    // Fill is already off here, yet repeating the command still has an effect: it ends the load
    // after 30 of its 60 frames instead of letting it run on.
    network.SetInterstitialFill(false);  // a load under way fails now
    EXPECT_EQ(listener.Take(), Heard{"loadFailed:No fill"});
}

// The first show wins. The second rewarded video and the interstitial are both refused while it is
// up, even though the interstitial is ready. The single output line is the one for Shop.
TEST_F(OfflineAdNetwork, OnlyOneAdIsOnScreenAtATime) {
    network.ShowRewardedVideo("Shop");
    network.ShowRewardedVideo("EndCoins");
    network.SetInterstitialFill(true);
    network.ShowInterstitial();
    Frames(1);
    // The fill command delivers what was waiting, then its own notification.
    EXPECT_EQ(listener.Take(), (Heard{"rvOpened", "rvUnavailable", "rvShowFailed", "ready", "showFailed"}));
    EXPECT_EQ(network.screen().placement, "Shop");
    EXPECT_EQ(out.With("ad").size(), 1u);
}

TEST_F(OfflineAdNetwork, TheBannerLoadsOnceAtTheNextUpdate) {
    network.LoadBanner(BannerSize::Standard, BannerPosition::Bottom);
    EXPECT_FALSE(network.banner().visible);
    Frames(1);
    EXPECT_EQ(listener.Take(), Heard{"bannerLoaded"});
    EXPECT_TRUE(network.banner().visible);
    // The banner is already up, so a repeated request is ignored and brings no second
    // notification.
    network.LoadBanner(BannerSize::Standard, BannerPosition::Bottom);
    Frames(1);
    EXPECT_TRUE(listener.heard.empty());

    // A second network is needed because the first already shows its banner. Being new, it also
    // makes its first availability report, which comes before the banner failure.
    LocalAdNetwork failing;
    AdListener other;
    other.Subscribe(failing);
    failing.SetBannerFill(false);
    failing.LoadBanner(BannerSize::Standard, BannerPosition::Bottom);
    failing.Update(1.0f / 60.0f);
    EXPECT_EQ(other.Take(), (Heard{"rvAvailable", "bannerFailed:No fill"}));
    EXPECT_FALSE(failing.banner().visible);
}

// A handler that calls back into the network while notifications are delivered gets its own
// notifications after the current one, in order.
struct Reloader {
    LocalAdNetwork* network = nullptr;
    int closes = 0;
    void Closed() {
        ++closes;
        network->LoadInterstitial();
    }
};

TEST_F(OfflineAdNetwork, HandlersMayCallBackIntoTheNetwork) {
    // Only network is given, so closes keeps its default of 0.
    Reloader reloader{&network};
    network.OnInterstitialAdClosed.Subscribe(&reloader, &Reloader::Closed);
    network.SetInterstitialFill(true);
    network.ShowInterstitial();
    // Runs both subscribers' close handlers, and the reloader requests a new load from inside its
    // own. The 60 frames below are therefore the full second of that load.
    network.Close();
    EXPECT_EQ(reloader.closes, 1);
    listener.Take();
    Frames(60);
    EXPECT_EQ(listener.Take(), Heard{"ready"});
    // The reloader is a local that dies before the fixture's network, so its subscription has to
    // be gone before the test ends.
    network.UnsubscribeAll(&reloader);
    network.UnsubscribeAll(&listener);
    // The reloaded interstitial is shown and closed with nobody subscribed, so neither the counter
    // nor the list may change.
    network.ShowInterstitial();
    network.Close();
    EXPECT_EQ(reloader.closes, 1);
    EXPECT_TRUE(listener.heard.empty());
}

}  // namespace

namespace {

// Every stored number is checked before it is used: a bad entry is dropped with one warning, the
// sound ones are kept, the file as it was is kept, and identifiers go on without overflowing.
TEST_F(LocalNotificationsTest, AStoredNumberOutOfRangeDropsItsEntryWithOneWarning) {
    FixedWallClock clock(start);
    // Its time is 93600 seconds, or 26 hours, after start, so the entry is still pending when the
    // service loads it.
    const std::string good =
        R"({"id":3,"channel":"channel_id","title":"kept","body":"b","fireTimeUnix":1798200000})";
    // Nested far deeper than any stack holds a walk of it (the warning must not print it).
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // Each entry breaks one rule: the time must fit a time point and be a whole number, the
    // identifier must be a positive integer with room for a successor, and the entry itself must
    // be an object.
    const std::string bad[] = {
        R"({"id":1,"fireTimeUnix":35960420000})",                   // beyond what a time point holds
        R"({"id":1,"fireTimeUnix":-35960420000})",                  //
        R"({"id":2147483647,"fireTimeUnix":1798200000})",           // the next id would overflow
        R"({"id":9223372036854775808,"fireTimeUnix":1798200000})",  // 2^63
        R"({"id":0,"fireTimeUnix":1798200000})",                    //
        R"({"id":"4","fireTimeUnix":1798200000})",                  //
        R"({"id":4,"fireTimeUnix":1798200000.5})",                  //
        R"({"id":4})",                                              //
        R"(7)",                                                     //
        R"({"id":)" + deep + R"(,"fireTimeUnix":1798200000})",      //
        R"({"id":4,"fireTimeUnix":{"a":)" + deep + "}}",            //
    };
    for (const std::string& entry : bad) {
        SCOPED_TRACE(entry.substr(0, 60));
        // Clears the copies kept in earlier rounds, so the copy found below can only come from
        // this one.
        for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        // The bad entry stands before the good one, so the good one survives only if loading goes
        // on after a drop.
        const std::string text = std::string(R"({"pending":[)") + entry + "," + good + "]}";
        std::ofstream(dir + "/notifications.json") << text;
        LogCapture log;
        LocalNotifications service(dir);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
        EXPECT_NE(log.Lines()[0].text.find("dropped 1 entry"), std::string::npos) << log.Lines()[0].text;
        ASSERT_EQ(service.PendingReminders().size(), 1u);
        EXPECT_EQ(service.PendingReminders()[0].title, "kept");
        // The kept entry has identifier 3, so the next is 4. A dropped entry must not count:
        // 2147483647 from one of them would otherwise push the next identifier out of range.
        EXPECT_EQ(service.SendNotification(Reminder(start + std::chrono::hours(24)), "channel_id"), 4);
        bool copied = false;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("notifications.json.corrupt-", 0) == 0)
                copied = ReadText(e.path().string()) == text;
        EXPECT_TRUE(copied);
    }
    // The largest identifier that leaves room for the next one is sound.
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    // The entry has no channel, title or body and still loads without a warning, so those fields
    // are optional.
    std::ofstream(dir + "/notifications.json")
        << R"({"pending":[{"id":2147483646,"fireTimeUnix":1798200000}]})";
    LogCapture log;
    LocalNotifications service(dir);
    EXPECT_TRUE(log.Lines().empty());
    // 2147483646 + 1 is the largest 32-bit signed integer. The send after it has no larger number
    // to take, so the test asks only that the identifier stay positive.
    EXPECT_EQ(service.SendNotification(Reminder(start + std::chrono::hours(24)), "channel_id"), 2147483647);
    EXPECT_GT(service.SendNotification(Reminder(start + std::chrono::hours(24)), "channel_id"), 0);
}

// A FIFO at the file's name is refused at once, as a corrupt file; a link planted at a temporary
// file's old, predictable name is never written through.
TEST_F(LocalNotificationsTest, AFifoIsRefusedAndAPlantedLinkIsNotFollowed) {
    FixedWallClock clock(start);
    const std::string file = dir + "/notifications.json";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    ::alarm(20);  // a hang is a failure, not a stuck test run
    LogCapture log;
    LocalNotifications service(dir);
    ::alarm(0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find("not a regular file (it is a FIFO)"), std::string::npos)
        << log.Lines()[0].text;
    // The FIFO no longer occupies the name, which leaves it free for the regular file that the
    // next save writes.
    EXPECT_FALSE(fs::exists(file));

    std::ofstream(dir + "/victim") << "precious";
    // The link has the file's name plus .tmp- and this process's id. A save that opened that name
    // for writing would overwrite the victim through the link.
    fs::create_symlink(dir + "/victim", file + ".tmp-" + std::to_string(::getpid()));
    service.SendNotification(Reminder(start + std::chrono::hours(24)), "channel_id");
    EXPECT_EQ(ReadText(dir + "/victim"), "precious");
    EXPECT_EQ(json::parse(ReadText(file))["pending"].size(), 1u);
}

// The analytics log is rotated at 1 MB into analytics.jsonl.1, which replaces the one before.
TEST_F(ServiceLogFiles, TheAnalyticsLogIsRotatedAtOneMegabyteKeepingOnePreviousFile) {
    const std::string file = dir + "/analytics.jsonl";
    // Whole lines making exactly size bytes.
    auto filler = [](size_t size) {
        const std::string line = R"({"analytics":"design","name":")" + std::string(100, 'x') + "\"}\n";
        std::string text;
        while (text.size() + line.size() <= size) text += line;
        if (text.size() < size) text += std::string(size - text.size() - 1, ' ') + "\n";
        return text;
    };
    std::ofstream(file + ".1") << "the oldest\n";
    // Leaves 200 bytes free, while the design event with its time takes about 75, so it is
    // appended without a rotation.
    std::ofstream(file) << filler(kJsonLinesRotateBytes - 200);
    LocalAnalytics analytics(dir);
    analytics.Design("KnitToolUsed");  // still fits
    EXPECT_EQ(ReadText(file + ".1"), "the oldest\n");
    EXPECT_GT(fs::file_size(file), kJsonLinesRotateBytes - 200);

    const std::string full = filler(kJsonLinesRotateBytes - 10);
    // Rewrites the file behind the live service. By its own writes the service would reckon about
    // 125 bytes free, enough for the roughly 92 of the next event, so it must look at the file's
    // real size to rotate here.
    std::ofstream(file, std::ios::trunc) << full;
    analytics.Progression(ProgressionStatus::Start, "Level_3");  // does not fit: rotate first
    // The old file moves over whole, replacing "the oldest", and the event that did not fit
    // becomes the first line of the new file.
    EXPECT_EQ(ReadText(file + ".1"), full);
    std::vector<json> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "Level_3");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // A directory iterator gives names in no fixed order, so they are sorted before the check that
    // exactly two files remain.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"analytics.jsonl", "analytics.jsonl.1"}));
}

}  // namespace
