// Knitting allocates nothing per stitch, in every kind of item. Items are knitted in the game scene
// while a replaced global operator new counts the heap allocations of the main thread; between the
// first and the last stitch of an item there must be none: not in the largest challenge item (229
// stitches, one hold), nor in normal items with a gold rush and its coins, the automatic knitting,
// unpicking and the money bag's flight and coins, nor in a bonus item that pays a coin a stitch.
// When there are some, the failure shows the call stack of the first (addresses of the test binary,
// for addr2line). The service output is set aside: the haptics port installed here counts pulses
// without reporting them, and no output sink is installed.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "KnitFixture.h"
#include "board/BallBehaviour.h"
#include "content/PatternManager.h"
#include "engine/Routine.h"
#include "meta/ShopManager.h"
#include "ports/AdNetworkPort.h"
#include "services/AdsManager.h"
#include "support/AllocationCounter.h"
#include "ui/MoneyFly.h"

namespace {

using namespace knit_test;

enum class Kind { Challenge, Level, Bonus };

struct ItemCase {
    const char* name;
    Kind kind;
    int index;          // the challenge, level or bonus item to knit
    int unpickAt = -1;  // after this many stitches a dozen are taken back (-1: none)
    bool tapBag = false;
    bool autoKnit = false;  // a stitch of the item is marked for the automatic knitting
    friend std::ostream& operator<<(std::ostream& out, const ItemCase& c) { return out << c.name; }
};

// What the allocation counter said at the first and at the latest stitch, and what the item showed.
struct Sightings {
    int stitches = 0;
    size_t atFirst = 0;
    size_t atLatest = 0;
    int autoKnitting = 0;
    void Stitch(bool) {
        if (++stitches == 1) {
            WatchForAllocation();
            atFirst = HeapAllocations();
        }
        atLatest = HeapAllocations();
    }
    void AutoStart() { ++autoKnitting; }
};

/// Always has a rewarded video and shows it at once (the test pays its reward), allocating nothing.
class VideoReadyNetwork : public AdNetworkPort {
  public:
    void ValidateIntegration() override {}
    void LoadInterstitial() override {}
    bool IsInterstitialReady() const override { return false; }
    void ShowInterstitial() override {}
    bool IsRewardedVideoAvailable() const override { return true; }
    void ShowRewardedVideo(const std::string&) override { ++videosShown; }
    void LoadBanner(BannerSize, BannerPosition) override {}
    bool IsFullScreenAdShown() const override { return false; }
    void Update(float) override {}
    int videosShown = 0;
};

class KnitAllocTest : public KnitFixture, public ::testing::WithParamInterface<ItemCase> {
  protected:
    void SetUp() override {
        auto owned = std::make_unique<VideoReadyNetwork>();
        network = owned.get();
        SetAdNetwork(std::move(owned));
        KnitFixture::SetUp();
    }
    void TearDown() override {
        KnitFixture::TearDown();
        SetAdNetwork(nullptr);
    }

    /// Holds the ball of the colour the needles knit next, as a player following the pattern
    /// would, and lets go while the automatic knitting runs. Allocates nothing.
    void HoldTheRightBall() {
        const IntGrid& target = board->GetMatrixPattern();
        int want = 0;
        for (const auto& [x, y] : cells)
            if (engine->gridOfBallIndex[static_cast<size_t>(x)][static_cast<size_t>(y)] == 0) {
                want = target[static_cast<size_t>(x)][static_cast<size_t>(y)];
                break;
            }
        int ball = -1;
        for (size_t k = 0; k < board->balls.size(); ++k)
            if (board->balls[k]->myIndex == want) ball = static_cast<int>(k);
        if (game->isAutoLevel || ball != held) LetGo();
        if (!game->isAutoLevel && ball >= 0 && ball != held) {
            held = ball;
            scene->FingerDown(board->balls[static_cast<size_t>(ball)]->sceneObject());
        }
    }
    void LetGo() {
        if (held >= 0) scene->FingerUp(board->balls[static_cast<size_t>(held)]->sceneObject());
        held = -1;
    }

    std::vector<std::pair<int, int>> cells;  // the item's stitches in the needles' order
    int held = -1;
    VideoReadyNetwork* network = nullptr;
};

TEST_P(KnitAllocTest, AnItemAllocatesNothingBetweenItsFirstAndLastStitch) {
    const ItemCase& item = GetParam();
    AdsManager::Instance()->isRVready = true;  // a video is ready for the money bag's tap
    // As in play: the customer walks in and tells its request before the level starts.
    Run(3.0f);
    // A save that has seen a coin land holds the wallet and inventory keys; a new player's very
    // first coin adds them to the store, once in the life of the save.
    ShopManager::Instance()->WriteInventory();
    switch (item.kind) {
        case Kind::Challenge:
            StartChallenge(item.index);
            break;
        case Kind::Level:
            StartLevel(item.index);
            ShowTools();  // the unpick button, as the level's start from the menu shows it
            break;
        case Kind::Bonus:
            StartBonus(item.index);
            break;
    }
    cells = Serpentine(board->GetMatrixPattern());
    Sightings seen;
    BusSystem::OnKnitPlaced.Subscribe(&seen, &Sightings::Stitch);
    BusSystem::OnAutoBonusStart.Subscribe(&seen, &Sightings::AutoStart);
    game->canVibrate = true;  // the pulse path too
    placed.reserve(1024);     // the fixture's own logs must not count
    analytics->designs.reserve(64);
    SceneObject* bag = board->coinFly ? board->coinFly->sceneObject() : nullptr;
    if (item.tapBag) ASSERT_TRUE(bag && bag->activeSelf()) << "the bag is shown";
    Button* undo = UndoButton();
    const int coinsBefore = ShopManager::Instance()->coins;
    Step(2);

    bool goldRush = false, unpicked = false, bagTapped = false;
    const float start = Time::time;
    if (item.kind == Kind::Challenge) {
        Press("Ball0");  // one hold knits the whole item
        ASSERT_TRUE(RunUntil([&] { return !game->isPlaying; }, 60.0f));
        Release("Ball0");
    }
    for (int frame = 0; frame < 60 * 120 && game->isPlaying; ++frame) {
        goldRush = goldRush || game->isGoldRush;
        if (!unpicked && item.unpickAt >= 0 && seen.stitches >= item.unpickAt) {
            // A dozen stitches taken back, then knitted again.
            unpicked = true;
            LetGo();
            undo->Press();
            Run(12 * engine->undoSpeed);
            undo->Release();
        }
        // Tapped while it flies (it starts five seconds after it is shown); the video's payout is
        // raised as the ads manager raises it.
        if (item.tapBag && !bagTapped && Time::time - start > 8.0f && bag->activeInHierarchy()) {
            bagTapped = true;
            scene->FingerDown(bag);
            EXPECT_FALSE(bag->activeSelf()) << "the tap took the bag";
            EXPECT_EQ(network->videosShown, 1);
            BusSystem::CallRewardedUnlockCoinFly();  // the watched video's reward, as the ads manager raises
                                                     // it
        }
        HoldTheRightBall();
        Step(1);
    }
    LetGo();
    ASSERT_FALSE(game->isPlaying) << "the item was finished";
    const int coins = ShopManager::Instance()->coins - coinsBefore;
    switch (item.kind) {
        case Kind::Challenge:
            EXPECT_EQ(seen.stitches, board->GetTotalNodes());
            EXPECT_EQ(haptics->pulses, seen.stitches);
            break;
        case Kind::Level:
            EXPECT_TRUE(goldRush);
            EXPECT_EQ(seen.autoKnitting, item.autoKnit ? 1 : 0) << "the automatic knitting ran";
            EXPECT_GE(coins, item.tapBag ? 1000 + 20 : 20) << "the bag's and the gold rush's coins landed";
            break;
        case Kind::Bonus:
            EXPECT_GT(coins, seen.stitches / 2) << "coins landed while knitting";
            break;
    }
    EXPECT_EQ(unpicked, item.unpickAt >= 0);
    EXPECT_EQ(bagTapped, item.tapBag);
    if (unpicked) EXPECT_GT(seen.stitches, board->GetTotalNodes()) << "unpicked stitches were knitted again";
    // A build that keeps no routine frames (the address sanitizer's) allocates the frame of every
    // routine started while knitting, such as a ball's spin; the count holds for the others.
    if (Routine::promise_type::kPoolsFrames)
        EXPECT_EQ(seen.atLatest - seen.atFirst, 0u) << "heap allocations while knitting; the first:\n"
                                                    << FirstWatchedAllocation();
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfItem, KnitAllocTest,
    ::testing::Values(ItemCase{"LargestChallenge", Kind::Challenge, PatternManager::LargestChallengeLevel()},
                      // Level 1's first item: 101 stitches in two colours, a gold rush, a stitch
                      // marked for the automatic knitting, the money bag.
                      ItemCase{"GoldRushAutoUnpickAndBag", Kind::Level, 1, 45, true, true},
                      ItemCase{"LastLevelUnpicked", Kind::Level, 38, 30, false},
                      ItemCase{"BonusCoinAStitch", Kind::Bonus, 0}),
    [](const ::testing::TestParamInfo<ItemCase>& info) { return std::string(info.param.name); });

// The counter does count: the same window around an allocating step is not empty.
TEST(KnitAllocCounter, SeesAllocations) {
    const size_t before = HeapAllocations();
    auto* kept = new std::vector<int>(100);
    EXPECT_GT(HeapAllocations(), before);
    delete kept;
}

}  // namespace
