// The frame of every build with the offline ad network: while a full-screen ad covers the game its
// time stands still (routines, delayed calls, tweens, animators, particles and every Update), the
// ad's own countdown goes on, and the game resumes where it was when the ad closes. The banner
// stops nothing.
#include "ports/FrameLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/ParticleSystem.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "ports/AdNetworkPort.h"
#include "ports/LocalAdNetwork.h"
#include "ports/OutputEvents.h"

namespace {

class Clockwork : public ComponentBase<Clockwork> {
  public:
    int updates = 0;
    bool waited = false;
    bool invoked = false;
    float waitedAt = -1.0f;

    void Start() override { StartRoutine(WaitOneSecond()); }
    void Update() override { ++updates; }
    bool ReceiveMessage(std::string_view method) override {
        if (method != "Ring") return false;
        invoked = true;
        return true;
    }
    Routine WaitOneSecond() {
        co_await WaitSeconds(1.0f);
        waited = true;
        waitedAt = Time::time;
    }
};

class GameTimeUnderAdsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Time::Reset();
        auto owned = std::make_unique<LocalAdNetwork>();
        network = owned.get();
        SetAdNetwork(std::move(owned));
        scene.MakeCurrent();
        SceneObject* object = scene.CreateObject("clockwork");
        clockwork = object->AddComponent<Clockwork>();
        auto controller = std::make_shared<AnimatorController>();
        controller->defaultState = "Spin";
        controller->states.push_back({"Spin", 10.0f, true, nullptr, {}});
        animator = object->AddComponent<Animator>();
        animator->controller = controller;
        particles = object->AddComponent<ParticleSystem>();
        particles->Play();
        clockwork->Invoke("Ring", 0.5f);
        scene.tweens().LocalMove(object->transform(), Vector3(10.0f, 0.0f, 0.0f), 2.0f);
        Frames(1);
    }
    void TearDown() override { SetAdNetwork(nullptr); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame(scene, kFrameStep);
    }
    float X() const { return clockwork->transform()->localPosition().x; }

    OutputCapture out;
    Scene scene;
    LocalAdNetwork* network = nullptr;
    Clockwork* clockwork = nullptr;
    Animator* animator = nullptr;
    ParticleSystem* particles = nullptr;
};

TEST_F(GameTimeUnderAdsTest, AFullScreenAdStopsGameTimeUntilItCloses) {
    enum class Ad { Interstitial, Rewarded };
    for (Ad ad : {Ad::Interstitial, Ad::Rewarded}) {
        SCOPED_TRACE(ad == Ad::Interstitial ? "interstitial" : "rewarded video");
        TearDown();
        SetUp();
        Frames(14);  // a quarter of a second in
        if (ad == Ad::Interstitial) {
            network->SetInterstitialFill(true);
            network->ShowInterstitial();
        } else {
            Frames(1);  // rewarded videos are available from the network's first update
            network->ShowRewardedVideo("GameCoinFly");
        }
        ASSERT_TRUE(network->IsFullScreenAdShown());

        const float time = Time::time;
        const int frame = Time::frameCount;
        const int updates = clockwork->updates;
        const float x = X();
        const float animation = animator->stateTime();
        const size_t sparks = particles->liveParticles().size();
        Frames(600);  // ten seconds under the ad
        EXPECT_EQ(Time::frameCount, frame + 600) << "the frame clock goes on";
        EXPECT_EQ(Time::time, time);
        EXPECT_EQ(clockwork->updates, updates);
        EXPECT_FALSE(clockwork->waited);
        EXPECT_FALSE(clockwork->invoked);
        EXPECT_EQ(X(), x);
        EXPECT_EQ(animator->stateTime(), animation);
        EXPECT_EQ(particles->liveParticles().size(), sparks);
        EXPECT_GE(network->screen().secondsShown, 9.9f) << "the ad counts its own seconds";

        ASSERT_TRUE(network->Watch());
        EXPECT_FALSE(network->IsFullScreenAdShown());
        Frames(1);
        EXPECT_GT(Time::time, time);
        EXPECT_EQ(clockwork->updates, updates + 1);
        EXPECT_FALSE(clockwork->invoked);
        // The delayed call was due at 0.5 s of game time, the routine at 1 s: they keep their
        // places on the game's clock.
        Frames(60);
        EXPECT_TRUE(clockwork->invoked);
        EXPECT_TRUE(clockwork->waited);
        EXPECT_NEAR(clockwork->waitedAt, 1.0f, 1.5f * kFrameStep);
        EXPECT_GT(X(), x);
    }
}

TEST_F(GameTimeUnderAdsTest, TheBannerStopsNothing) {
    network->LoadBanner(BannerSize::Standard, BannerPosition::Bottom);
    Frames(2);
    ASSERT_TRUE(network->banner().visible);
    EXPECT_FALSE(network->IsFullScreenAdShown());
    const int updates = clockwork->updates;
    Frames(60);
    EXPECT_EQ(clockwork->updates, updates + 60);
    EXPECT_TRUE(clockwork->invoked);
    EXPECT_TRUE(clockwork->waited);
}

}  // namespace
