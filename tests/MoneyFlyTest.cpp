// The money bag: its delayed start, the bobbing from the current height downwards, the sideways
// flight, a show and a reset in one frame, the tap with its rewarded request, the reward taken once,
// the bag given back when its video fails to show, and the board showing the bag at the listed items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "MetaSceneFixture.h"
#include "board/Pattern.h"
#include "content/PatternManager.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/MeshRenderer.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "meta/ShopManager.h"
#include "scene/StageScene.h"
#include "services/AdsManager.h"
#include "support/BusRecorder.h"
#include "ui/MoneyFly.h"
#include "ui/UIManager.h"

namespace {

using knit_test::BusRecorder;
using meta_test::MetaSceneFixture;

struct FlightValues {
    float amplitude;
    float waveDuration;
    float duration;
    float startDelay;
    Vector3 startingPosition;
    float endXValue;
};

// The position the bag should have `t` seconds after its flight started.
Vector3 Expected(const FlightValues& v, float t) {
    Vector3 p = v.startingPosition;
    if (t < 0.0f) return p;
    const float flight = std::min(t / v.duration, 1.0f);
    p.x = v.startingPosition.x + (v.endXValue - v.startingPosition.x) * flight;
    // The bob runs from z + amplitude down to z - amplitude and back, entered half-way down.
    const float phase = (t + v.waveDuration * 0.5f) / v.waveDuration;
    const int sweep = static_cast<int>(std::floor(phase));
    float u = phase - static_cast<float>(sweep);
    if (sweep % 2 == 1) u = 1.0f - u;
    const float eased = -(std::cos(3.14159265f * u) - 1.0f) * 0.5f;
    p.z = v.startingPosition.z + v.amplitude - 2.0f * v.amplitude * eased;
    return p;
}

class MoneyFlyTest : public MetaSceneFixture {
  protected:
    void SetUp() override {
        MetaSceneFixture::SetUp();
        bag = Find("moneyBag");
        ASSERT_NE(bag, nullptr);
        fly = bag->GetComponent<MoneyFly>();
        ASSERT_NE(fly, nullptr);
    }

    void Apply(const FlightValues& v) {
        fly->amplitude = v.amplitude;
        fly->waveDuration = v.waveDuration;
        fly->duration = v.duration;
        fly->startDelay = v.startDelay;
        fly->startingPosition = v.startingPosition;
        fly->endXValue = v.endXValue;
    }

    // What the board does at a listed item: show the bag and reset it in the same frame.
    void ShowAndReset() {
        bag->SetActive(true);
        fly->ResetFly();
    }

    // The bag's local positions, one per frame, over `seconds`.
    std::vector<Vector3> Record(float seconds) {
        std::vector<Vector3> path;
        for (int i = 0; i < static_cast<int>(seconds * kFramesPerSecond); ++i) {
            Frames(1);
            path.push_back(bag->transform()->localPosition());
        }
        return path;
    }

    SceneObject* bag = nullptr;
    MoneyFly* fly = nullptr;
};

TEST_F(MoneyFlyTest, TheBagIsBuiltHiddenWithItsDefaultsAndWiredIntoTheBoardAndTheInterface) {
    EXPECT_FALSE(bag->activeSelf());
    EXPECT_NE(bag->GetComponent<BoxCollider>(), nullptr);
    EXPECT_FALSE(fly->isClicked);
    EXPECT_FLOAT_EQ(fly->amplitude, 1.0f);
    EXPECT_FLOAT_EQ(fly->waveDuration, 1.5f);
    EXPECT_FLOAT_EQ(fly->duration, 5.0f);
    EXPECT_FLOAT_EQ(fly->startDelay, 5.0f);
    EXPECT_EQ(fly->startingPosition, Vector3(-4.03f, 0.93f, 2.8f));
    EXPECT_FLOAT_EQ(fly->endXValue, 4.0f);
    EXPECT_EQ(game->currentPattern->coinFly, fly);
    EXPECT_EQ(scene->FindObjectOfType<UIManager>(true)->coinFly, bag);
}

// Defaults, and other values a scene may give the bag.
const FlightValues kFlights[] = {
    {1.0f, 1.5f, 5.0f, 5.0f, Vector3(-4.03f, 0.93f, 2.8f), 4.0f},
    {0.5f, 0.8f, 3.0f, 2.0f, Vector3(2.0f, 0.0f, -1.0f), -3.0f},
};

TEST_F(MoneyFlyTest, TheFlightStartsAfterTheDelayBobsFromTheCurrentHeightDownwardsAndDriftsToTheEnd) {
    for (const FlightValues& v : kFlights) {
        SCOPED_TRACE(v.startDelay);
        Apply(v);
        ShowAndReset();
        const float shownAt = Time::time;
        const std::vector<Vector3> path = Record(v.startDelay + v.duration + 3.0f);

        // Still at the start until the delay has passed; the first frame that moves is the first
        // one at which the delay has passed.
        size_t first = 0;
        while (first < path.size() && path[first] == v.startingPosition) ++first;
        ASSERT_LT(first, path.size());
        const float startedAt = shownAt + static_cast<float>(first + 1) * kFrameStep;
        EXPECT_NEAR(startedAt - shownAt, v.startDelay, 1.5f * kFrameStep);

        // From the current height, moving down first (the first frame carries one frame of the bob,
        // at most its top speed), and sideways towards the end.
        const float oneFrameOfBob = v.amplitude * 3.14159265f / v.waveDuration * kFrameStep;
        EXPECT_LT(path[first].z, v.startingPosition.z);
        EXPECT_GT(path[first].z, v.startingPosition.z - 1.01f * oneFrameOfBob);
        EXPECT_GT((path[first].x - v.startingPosition.x) * (v.endXValue - v.startingPosition.x), 0.0f);

        // The whole motion: the linear drift and the eased bob, frame by frame.
        for (size_t i = first; i < path.size(); ++i) {
            const float t = static_cast<float>(i - first + 1) * kFrameStep;
            const Vector3 want = Expected(v, t);
            ASSERT_NEAR(path[i].x, want.x, 1e-3f) << "frame " << i;
            ASSERT_NEAR(path[i].z, want.z, 1e-3f) << "frame " << i;
            ASSERT_FLOAT_EQ(path[i].y, v.startingPosition.y);
        }

        // Untouched, it ends at endXValue and keeps bobbing there.
        const Vector3 end = path.back();
        EXPECT_FLOAT_EQ(end.x, v.endXValue);
        const std::vector<Vector3> later = Record(v.waveDuration * 0.5f);
        EXPECT_FLOAT_EQ(later.back().x, v.endXValue);
        EXPECT_GT(std::fabs(later.back().z - end.z), 0.05f * v.amplitude);
        bag->SetActive(false);
    }
}

TEST_F(MoneyFlyTest, ShownAndResetInOneFrameGivesTheSameMotionAsOneReset) {
    // The bag already shown: only the reset schedules its start.
    bag->SetActive(true);
    Seconds(12.0f);
    fly->ResetFly();
    const std::vector<Vector3> once = Record(9.0f);

    // Hidden, then shown and reset in one frame: the start is scheduled twice.
    bag->SetActive(false);
    Seconds(1.0f);
    ShowAndReset();
    const std::vector<Vector3> twice = Record(9.0f);

    ASSERT_EQ(once.size(), twice.size());
    for (size_t i = 0; i < once.size(); ++i) {
        ASSERT_NEAR(once[i].x, twice[i].x, 1e-5f) << "frame " << i;
        ASSERT_NEAR(once[i].z, twice[i].z, 1e-5f) << "frame " << i;
    }
    // One bob and one drift, not two of each.
    EXPECT_EQ(scene->tweens().CountOnTarget(bag->transform()), 2);
}

TEST_F(MoneyFlyTest, AResetDuringTheFlightPutsTheBagBackAndWaitsAgain) {
    ShowAndReset();
    Seconds(7.0f);
    ASSERT_NE(bag->transform()->localPosition(), fly->startingPosition);
    fly->isClicked = true;
    fly->ResetFly();
    EXPECT_FALSE(fly->isClicked);
    EXPECT_EQ(bag->transform()->localPosition(), fly->startingPosition);
    Seconds(4.9f);
    EXPECT_EQ(bag->transform()->localPosition(), fly->startingPosition);
    Seconds(0.2f);
    EXPECT_NE(bag->transform()->localPosition(), fly->startingPosition);
}

// Nobody can tap the bag with the settings or the shop open (or the window away): it waits where
// it is, and a flight whose start falls in the pause waits at its start.
TEST_F(MoneyFlyTest, APauseHoldsTheBagWhereItIs) {
    ShowAndReset();
    Seconds(7.0f);  // two seconds into the flight
    const Vector3 held = bag->transform()->localPosition();
    ASSERT_NE(held, fly->startingPosition);
    game->isPaused = true;
    Seconds(10.0f);
    EXPECT_EQ(bag->transform()->localPosition(), held);
    game->isPaused = false;
    Seconds(2.9f);
    EXPECT_LT(bag->transform()->localPosition().x, fly->endXValue - 0.05f) << "three seconds were left";
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(bag->transform()->localPosition().x, fly->endXValue);

    ShowAndReset();
    game->isPaused = true;
    Seconds(8.0f);
    EXPECT_EQ(bag->transform()->localPosition(), fly->startingPosition);
    game->isPaused = false;
    Seconds(0.1f);
    EXPECT_NE(bag->transform()->localPosition(), fly->startingPosition);
}

TEST_F(MoneyFlyTest, ATapAsksForTheGameCoinFlyVideoOnceAndHidesTheBag) {
    ShowAndReset();
    Seconds(6.0f);
    scene->FingerDown(bag);
    EXPECT_TRUE(fly->isClicked);
    EXPECT_FALSE(bag->activeSelf());
    EXPECT_EQ(AdsManager::Instance()->currentPlacement, GameManager::RewardedPlacement::GameCoinFly);
    Frames(1);
    ASSERT_TRUE(network->screen().visible);
    EXPECT_EQ(network->screen().placement, "GameCoinFly");

    // A second tap before the next reset does nothing.
    fly->OnFingerDown();
    Frames(1);
    int shows = 0;
    for (const OutputLine& line : out.With("ad"))
        if (line["action"] == "show") ++shows;
    EXPECT_EQ(shows, 1);
}

TEST_F(MoneyFlyTest, ThePayoutOfOneTapIsTakenOnceHoweverOftenItIsReported) {
    BusRecorder rewards{{"OnRewardedUnlockCoinFly"}};
    ShowAndReset();
    Seconds(6.0f);
    EXPECT_FALSE(fly->TakeReward());  // nothing asked for yet
    const int before = ShopManager::Instance()->coins;
    scene->FingerDown(bag);
    Frames(1);
    ASSERT_TRUE(network->Watch());
    Frames(1);
    EXPECT_EQ(rewards.Count("OnRewardedUnlockCoinFly"), 1);
    EXPECT_FALSE(fly->isRewardPending()) << "the interface took the payout";
    // The network reports the same payout again: nothing is left to take, no second burst.
    AdsManager::Instance()->RewardedVideoAdRewardedEvent(AdPlacementInfo{"GameCoinFly", "", 0});
    EXPECT_FALSE(fly->TakeReward());
    Seconds(4.0f);
    EXPECT_EQ(ShopManager::Instance()->coins, before + 1000);

    // The next showing pays its own tap again.
    ShowAndReset();
    Seconds(6.0f);
    scene->FingerDown(bag);
    EXPECT_TRUE(fly->TakeReward());
    EXPECT_FALSE(fly->TakeReward());
}

TEST_F(MoneyFlyTest, AWatchedVideoOfTheBagCreditsTenCoinsOfAHundred) {
    ShowAndReset();
    Seconds(6.0f);
    const int before = ShopManager::Instance()->coins;
    scene->FingerDown(bag);
    Frames(1);
    ASSERT_TRUE(network->Watch());
    // Every coin lands within 2.5 seconds of the payout.
    Seconds(2.6f);
    EXPECT_EQ(ShopManager::Instance()->coins - before, 1000);
}

TEST_F(MoneyFlyTest, TheBagsVideoKeepsThePowerUpMark) {
    // Level 1 starts with item 3: listed for the bag, large enough for a power-up mark.
    game->currentLevel = 1;
    game->currentClientItem = 0;
    BusSystem::CallLevelStart(1);
    Seconds(6.0f);
    const Vector2 mark = game->autoPowerupPosition;
    ASSERT_NE(mark, Vector2(-1.0f));
    ASSERT_TRUE(bag->activeSelf());
    scene->FingerDown(bag);
    Frames(1);
    ASSERT_TRUE(network->screen().visible);
    Seconds(15.0f);  // the whole video, more than the mark's 15 seconds with the 6 before
    ASSERT_TRUE(network->Watch());
    Frames(1);
    EXPECT_EQ(game->autoPowerupPosition, mark) << "the mark did not expire under the video";
    Seconds(9.5f);
    EXPECT_EQ(game->autoPowerupPosition, Vector2(-1.0f)) << "it expires on the game's own clock";
}

// A bag that is tapped gives what it offers: while no video can be shown (none loaded, or an ad
// already on screen), a tap leaves the bag flying and tappable, and once a video is ready again the
// next tap asks for it.
TEST_F(MoneyFlyTest, WhileNoVideoCanBeShownATapLeavesTheBagFlyingForALaterTap) {
    BusRecorder rewards{{"OnRewardedUnlockCoinFly"}};
    ShowAndReset();
    Seconds(6.0f);
    network->SetRewardedFill(false);  // the network is loading its next video
    scene->FingerDown(bag);
    EXPECT_TRUE(bag->activeSelf()) << "the bag stays";
    EXPECT_FALSE(fly->isClicked);
    EXPECT_FALSE(fly->isRewardPending());
    Frames(1);
    EXPECT_FALSE(network->screen().visible);

    // The manager still believes a video is ready, but the network has an ad on screen.
    network->SetRewardedFill(true);
    Frames(1);
    network->ShowRewardedVideo("Shop");
    ASSERT_TRUE(network->screen().visible);
    AdsManager::Instance()->isRVready = true;
    scene->FingerDown(bag);
    EXPECT_TRUE(bag->activeSelf()) << "an ad on screen cannot answer the tap";
    ASSERT_TRUE(network->Close());
    Frames(1);

    scene->FingerDown(bag);
    EXPECT_FALSE(bag->activeSelf());
    Frames(1);
    ASSERT_TRUE(network->screen().visible);
    EXPECT_EQ(network->screen().placement, "GameCoinFly");
    ASSERT_TRUE(network->Watch());
    Seconds(3.0f);
    EXPECT_EQ(rewards.Count("OnRewardedUnlockCoinFly"), 1);
}

// A network can say a video is ready and then fail to play it (its fill fell through, an error):
// the tap pays nothing and says why, and the bag comes back where its flight has got to, flying on,
// for a later tap that may have its video.
TEST_F(MoneyFlyTest, AVideoThatSaysReadyAndThenFailsGivesTheBagBackFlyingOnAndPaysNothing) {
    BusRecorder events{{"OnRewardedUnlockCoinFly", "OnRewardedShowFailed"}};
    LogCapture log;
    ShowAndReset();
    Seconds(6.0f);
    const int before = ShopManager::Instance()->coins;
    network->SetRewardedShowFails(true);
    ASSERT_TRUE(AdsManager::Instance()->isRVready && network->IsRewardedVideoAvailable());
    const float tappedAt = bag->transform()->localPosition().x;
    scene->FingerDown(bag);
    EXPECT_FALSE(bag->activeSelf()) << "taken by the tap, as when the video plays";
    Frames(1);
    EXPECT_FALSE(network->screen().visible);
    EXPECT_EQ(events.Count("OnRewardedShowFailed"), 1);
    EXPECT_TRUE(bag->activeSelf()) << "given back";
    EXPECT_FALSE(fly->isClicked);
    EXPECT_FALSE(fly->isRewardPending());
    EXPECT_GT(bag->transform()->localPosition().x, tappedAt) << "flying on, not started over";
    EXPECT_TRUE(log.Contains("GameCoinFly could not be shown")) << "the failure is reported as one";
    Seconds(3.0f);
    EXPECT_EQ(events.Count("OnRewardedUnlockCoinFly"), 0);
    EXPECT_EQ(ShopManager::Instance()->coins, before) << "no coins for a video never shown";

    // The network plays its videos again: the next tap has one and is paid once.
    network->SetRewardedShowFails(false);
    scene->FingerDown(bag);
    Frames(1);
    ASSERT_TRUE(network->screen().visible);
    ASSERT_TRUE(network->Watch());
    Seconds(3.0f);
    EXPECT_EQ(events.Count("OnRewardedUnlockCoinFly"), 1);
    EXPECT_EQ(ShopManager::Instance()->coins, before + 1000);
}

TEST_F(MoneyFlyTest, TheBoardShowsTheBagAtListedItemsOnly) {
    const auto& listed = PatternManager::coinFlyLevelList;
    auto isListed = [&listed](int i) { return std::find(listed.begin(), listed.end(), i) != listed.end(); };
    // Level 0 starts with item 0 (not listed), level 1 with item 3 (listed).
    ASSERT_FALSE(isListed(PatternManager::clientWishList[0][0]));
    ASSERT_TRUE(isListed(PatternManager::clientWishList[1][0]));

    game->currentLevel = 0;
    BusSystem::CallLevelStart(0);
    Frames(1);
    EXPECT_FALSE(bag->activeSelf());

    game->currentLevel = 1;
    game->currentClientItem = 0;
    BusSystem::CallLevelStart(1);
    EXPECT_TRUE(bag->activeSelf());
    EXPECT_EQ(bag->transform()->localPosition(), fly->startingPosition);
    Seconds(5.0f + 2.0f * kFrameStep);
    EXPECT_NE(bag->transform()->localPosition(), fly->startingPosition);
}

TEST_F(MoneyFlyTest, TheFlightCrossesTheGameViewOverTheItem) {
    // The camera in its game view.
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const CameraView& view = StageLayout::kGameView;
    camera->transform()->SetLocalPosition(view.position);
    camera->transform()->SetLocalEulerAngles(Vector3(-view.pitch, 180.0f, 0.0f));
    camera->fieldOfView = view.fieldOfView;

    Transform* frame = bag->transform()->parent();
    auto screenAt = [&](float x, float z) {
        return camera->WorldToScreenPoint(frame->TransformPoint(Vector3(x, fly->startingPosition.y, z)));
    };
    const float z = fly->startingPosition.z;
    const Vector3 start = screenAt(fly->startingPosition.x, z);
    const Vector3 middle = screenAt(0.0f, z);
    const Vector3 end = screenAt(fly->endXValue, z);
    // Left to right, from beyond the left edge to beyond the right edge, at one height.
    EXPECT_LT(start.x, -0.1f * Screen::referenceWidth);
    EXPECT_GT(end.x, 1.1f * Screen::referenceWidth);
    EXPECT_NEAR(middle.x, 0.5f * Screen::referenceWidth, 5.0f);
    EXPECT_NEAR(start.y, end.y, 5.0f);
    EXPECT_GT(middle.z, 0.0f);  // in front of the camera
    // The bob stays over the item, below the streak and request bars at the top.
    const Vector3 top = screenAt(0.0f, z + fly->amplitude);
    const Vector3 bottom = screenAt(0.0f, z - fly->amplitude);
    EXPECT_GT(top.y, bottom.y);
    EXPECT_GT(bottom.y, 0.4f * Screen::referenceHeight);
    EXPECT_LT(top.y, 0.62f * Screen::referenceHeight);

    // At both ends of its flight the whole sack is off the screen.
    const MeshRenderer* sack = bag->FindChild("moneyBagModel/moneyBagSack")->GetComponent<MeshRenderer>();
    auto screenSpan = [&](float x) {
        bag->transform()->SetLocalPosition(Vector3(x, fly->startingPosition.y, z));
        const Bounds box = sack->bounds();
        float lo = 1e9f, hi = -1e9f;
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 p((corner & 1) ? box.max().x : box.min().x,
                            (corner & 2) ? box.max().y : box.min().y,
                            (corner & 4) ? box.max().z : box.min().z);
            const float sx = camera->WorldToScreenPoint(p).x;
            lo = std::min(lo, sx);
            hi = std::max(hi, sx);
        }
        return std::make_pair(lo, hi);
    };
    EXPECT_LT(screenSpan(fly->startingPosition.x).second, 0.0f);
    EXPECT_GT(screenSpan(fly->endXValue).first, Screen::referenceWidth);
}

}  // namespace
