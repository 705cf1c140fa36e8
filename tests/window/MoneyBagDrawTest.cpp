// The flying money bag is hit where it is drawn: a finger on any part of its picture reaches the
// bag, and the tap asks for the rewarded video, as the same tap through the runner does. A tap while
// no video can be shown leaves the bag where it is drawn, to be tapped again.
#include "engine/ui/FingerInput.h"
#include "ports/AdNetworkPort.h"
#include "ports/LocalAdNetwork.h"
#include "window/ScreenFixture.h"

namespace {

class MoneyBagDrawTest : public screentest::ScreenFixture {};

TEST_F(MoneyBagDrawTest, ATapOnTheDrawnBagAsksForTheVideo) {
    StartLevel(1);  // item 3 shows the bag
    SceneObject* bag = Find("moneyBag");
    ASSERT_TRUE(Shown(bag));
    Run(6.0f);  // it waits five seconds, then flies
    Draw("flying");
    const Rect drawn = ItemBox(bag->transform());
    ASSERT_GT(drawn.width, 20.0f);
    ASSERT_TRUE(Rect({0.0f, 0.0f, 1080.0f, 1920.0f}).Contains(drawn.center())) << "the bag is on screen";
    // Points well inside the picture: the middle and towards each side.
    for (Vector2 f : {Vector2(0.5f, 0.5f), Vector2(0.3f, 0.5f), Vector2(0.7f, 0.5f), Vector2(0.5f, 0.3f),
                      Vector2(0.5f, 0.7f)}) {
        const Vector2 p(drawn.x + drawn.width * f.x, drawn.y + drawn.height * f.y);
        EXPECT_EQ(FingerInput::Raycast(*scene, p), bag)
            << "a finger at " << f.x << ", " << f.y << " of the bag";
    }

    FingerInput finger;
    auto tap = [&](Vector2 at) {
        finger.Press(at);
        finger.Deliver(*scene);
        finger.Release(at);
        finger.Deliver(*scene);
    };
    auto* ads = dynamic_cast<LocalAdNetwork*>(&AdNetwork());
    ASSERT_NE(ads, nullptr);
    // The network between two videos: nothing to show yet.
    ads->SetRewardedFill(false);
    tap(drawn.center());
    Run(0.2f);
    EXPECT_TRUE(Shown(bag)) << "a tap no video can answer leaves the bag";
    EXPECT_FALSE(ads->screen().visible);
    ads->SetRewardedFill(true);
    const Rect later = ItemBox(bag->transform());
    tap(later.center());
    Run(0.2f);
    EXPECT_FALSE(Shown(bag)) << "the tapped bag goes";
    EXPECT_TRUE(ads->screen().visible) << "the video is shown";
    EXPECT_EQ(ads->screen().placement, "GameCoinFly");
}

}  // namespace
