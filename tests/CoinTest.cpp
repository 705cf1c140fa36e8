// Flying coins: the stitch coin's straight flight, the scattered flights of claimed and money-bag
// coins, crediting exactly once at landing, and the coin layer emptying.
#include <gtest/gtest.h>

#include <vector>

#include "HudFixture.h"
#include "engine/Camera.h"
#include "engine/PreferenceStore.h"
#include "engine/Transform.h"
#include "engine/ui/UIRect.h"
#include "ui/Coin.h"

namespace {

using namespace hud_test;

// Coins are paid on landing, not on release, so the tests run the scene to just before a landing,
// check that nothing was credited, and then step past it. The stitch coin is worth 1, a claimed
// one 10 and one from the money bag 100.
class CoinTest : public HudFixture {
  protected:
    // Looks through the direct children of the container and skips those without a Coin. A coin
    // that has landed is still listed until it is destroyed. The pointers must not be used after
    // that.
    std::vector<Coin*> FlyingCoins() const {
        std::vector<Coin*> coins;
        for (int i = 0; i < ui->coinContainer->childCount(); ++i)
            if (Coin* coin = ui->coinContainer->GetChild(i)->GetComponent<Coin>()) coins.push_back(coin);
        return coins;
    }
    // Read anew at each call, so a test that moves the counter has to keep the earlier value
    // itself.
    Vector3 Landing() const { return ui->topBarCoinsHolder->transform()->position(); }
};

TEST_F(CoinTest, AStitchCoinLandsOnTheCounterAfterSixTenthsOfASecond) {
    struct Case {
        const char* kind;
        bool bonusLevel;
        bool goldRush;
    };
    // Either flag alone must release a coin, so each case sets one and clears the other.
    for (const Case& c : {Case{"bonus level", true, false}, Case{"gold rush", false, true}}) {
        game->isBonusLevel = c.bonusLevel;
        game->isGoldRush = c.goldRush;
        shop->coins = 10;
        // The recorder adds up over both rounds, and the count of 1 below needs a fresh start.
        events.Clear();
        const Vector3 start(420.0f, 880.0f, 6.0f);
        BusSystem::CallBonusKnitPlaced(start);
        ASSERT_EQ(FlyingCoins().size(), 1u) << c.kind;
        Coin* coin = FlyingCoins().front();
        EXPECT_FLOAT_EQ(coin->transform()->position().x, start.x) << c.kind;
        EXPECT_FLOAT_EQ(coin->transform()->position().y, start.y) << c.kind;

        // Just short of the 0.6 seconds of flight; the further 0.1 below brings it to 0.65, past
        // the landing.
        Run(0.55f);
        EXPECT_EQ(shop->coins, 10) << c.kind;
        EXPECT_FALSE(coin->landed());
        const Vector3 nearEnd = coin->transform()->position();
        EXPECT_LT(glm::distance(Vector2(nearEnd), Vector2(Landing())),
                  glm::distance(Vector2(start), Vector2(Landing())));
        Run(0.1f);
        EXPECT_EQ(shop->coins, 11) << c.kind;
        EXPECT_EQ(events.Count("OnUpdateCoinUI"), 1) << c.kind;
        EXPECT_EQ(ui->topBarCoinsText->text, "11") << c.kind;
        Step(1);
        EXPECT_TRUE(FlyingCoins().empty()) << c.kind << ": a landed coin is destroyed";
    }
}

TEST_F(CoinTest, AClaimedCoinScattersThenFliesAndIsWorthTen) {
    const Vector3 start(540.0f, 430.0f, 0.0f);
    // Thirty coins give the random offsets a fair chance to leave their range if they could.
    for (int i = 0; i < 30; ++i) ui->SpawnCoin(start);
    const std::vector<Coin*> coins = FlyingCoins();
    ASSERT_EQ(coins.size(), 30u);
    for (const Coin* coin : coins) {
        // The lower bound is included and the upper is not: for x = 540 the scatter point lies
        // from 440 up to, but not including, 640.
        EXPECT_GE(coin->firstWaveTarget.x, start.x - 100.0f);
        EXPECT_LT(coin->firstWaveTarget.x, start.x + 100.0f);
        EXPECT_GE(coin->firstWaveTarget.y, start.y - 100.0f);
        EXPECT_LT(coin->firstWaveTarget.y, start.y + 100.0f);
        EXPECT_EQ(coin->firstWaveTarget.z, 0.0f);
        // Holds only because `start` has whole coordinates itself; a fractional start would fail
        // even with whole offsets.
        EXPECT_EQ(coin->firstWaveTarget, glm::round(coin->firstWaveTarget)) << "whole offsets";
    }
    // Landings spread over the last half second; every coin credits once.
    Run(1.99f);
    EXPECT_EQ(shop->coins, 0);
    int landings = 0;
    int previous = 0;
    for (int frame = 0; frame < 40; ++frame) {
        Step(1);
        // Several coins can land in one frame, so the gain is a multiple of ten and not always
        // ten.
        EXPECT_EQ((shop->coins - previous) % 10, 0);
        previous = shop->coins;
    }
    landings = events.Count("OnUpdateCoinUI");
    EXPECT_EQ(landings, 30);
    EXPECT_EQ(shop->coins, 300);
    EXPECT_EQ(Prefs().GetInt("Coins"), 300);
}

// The bag stands in the 3D world and the coins fly on the screen, so a camera is needed to turn
// its position into the point they scatter around.
TEST_F(CoinTest, TheMoneyBagRewardReleasesTenCoinsOfAHundredFromTheBag) {
    SceneObject* cameraObject = scene->CreateObject("Main Camera");
    cameraObject->transform()->SetPosition(Vector3(0.0f, 3.0f, 6.0f));
    Camera* camera = cameraObject->AddComponent<Camera>();
    SceneObject* bag = scene->CreateObject("moneyBag");
    bag->transform()->SetPosition(Vector3(0.4f, 2.6f, 1.0f));
    ui->coinFly = bag;

    BusSystem::CallRewardedUnlockCoinFly();
    const std::vector<Coin*> coins = FlyingCoins();
    ASSERT_EQ(coins.size(), 10u);
    const Vector3 seen = camera->WorldToScreenPoint(bag->transform()->position());
    for (const Coin* coin : coins) {
        EXPECT_NEAR(coin->firstWaveTarget.x, seen.x, 100.0f);
        EXPECT_NEAR(coin->firstWaveTarget.y, seen.y, 100.0f);
    }
    Run(2.55f);
    // Ten coins of 100 each.
    EXPECT_EQ(shop->coins, 1000);
    EXPECT_EQ(events.Count("OnUpdateCoinUI"), 10);
    Step(1);
    EXPECT_TRUE(FlyingCoins().empty());
}

TEST_F(CoinTest, WithoutTheBagTheRewardStillPays) {
    LogCapture log;
    ui->coinFly = nullptr;
    BusSystem::CallRewardedUnlockCoinFly();
    // Without a bag there is no place to start from, yet the full amount must arrive in the same
    // time.
    Run(2.6f);
    EXPECT_EQ(shop->coins, 1000);
}

TEST_F(CoinTest, TheLandingPointIsReadWhenTheFlightStarts) {
    game->isBonusLevel = true;
    const Vector3 target = Landing();
    BusSystem::CallBonusKnitPlaced(Vector3(100.0f, 100.0f, 0.0f));
    Coin* coin = FlyingCoins().front();
    // The counter moves after the coin took off; the coin keeps its course.
    ui->topBarCoinsHolder->SetAnchoredPosition(ui->topBarCoinsHolder->anchoredPosition() +
                                               Vector2(-300.0f, -300.0f));
    const Vector3 moved = Landing();
    // At 0.59 of 0.6 seconds an in-cubic flight has covered (0.59 / 0.6)^3, about 0.95 of its way.
    // The remaining 5 percent is within the tenth allowed below.
    Run(0.59f);
    const Vector2 end(coin->transform()->position());
    // In-cubic: almost there one frame before landing, on the line to the first point.
    EXPECT_LT(glm::distance(end, Vector2(target)), 0.1f * glm::distance(Vector2(100.0f), Vector2(target)));
    EXPECT_GT(glm::distance(end, Vector2(moved)), 250.0f);
}

TEST_F(CoinTest, ACoinGoneBeforeLandingCreditsNothing) {
    game->isBonusLevel = true;
    BusSystem::CallBonusKnitPlaced(Vector3(100.0f, 100.0f, 0.0f));
    // Destroyed in flight; the run that follows goes well past the 0.6 seconds at which it would
    // have landed.
    scene->Destroy(FlyingCoins().front()->sceneObject());
    Run(1.0f);
    EXPECT_EQ(shop->coins, 0);
    EXPECT_EQ(events.Count("OnUpdateCoinUI"), 0);
}

TEST_F(CoinTest, CoinsInTheAirLandAtOnceWhenTheGameIsSentAwayOrClosed) {
    // The player may not come back: what has been paid but is still flying is credited before the
    // game saves, once, and the coins' pool serves later flights as before.
    struct Case {
        const char* kind;
        void (*notice)(Scene&);
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
    for (const Case& c : {Case{"focus lost", [](Scene& s) { s.ApplicationFocus(false); }},
                          Case{"closed", [](Scene& s) { s.ApplicationQuit(); }}}) {
        shop->coins = 5;
        game->isGoldRush = false;
        for (int i = 0; i < 3; ++i) ui->SpawnCoin(Vector3(540.0f, 430.0f, 0.0f));  // 10 each
        game->isGoldRush = true;
        BusSystem::CallBonusKnitPlaced(Vector3(420.0f, 880.0f, 0.0f));  // 1
        // All four are still in the air: the stitch coin needs 0.6 seconds and the claimed ones
        // about two or more.
        Run(0.3f);
        events.Clear();
        c.notice(*scene);
        // 5 to begin with, three claimed coins of 10 and one stitch coin of 1 make 36.
        EXPECT_EQ(shop->coins, 36) << c.kind;
        EXPECT_EQ(Prefs().GetInt("Coins"), 36) << c.kind;
        EXPECT_EQ(events.Count("OnUpdateCoinUI"), 4) << c.kind;
        EXPECT_EQ(ui->topBarCoinsText->text, "36") << c.kind;
        for (const Coin* coin : FlyingCoins()) EXPECT_FALSE(coin->flying()) << c.kind;

        // Their flights are over: nothing more lands when they would have.
        Run(3.0f);
        EXPECT_EQ(shop->coins, 36) << c.kind;
        EXPECT_EQ(events.Count("OnUpdateCoinUI"), 4) << c.kind;
        // A notice with nothing in the air changes nothing; a later claim flies and lands as ever.
        c.notice(*scene);
        scene->ApplicationFocus(true);
        game->isGoldRush = false;
        for (int i = 0; i < 4; ++i) ui->SpawnCoin(Vector3(540.0f, 430.0f, 0.0f));
        Run(1.9f);
        EXPECT_EQ(shop->coins, 36) << c.kind;
        // 2.6 seconds in all, by which time the four later coins have landed: 36 + 4 * 10 = 76.
        Run(0.7f);
        EXPECT_EQ(shop->coins, 76) << c.kind;
    }
}

}  // namespace
