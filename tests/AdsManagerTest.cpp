// Ad placements: the interstitial cooldown, rewarded videos by placement and their rewards, the
// view count and attribution milestones, the banner, and the reward buttons.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TempPrefs.h"
#include "core/BusSystem.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/SaveStorage.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "flow/GameManager.h"
#include "ports/AdNetworkPort.h"
#include "ports/AttributionPort.h"
#include "ports/FrameLoop.h"
#include "ports/LocalAdNetwork.h"
#include "ports/LocalAttribution.h"
#include "ports/LocalNotifications.h"
#include "ports/NotificationPort.h"
#include "ports/OutputEvents.h"
#include "scene/GameScene.h"
#include "services/AdsManager.h"
#include "services/RewardAdButton.h"
#include "support/BusRecorder.h"
#include "support/TextFile.h"

namespace {

using Placement = GameManager::RewardedPlacement;
using Names = std::vector<std::string>;

// The advertising events the bus carries.
const std::set<std::string> kAdEvents = {
    "OnInterstitialClose",     "OnRewardedAvailable",       "OnRewardedUnlockShop", "OnRewardedUnlock3X",
    "OnRewardedUnlockCoinFly", "OnRewardedUnlockChallenge", "OnRewardedUnlockBox"};

// The rewards among them, in order.
Names Rewards(const knit_test::BusRecorder& bus) {
    // Reads the recorder without emptying it, so rewards add up until the test calls bus.Take().
    // Searching backwards from position 0 can match at the very start of the name alone, which
    // keeps the rewards and drops OnRewardedAvailable and OnInterstitialClose.
    Names out;
    for (const std::string& h : bus.names)
        if (h.rfind("OnRewardedUnlock", 0) == 0) out.push_back(h);
    return out;
}

// Gives each test an empty bus, a reset clock, local ports and a new scene. The AdsManager is not
// made here: a test first sets up the network, then calls Build(), because what the network can
// fill at that moment decides what the first requests get. Until then `ads` is null.
class AdsManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BusSystem::ClearAll();
        Time::Reset();
        auto owned = std::make_unique<LocalAdNetwork>();
        // The port takes ownership of the network, so the test keeps a plain pointer to steer it.
        // The pointer holds until the next SetAdNetwork call.
        network = owned.get();
        SetAdNetwork(std::move(owned));
        SetAttribution(std::make_unique<LocalAttribution>());
        scene = std::make_unique<Scene>();
        scene->MakeCurrent();
        Component::SetReleaseHook(&BusSystem::UnsubscribeAll);
        bus.Clear();
        // A game manager that holds the analytics level number (on an inactive object: it is only
        // read here).
        SceneObject* gmObject = scene->CreateObject("GameManager");
        gmObject->SetActive(false);
        gameManager = gmObject->AddComponent<GameManager>();
    }
    // The scene goes first, so that its components are released while the ports they were using
    // still exist. Then the bus is emptied and the ports are removed, which leaves nothing of this
    // test for the next one.
    void TearDown() override {
        scene.reset();
        BusSystem::ClearAll();
        SetAdNetwork(nullptr);
        SetAttribution(nullptr);
    }
    // Builds the ad component under an inactive root, as the game scene does, and runs its first frame.
    AdsManager* Build(float maxCooldown = 30.0f) {
        SceneObject* game = scene->CreateObject("Game");
        // The root stays inactive until maxCooldown is set, so the component already has the
        // test's value when it is enabled and runs its first frame. Activating the root earlier
        // would let it start with its default.
        game->SetActive(false);
        ads = scene->CreateObject("AdsManager", game->transform())->AddComponent<AdsManager>();
        ads->maxCooldown = maxCooldown;
        game->SetActive(true);
        Frames(1);
        return ads;
    }
    void Frames(int n, float dt = kFrameStep) {
        for (int i = 0; i < n; ++i) Frame(*scene, dt);
    }
    // Whole frames at 60 per second. The added 0.5 rounds to the nearest frame, since the cast
    // alone would cut a product such as 599.99 down to 599. Seconds(10) runs 600 frames.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    // Everything logged since the last out.Clear(), not since the last call. The expected sizes in
    // the tests are therefore running totals.
    std::vector<OutputLine> AdLines() const { return out.With("ad"); }
    std::vector<std::string> Attributions() const {
        std::vector<std::string> names;
        for (const OutputLine& l : out.With("attribution")) names.push_back(l["attribution"]);
        return names;
    }
    // Shows a rewarded video for the placement and lets it play to its end.
    void WatchRewarded(Placement p) {
        // Call this with a video available. The ASSERT leaves this helper only, not the calling
        // test, so a video that did not open shows up as a failure here and again in the checks
        // that follow.
        ads->ShowRewardedVideo(p);
        Frames(1);
        ASSERT_TRUE(network->screen().visible);
        network->Watch();
        // One more frame after the payout, so cooldowns have already lost 1/60 s when the caller
        // looks at them.
        Frames(1);
    }

    // Declared first, so the temporary preference store is in place before the other members are
    // built and is removed after them.
    TempPrefs prefs;
    OutputCapture out;
    LogCapture log;
    knit_test::BusRecorder bus{kAdEvents};  // in the order they were raised
    std::unique_ptr<Scene> scene;
    LocalAdNetwork* network = nullptr;
    GameManager* gameManager = nullptr;
    AdsManager* ads = nullptr;
};

// --- Interstitials ----------------------------------------------------------------------------------

TEST_F(AdsManagerTest, InterstitialIsShownOnlyAfterTheCooldownAndEachCloseRestartsIt) {
    // Build() has already run one frame, so after the ten seconds below about 20 of the 30 seconds
    // of cooldown remain while the ad itself is loaded. That separates the two conditions: the
    // refusal can come from the cooldown alone.
    Build();
    Seconds(10);
    EXPECT_TRUE(ads->isInterstitialReady);  // loaded one second after start
    // Drops what start-up raised, such as the availability report, so the next Take() can be
    // compared with an exact list.
    bus.Take();
    ads->ShowInterstitial();  // within the first 30 seconds: refused, but the close still comes
    EXPECT_EQ(bus.Take(), Names{"OnInterstitialClose"});
    EXPECT_TRUE(AdLines().empty());

    Seconds(21);  // 31 s after start
    ads->ShowInterstitial();
    // A refused call raises the close during the call, but a shown ad holds it back. Code that
    // waits for OnInterstitialClose therefore gets one close in both cases and needs no knowledge
    // of whether an ad appeared.
    EXPECT_TRUE(bus.Take().empty());  // nothing until the ad closes
    ASSERT_EQ(AdLines().size(), 1u);
    EXPECT_EQ(AdLines()[0], OutputLine::parse(R"({"ad":"interstitial","action":"show"})"));
    EXPECT_FALSE(ads->isInterstitialReady);
    Seconds(5);
    EXPECT_TRUE(network->screen().visible);  // the game waits for the player

    network->Watch();
    EXPECT_EQ(bus.Take(), Names{"OnInterstitialClose"});
    // The close sets the cooldown back to maxCooldown. Counting starts from the close and not from
    // the show, so the five seconds the ad stood on screen do not shorten the next wait.
    EXPECT_FLOAT_EQ(ads->currentCooldown, 30.0f);
    Seconds(10);
    EXPECT_TRUE(ads->isInterstitialReady);  // the next one was requested on close
    ads->ShowInterstitial();
    EXPECT_EQ(bus.Take(), Names{"OnInterstitialClose"});
    EXPECT_EQ(AdLines().size(), 2u);  // show and close of the first one only

    // 10 + 21 = 31 seconds since the close, just past the cooldown again. The third line is the
    // second ad's show; its close has not happened yet.
    Seconds(21);
    ads->ShowInterstitial();
    EXPECT_EQ(AdLines().size(), 3u);
    EXPECT_EQ(AdLines()[2]["action"], "show");
}

TEST_F(AdsManagerTest, WithNoInterstitialLoadedTheCloseIsRaisedAtOnce) {
    // Switched off before Build(), so that the component's first request already finds nothing to
    // load.
    network->SetInterstitialFill(false);
    Build();
    // Longer than the 30 second cooldown, which leaves the missing ad as the one reason for the
    // refusal.
    Seconds(40);
    EXPECT_FALSE(ads->isInterstitialReady);
    bus.Take();
    ads->ShowInterstitial();
    EXPECT_EQ(bus.Take(), Names{"OnInterstitialClose"});
    EXPECT_TRUE(AdLines().empty());
    network->SetInterstitialFill(true);  // the network fills again: the next call shows
    // No frame runs between the refill and this call, so the readiness has to arrive with the
    // network's report itself and not through a later update.
    ads->ShowInterstitial();
    EXPECT_EQ(AdLines().size(), 1u);
}

// A cooldown that reaches exactly zero must still end.
TEST_F(AdsManagerTest, ACooldownLandingExactlyOnZeroStillEnds) {
    Build(/*maxCooldown=*/1.0f);  // first frame of 1/60 s
    // Set again because the first frame inside Build() has already taken 1/60 s off, and from
    // there the steps below would miss zero.
    ads->currentCooldown = 1.0f;
    // 0.25 has an exact binary form, so 1.0 - 4 * 0.25 gives exactly 0.0 without rounding, and the
    // comparison with == is sound. The four steps also make up the second that the ad needs to
    // load.
    Frames(4, 0.25f);
    ASSERT_EQ(ads->currentCooldown, 0.0f);
    ASSERT_TRUE(ads->isInterstitialReady);
    ads->ShowInterstitial();
    EXPECT_TRUE(AdLines().empty());  // not yet: only below zero
    // Takes the cooldown from 0 to -0.25. A countdown that stopped running at zero would stay
    // there and block interstitials for good.
    Frames(1, 0.25f);
    ads->ShowInterstitial();
    EXPECT_EQ(AdLines().size(), 1u);
}

TEST_F(AdsManagerTest, APaidOutRewardedVideoRestartsTheInterstitialCooldown) {
    Build();
    // The cooldown has run out and an ad is loaded, so without the video below an interstitial
    // would show.
    Seconds(40);
    WatchRewarded(Placement::EndCoins);
    // The frame after the payout has taken about 0.017 s off the new 30 seconds, and the tolerance
    // leaves room for it.
    EXPECT_NEAR(ads->currentCooldown, 30.0f, 0.05f);
    bus.Take();
    ads->ShowInterstitial();
    EXPECT_EQ(bus.Take(), Names{"OnInterstitialClose"});
    EXPECT_EQ(out.With("ad").size(), 3u);  // the rewarded show, reward, close: no interstitial
}

// --- Rewarded videos --------------------------------------------------------------------------------

TEST_F(AdsManagerTest, EachPlacementPaysItsOwnRewardOnlyOnPayout) {
    struct Case {
        Placement placement;
        const char* name;
        const char* reward;
    };
    const Case cases[] = {
        {Placement::Shop, "Shop", "OnRewardedUnlockShop"},
        {Placement::EndCoins, "EndCoins", "OnRewardedUnlock3X"},
        {Placement::GameCoinFly, "GameCoinFly", "OnRewardedUnlockCoinFly"},
        {Placement::Challenge, "Challenge", "OnRewardedUnlockChallenge"},
        {Placement::GiftBox, "GiftBox", "OnRewardedUnlockBox"},
    };
    Build();
    ASSERT_TRUE(ads->isRVready);
    // Each placement is shown twice: first closed early, which must pay nothing, then watched to
    // its end, which must pay exactly one reward. Both lists are cleared at the top, so an event
    // left over from the previous placement cannot satisfy this one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        out.Clear();
        bus.Take();
        ads->ShowRewardedVideo(c.placement);
        // The placement is stored at the show, because the payout comes later and has to be
        // matched to a reward then.
        EXPECT_EQ(ads->currentPlacement, c.placement);
        ASSERT_EQ(AdLines().size(), 1u);
        EXPECT_EQ(AdLines()[0], OutputLine({{"ad", "rewarded"}, {"action", "show"}, {"placement", c.name}}));
        Seconds(20);
        EXPECT_TRUE(Rewards(bus).empty());  // time alone pays nothing
        network->Close();                   // closed early
        EXPECT_TRUE(Rewards(bus).empty());
        Frames(1);

        ads->ShowRewardedVideo(c.placement);
        Frames(1);
        network->Watch();
        EXPECT_EQ(Rewards(bus), Names{c.reward});
    }
    // Ten shows and five payouts on a store that began without the key, so the videos closed early
    // left no trace in the count.
    EXPECT_EQ(Prefs().GetInt("AdsViewed"), 5);  // only the five payouts count
}

TEST_F(AdsManagerTest, NoVideoAvailableLeavesThePlacementUnchanged) {
    Build();
    // Sets a placement other than Shop, the initial one. If the refused request below reset the
    // field instead of leaving it alone, that would show as well.
    ads->ShowRewardedVideo(Placement::GiftBox);
    network->Close();
    Frames(1);
    network->SetRewardedFill(false);
    // No frame has run since the fill changed: isRVready follows the network's report directly.
    EXPECT_FALSE(ads->isRVready);
    out.Clear();
    ads->ShowRewardedVideo(Placement::Challenge);
    EXPECT_EQ(ads->currentPlacement, Placement::GiftBox);
    EXPECT_TRUE(AdLines().empty());
    EXPECT_FALSE(ads->RewardedVideoReady());
    network->SetRewardedFill(true);
    EXPECT_TRUE(ads->isRVready);
    EXPECT_TRUE(ads->RewardedVideoReady());
}

TEST_F(AdsManagerTest, BeforeTheFirstAvailabilityReportNothingIsShown) {
    // Made by hand because Build() would run a frame. The component exists and is enabled, but its
    // first frame is still to come, so it has had no report from the network.
    SceneObject* object = scene->CreateObject("AdsManager");
    ads = object->AddComponent<AdsManager>();
    EXPECT_FALSE(ads->isRVready);
    ads->ShowRewardedVideo(Placement::Challenge);
    // Shop is the value the field starts with. The refused request for Challenge must not have
    // replaced it.
    EXPECT_EQ(ads->currentPlacement, Placement::Shop);
    EXPECT_TRUE(AdLines().empty());
    Frames(1);
    EXPECT_TRUE(ads->isRVready);
    EXPECT_EQ(bus.Take(), Names{"OnRewardedAvailable"});
}

// --- The view count and its milestones --------------------------------------------------------------

// A milestone's count is on disk before its event goes out (a kill never sends it twice); the
// other counts are handed to the writer as coins are and land within its quarter second.
TEST_F(AdsManagerTest, ViewMilestonesAreSentAtTheFirstTenthAndTwentyFifthPayout) {
    struct Case {
        // The count before the payout. The event belongs to the count after it, so 9 stored
        // becomes 10 and sends REWARDED_10, while 10 stored becomes 11 and sends nothing.
        int stored;  // -1: key absent
        const char* sent;
    };
    const Case cases[] = {{-1, "REWARDED_1"}, {0, "REWARDED_1"}, {1, nullptr},      {8, nullptr},
                          {9, "REWARDED_10"}, {10, nullptr},     {23, nullptr},     {24, "REWARDED_25"},
                          {25, nullptr},      {100, nullptr},    {INT_MAX, nullptr}};
    Build();
    // Reads the file itself, past the preference store's memory. A missing key and text that does
    // not parse both give -1, because the parser is told not to throw and its discarded value is
    // no object.
    auto onDisk = [&] {
        const nlohmann::json file = nlohmann::json::parse(knit_test::ReadText(prefs.File()), nullptr, false);
        return file.is_object() ? file.value("AdsViewed", -1) : -1;
    };
    // One AdsManager serves all cases while the test rewrites the key between them. The count
    // therefore has to be read from the store at each payout; a number kept in the component would
    // give wrong results from the second case on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        if (c.stored < 0)
            Prefs().DeleteKey("AdsViewed");
        else
            Prefs().SetInt("AdsViewed", c.stored);
        // Writes the starting value out first, so that a dirty store or an old number on disk
        // afterwards can only come from the payout.
        Prefs().Save();
        out.Clear();
        WatchRewarded(Placement::Shop);
        // A count at the end of int (a save written by hand) stays there instead of wrapping.
        const int counted = c.stored < 0 ? 1 : c.stored == INT_MAX ? INT_MAX : c.stored + 1;
        // The null check comes before the list is built, since a std::string must not be made from
        // a null pointer.
        EXPECT_EQ(Attributions(), c.sent ? Names{c.sent} : Names{});
        EXPECT_EQ(Prefs().GetInt("AdsViewed"), counted);
        if (c.sent) {
            // Checked without a flush, because for a milestone the payout has to finish the write
            // by itself.
            EXPECT_FALSE(Prefs().IsDirty());
            EXPECT_EQ(onDisk(), counted) << "on disk when the event goes out";
        } else {
            // The test flushes the writer but does not call Prefs().Save(). The new count reaches
            // the file only if the payout had already handed it over.
            Storage().Flush();
            EXPECT_EQ(onDisk(), counted) << "handed to the writer";
        }
    }
}

TEST_F(AdsManagerTest, TheViewCountSurvivesRestarts) {
    Build();
    for (int i = 0; i < 9; ++i) WatchRewarded(Placement::GameCoinFly);
    EXPECT_EQ(Attributions(), Names{"REWARDED_1"});
    // Replaces the values in memory by those in the file, so the tenth view below continues from
    // the saved 9. A lost count would start at 1 again and send REWARDED_1 a second time.
    prefs.Reload();  // a new run reads the file
    EXPECT_EQ(Prefs().GetInt("AdsViewed"), 9);
    WatchRewarded(Placement::GameCoinFly);
    EXPECT_EQ(Attributions(), (Names{"REWARDED_1", "REWARDED_10"}));
}

// --- Level milestones -------------------------------------------------------------------------------

TEST_F(AdsManagerTest, LevelMilestonesFollowTheAnalyticsLevelNumber) {
    struct Case {
        int level;
        const char* sent;
    };
    // The number has to match exactly. 1001, 1002, 1010 and 10025 end in the digits of a milestone
    // and still send nothing, and the neighbours 9, 11, 24 and 26 check both sides.
    const Case cases[] = {{1, "TUTORIAL_PASS"}, {2, "LEVEL_2"},  {10, "LEVEL_10"}, {25, "LEVEL_25"},
                          {0, nullptr},         {3, nullptr},    {9, nullptr},     {11, nullptr},
                          {24, nullptr},        {26, nullptr},   {1000, nullptr},  {1001, nullptr},
                          {1002, nullptr},      {1010, nullptr}, {1025, nullptr},  {10001, nullptr},
                          {10025, nullptr}};
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        out.Clear();
        gameManager->currentAnalyticsLevel = c.level;
        // The level number is read when this event is raised, so it has to be set before the call.
        BusSystem::CallLevelInspectOver();
        EXPECT_EQ(Attributions(), c.sent ? Names{c.sent} : Names{});
    }
    out.Clear();
    gameManager->currentAnalyticsLevel = 1;  // passing it again (the levels wrap around) sends again
    BusSystem::CallLevelInspectOver();
    EXPECT_EQ(Attributions(), Names{"TUTORIAL_PASS"});

    // The level number is still 1, which would send TUTORIAL_PASS if the component were listening.
    ads->SetEnabled(false);  // no longer listening
    out.Clear();
    BusSystem::CallLevelInspectOver();
    EXPECT_TRUE(Attributions().empty());
}

TEST_F(AdsManagerTest, TokensNeverAppearInOutputLogsOrFiles) {
    std::string dir = std::filesystem::path(prefs.File()).parent_path().string();
    // Here the port gets the directory of the preference file, so what it writes is among the
    // files searched below. It is set before Build(), ahead of the first event.
    SetAttribution(std::make_unique<LocalAttribution>(dir));
    Build();
    ads->tokens = {"Tq1aZ9", "Tq2bY8", "Tq3cX7", "Tq4dW6", "Tq5eV5", "Tq6fU4", "Tq7gT3"};
    for (int level : {1, 2, 10, 25}) {
        gameManager->currentAnalyticsLevel = level;
        BusSystem::CallLevelInspectOver();
    }
    // The count starts from an absent key, so 25 payouts pass the milestones at 1, 10 and 25, and
    // together with the four levels all seven tokens come into use.
    for (int i = 0; i < 25; ++i) WatchRewarded(Placement::EndCoins);
    EXPECT_EQ(Attributions(), (Names{"TUTORIAL_PASS", "LEVEL_2", "LEVEL_10", "LEVEL_25", "REWARDED_1",
                                     "REWARDED_10", "REWARDED_25"}));

    // Collects the output lines, the log and the content of each file in the directory into one
    // string, so a single search covers every channel. The files are read as binary to keep their
    // bytes unchanged.
    std::string everything;
    for (const OutputLine& l : out.Lines()) everything += l.dump() + "\n";
    for (const LogCapture::Line& l : log.Lines()) everything += l.text + "\n";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        everything += ss.str();
    }
    // Guards the searches below: on an empty string they would all pass without having tested
    // anything.
    EXPECT_NE(everything.find("REWARDED_25"), std::string::npos);  // the file holds the names
    for (const std::string& token :
         {ads->tokens.TUTORIAL_PASS, ads->tokens.LEVEL_2, ads->tokens.LEVEL_10, ads->tokens.LEVEL_25,
          ads->tokens.REWARDED_1, ads->tokens.REWARDED_10, ads->tokens.REWARDED_25})
        EXPECT_EQ(everything.find(token), std::string::npos) << token;
}

// A port that records what a real attribution service would receive.
struct RecordingAttribution : AttributionPort {
    // The list belongs to the test, because the port is handed over to SetAttribution and the test
    // keeps no pointer to it.
    std::vector<AttributionEvent>* events;
    explicit RecordingAttribution(std::vector<AttributionEvent>* e) : events(e) {}
    void TrackEvent(const AttributionEvent& event) override { events->push_back(event); }
};

TEST_F(AdsManagerTest, TheServiceReceivesTheTokenFromTheSettings) {
    std::vector<AttributionEvent> sent;
    SetAttribution(std::make_unique<RecordingAttribution>(&sent));
    // The test assigns no tokens after this, so the one received has to come from the service
    // settings that it is compared with.
    Build();
    gameManager->currentAnalyticsLevel = 10;
    BusSystem::CallLevelInspectOver();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "LEVEL_10");
    EXPECT_EQ(sent[0].token, GetServiceSettings().attributionTokens.LEVEL_10);
    EXPECT_EQ(sent[0].token.size(), 6u);
}

// --- Banner, accessor, lifetime -----------------------------------------------------------------------

TEST_F(AdsManagerTest, TheBannerIsRequestedAtStartAndItsLoadIsLogged) {
    Build();
    Frames(1);
    EXPECT_TRUE(network->banner().visible);
    EXPECT_EQ(network->banner().position, BannerPosition::Bottom);
    ASSERT_TRUE(log.Contains("Banner loaded"));

    // The first half's components are released before their network is replaced. Build() below
    // then makes a new AdsManager in the new scene and points `ads` at it.
    scene.reset();
    auto owned = std::make_unique<LocalAdNetwork>();
    // Set before the network is installed, so the banner request made at start already fails. The
    // log still holds the first half's lines, which is why this half looks for a different
    // message.
    owned->SetBannerFill(false);
    network = owned.get();
    SetAdNetwork(std::move(owned));
    scene = std::make_unique<Scene>();
    scene->MakeCurrent();
    Build();
    Frames(1);
    EXPECT_TRUE(log.Contains("Banner error: No fill"));
    EXPECT_FALSE(network->banner().visible);
}

TEST_F(AdsManagerTest, InstanceFindsInactiveOnesAndCreatesOneWhenNone) {
    AdsManager* created = AdsManager::Instance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->sceneObject()->name, "AdsManager");
    EXPECT_EQ(AdsManager::Instance(), created);
    // Destroy alone leaves the object for a later flush. Both calls are made so that the lookup
    // below cannot find this one again.
    scene->Destroy(created->sceneObject());
    scene->FlushDestroyed();

    SceneObject* hidden = scene->CreateObject("Hidden");
    hidden->SetActive(false);
    AdsManager* inactive = hidden->AddComponent<AdsManager>();
    // Getting the same pointer back shows that the inactive component was found and that no second
    // one was created beside it.
    EXPECT_EQ(AdsManager::Instance(), inactive);
}

TEST_F(AdsManagerTest, AGoneAdsManagerIsNeverCalledByTheNetwork) {
    Build();
    ads->SetEnabled(false);
    // If enabling subscribed a second time, the single close below would arrive twice and the
    // exact comparison would fail.
    ads->SetEnabled(true);  // re-enabling does not take the notifications twice
    Seconds(40);
    ads->ShowInterstitial();
    bus.Take();
    network->Watch();
    EXPECT_EQ(bus.Take(), Names{"OnInterstitialClose"});

    scene->Destroy(ads->sceneObject());
    scene->FlushDestroyed();
    network->SetInterstitialFill(true);
    network->SetRewardedFill(false);
    // 70 frames are a little over a second, longer than an interstitial takes to load, so a late
    // answer to an old request would arrive within this time too.
    Frames(70);
    EXPECT_TRUE(bus.Take().empty());
}

// --- Reward buttons ---------------------------------------------------------------------------------

TEST_F(AdsManagerTest, RewardButtonFollowsAvailabilityAndClosesOfRewardedVideos) {
    Build();
    SceneObject* object = scene->CreateObject("claimRewardedButton");
    // Kept inactive while the components are added and the fill is switched off, so the button has
    // to pick up the current state when it is enabled; no report follows to tell it.
    object->SetActive(false);
    Button* button = object->AddComponent<Button>();
    RewardAdButton* reward = object->AddComponent<RewardAdButton>();
    network->SetRewardedFill(false);
    object->SetActive(true);
    EXPECT_EQ(reward->thisButton, button);
    EXPECT_FALSE(button->interactable());  // the network has none

    network->SetRewardedFill(true);
    EXPECT_TRUE(button->interactable());
    ads->ShowRewardedVideo(Placement::EndCoins);
    network->Close();
    EXPECT_TRUE(button->interactable());  // the network reports the next video right after the close
    network->SetRewardedFill(false);      // any availability report makes it interactable
    EXPECT_TRUE(button->interactable());

    // Closed, with no report afterwards: stays non-interactable.
    network->SetRewardedFill(true);
    ads->ShowRewardedVideo(Placement::EndCoins);
    // This report comes before the close. The close is then the last thing the button hears, and
    // it has to switch it off by itself.
    network->SetRewardedFill(false);  // the network runs dry while the video plays
    network->Close();
    EXPECT_FALSE(button->interactable());
    network->SetRewardedFill(false);
    EXPECT_TRUE(button->interactable());

    object->SetActive(false);  // a hidden button no longer listens
    // Switched off by hand while the object is hidden. The report that follows would switch on a
    // button that was still listening, so the unchanged state proves it is not.
    button->SetInteractable(false);
    network->SetRewardedFill(true);
    EXPECT_FALSE(button->interactable());
}

}  // namespace

namespace {

// Runs on the complete scene from BuildGameScene instead of the fixture's hand-made objects, so it
// sets up and clears the ports it needs itself.
TEST(AdsInGameScene, TheGameSceneHasOneAdsManagerAfterTheGameManagerAndSchedulesTheReminder) {
    TempPrefs prefs;
    BusSystem::ClearAll();
    Time::Reset();
    SetAdNetwork(std::make_unique<LocalAdNetwork>());
    SetNotifications(std::make_unique<LocalNotifications>());
    OutputCapture out;
    LogCapture log;
    {
        // The inner block ends the scene's life before the bus is cleared and the ports are
        // removed below.
        Scene scene;
        SceneObject* game = BuildGameScene(scene);
        // -1 means not found. If the GameManager were missing, the order check alone would still
        // pass with -1, so its index is checked separately.
        int gameManagerAt = -1, adsAt = -1, adsCount = 0;
        for (int i = 0; i < game->childCount(); ++i) {
            SceneObject* child = game->GetChild(i);
            if (child->GetComponent<GameManager>()) gameManagerAt = i;
            if (child->GetComponent<AdsManager>()) {
                adsAt = i;
                ++adsCount;
                EXPECT_EQ(child->name, "AdsManager");
            }
        }
        EXPECT_EQ(adsCount, 1);
        EXPECT_GE(gameManagerAt, 0);
        EXPECT_GT(adsAt, gameManagerAt);
        EXPECT_EQ(AdsManager::Instance(), game->GetChild(adsAt)->GetComponent<AdsManager>());
        // Counted before the first frame, so the reminder has to be scheduled while the scene is
        // being built, and exactly once.
        EXPECT_EQ(out.With("notification").size(), 1u);
        Frame(scene, kFrameStep);
        EXPECT_TRUE(log.Contains("Banner loaded"));
        EXPECT_TRUE(AdsManager::Instance()->isRVready);
    }
    BusSystem::ClearAll();
    SetAdNetwork(nullptr);
    SetNotifications(nullptr);
}

}  // namespace
