// The end screens: the end-of-customer texts and the two claims, the end-of-item panel with its
// unlock fill and gift-box step, the gift box and the continue gate, the bonus and challenge end
// panel, the last level and the return to the menu after a challenge level.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "HudFixture.h"
#include "engine/Animator.h"
#include "engine/PreferenceStore.h"
#include "meta/ChallengeManager.h"
#include "ui/ItemRequest.h"

namespace {

using namespace hud_test;

// Puts the game state in place by hand and raises the bus event that opens a screen, so a test
// starts at the end screen without knitting an item. Tests then move time forward with Run, in
// seconds, to points just before and just after a timed change.
class EndScreensTest : public HudFixture {
  protected:
    /// The end-of-customer screen of `level` with the items' results summed as the board sums them.
    void OpenSkipScreen(int level, const std::vector<float>& results) {
        // The results are summed after StartLevel and right before the event, so nothing left from
        // an earlier customer counts. The game state holds a sum, not an average; the screen does
        // the division.
        game->currentLevel = level;
        game->currentClientItem = 0;
        ui->StartLevel();
        game->currentClientPercentage = 0.0f;
        for (float r : results) game->currentClientPercentage += r;
        BusSystem::CallClientCanSkip();
    }
    /// The end-of-item panel after item slot `item` - 1 of `level`, the knitted item's index being
    /// `analyticsLevel` (item 0 when `item` is 0: the customer is complete).
    void OpenItemPanel(int level, int item, int analyticsLevel) {
        // The slot drives the unlock fill, while the knitted item's index drives the gift box. The
        // two are set separately so that a test can vary one and hold the other still.
        game->currentLevel = level;
        game->currentClientItem = item;
        game->currentAnalyticsLevel = analyticsLevel;
        BusSystem::CallItemDoneViewProgress();
    }
    float BoxFill() const { return ui->boxProgressImage->fillAmount; }
    float UnlockFill() const { return ui->nextItemUnlockIcon->fillAmount; }
    // The buttons are reached as parents of their labels; the test of both claims checks by name
    // that these are the right objects.
    SceneObject* ClaimButton() const { return ui->coinText->sceneObject()->parent(); }
    SceneObject* RewardedButton() const { return ui->rewardedCoinText->sceneObject()->parent(); }
};

// End of a customer -----------------------------------------------------------------------------------

TEST_F(EndScreensTest, TheCustomerScreenShowsTheAverageAndTheComparison) {
    // The percentage is the sum divided by the level's three items, with the fraction dropped. For
    // the first case, 0.75 + 0.875 + 1.0 = 2.625, and 2.625 / 3 = 0.875, which shows as 87 and not
    // 88.
    struct Case {
        std::vector<float> results;
        int percent;
    };
    // Results the board can give (stitch fractions); each passing item counts once.
    const std::vector<Case> cases = {
        {{0.75f, 0.875f, 1.0f}, 87},
        {{1.0f, 1.0f, 1.0f}, 100},
        {{0.6f, 0.6f, 0.6f}, 60},
        {{0.61f, 0.8f, 0.9f}, 77},
    };
    const int level = LevelWithItems(3);
    ASSERT_GE(level, 0) << "no level asks for three items";
    std::set<int> comparisons;
    // The comparison is drawn at random, so four cases are repeated eight times. Over 32 draws
    // both outcomes should turn up, which the set at the end demands.
    for (int round = 0; round < 8; ++round) {
        for (const Case& c : cases) {
            OpenSkipScreen(level, c.results);
            EXPECT_TRUE(Active(ui->skipUI));
            EXPECT_EQ(ui->finalTotalPercentage->text, std::to_string(c.percent) + "%");
            const std::string& line = ui->finalTotalWorldPercentage->text;
            // For 87 percent the line may name 85 or 84.
            const int r2 = c.percent - 2, r3 = c.percent - 3;
            EXPECT_TRUE(line == "Better than " + std::to_string(r2) + "% of the players!" ||
                        line == "Better than " + std::to_string(r3) + "% of the players!")
                << line;
            comparisons.insert(line == "Better than " + std::to_string(r2) + "% of the players!" ? 2 : 3);
            // Opening the screen uses up the sum, so the next customer starts from zero.
            EXPECT_EQ(game->currentClientPercentage, 0.0f);
            Step(1);
        }
    }
    EXPECT_EQ(comparisons, (std::set<int>{2, 3})) << "the comparison draws 2 or 3 below";
}

TEST_F(EndScreensTest, AnAverageOutsideZeroToOneIsShownWithinIt) {
    const int level = LevelWithItems(3);
    // Four full results over three items give 4 / 3, about 133 percent, which must be capped at
    // 100.
    OpenSkipScreen(level, {1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(ui->finalTotalPercentage->text, "100%");
}

TEST_F(EndScreensTest, TheCustomerScreenClearsTheHudAndOffersBothClaims) {
    game->currentLevel = 2;
    ui->StartLevel();
    Step(1);
    // Without request entries at the start, the empty container checked below would prove nothing.
    ASSERT_GT(ui->itemRequestContainer->childCount(), 0);
    BusSystem::CallClientCanSkip();
    Step(1);
    EXPECT_EQ(ui->itemRequestContainer->childCount(), 0);
    EXPECT_TRUE(ui->reqList.empty());
    EXPECT_FALSE(Active(ui->undoButton));
    EXPECT_FALSE(Active(ui->restartButton));
    EXPECT_FALSE(Active(ui->pBHolder));
    EXPECT_FALSE(Active(ui->resultHolder()));
    EXPECT_TRUE(Active(ui->coinHolder));
    EXPECT_TRUE(Active(ClaimButton()));
    EXPECT_TRUE(Active(RewardedButton()));
    EXPECT_EQ(ClaimButton()->name, "claimButton");
    EXPECT_EQ(RewardedButton()->name, "claimRewardedButton");
    // The rewarded claim is worth three times the normal one, and both labels are set when the
    // screen opens.
    EXPECT_EQ(ui->coinText->text, "200");
    EXPECT_EQ(ui->rewardedCoinText->text, "600");
}

TEST_F(EndScreensTest, EachClaimCreditsItsCoinsOneLandingAtATime) {
    struct Case {
        bool rewarded;
        int coins;
    };
    // A flying coin is worth 10, so 20 coins pay the 200 on the normal button and 60 coins pay the
    // 600 on the rewarded one. Starting from 100, the wallet ends at 300 and at 700.
    for (const Case& c : {Case{false, 20}, Case{true, 60}}) {
        shop->coins = 100;
        OpenSkipScreen(1, {1.0f, 1.0f, 1.0f});
        // Cleared after opening the screen so that the coin updates counted below belong to this
        // claim.
        events.Clear();
        if (c.rewarded)
            BusSystem::CallRewardedUnlock3X();  // the EndCoins video was watched
        else
            EXPECT_TRUE(Click("claimButton"));
        EXPECT_FALSE(Active(ClaimButton()));
        EXPECT_FALSE(Active(RewardedButton()));
        EXPECT_EQ(CoinsInFlight(), c.coins);
        EXPECT_EQ(shop->coins, 100) << "nothing is credited before a coin lands";

        // Every coin flies two seconds after a wait of at most half a second.
        Run(1.95f);
        EXPECT_EQ(shop->coins, 100);
        EXPECT_EQ(events.Count("OnUpdateCoinUI"), 0);
        Run(0.6f);
        EXPECT_EQ(shop->coins, 100 + 10 * c.coins);
        // One update for each landing shows that the coins are credited one by one, not as a lump
        // sum.
        EXPECT_EQ(events.Count("OnUpdateCoinUI"), c.coins);
        EXPECT_EQ(CoinsInFlight(), 0);
        EXPECT_EQ(ui->topBarCoinsText->text, std::to_string(100 + 10 * c.coins));
        EXPECT_EQ(Prefs().GetInt("Coins"), 100 + 10 * c.coins);
        // Landed coins leave the container with the next step, so the children are counted after
        // it.
        Step(1);
        EXPECT_EQ(ui->coinContainer->childCount(), 0) << "landed coins are destroyed";
        // Three seconds outlast the unlock fill and the box fill of the item panel that a claim
        // leads to, so these are over when the next case opens the screen again.
        ui->ContinueNewClient();
        Run(3.0f);
    }
}

TEST_F(EndScreensTest, TheRewardedClaimAsksForTheEndCoinsVideo) {
    AdsManager* ads = AdsManager::Instance();
    // Set before the click, because the request for a video depends on one being ready.
    ads->isRVready = false;
    OpenSkipScreen(1, {1.0f, 1.0f, 1.0f});
    // The click itself succeeds: the button stays usable without a video, and it is the request
    // behind it that has no effect.
    EXPECT_TRUE(Click("claimRewardedButton"));
    // No video is ready: nothing happens, the normal claim stays.
    EXPECT_TRUE(Active(ClaimButton()));
    EXPECT_EQ(CoinsInFlight(), 0);
}

TEST_F(EndScreensTest, TheClaimDelayLeadsToTheItemPanelOrInTheLastLevelToTheNextCustomer) {
    // A level with a next one: 2.5 seconds after the claim the end-of-item panel opens with the
    // unlock section driven by its "UnlockItem" state.
    OpenSkipScreen(0, {1.0f, 1.0f, 1.0f});
    ui->ClaimNormal();
    EXPECT_EQ(events.Count("OnClaimNormal 200"), 1);
    // 2.45 and then 2.55 seconds lie on either side of the 2.5 second delay, so the screen must
    // still be up at the first check and gone at the second.
    Run(2.45f);
    EXPECT_TRUE(Active(ui->skipUI));
    Run(0.1f);
    EXPECT_FALSE(Active(ui->skipUI));
    EXPECT_TRUE(Active(ui->endClientPanel));
    EXPECT_TRUE(Active(ui->endItemBonusBG));
    EXPECT_EQ(ui->unlockItemAnimator->lastPlayed(), "UnlockItem");
    // Opening the panel does not finish the customer; that waits until the player continues.
    EXPECT_EQ(events.Count("OnClientDone"), 0);

    // The last level: no panel, the customer is done.
    Run(3.0f);
    // Choosing "equip" opens the continue gate even if no full box is showing, so the following
    // call can close the panel before the last level is tried.
    ui->EquipAndContinue();
    ui->ContinueNewClient();
    events.Clear();
    // The last level has no following one whose item could be unlocked, so the same delay ends in
    // OnClientDone and not in the panel.
    OpenSkipScreen(LevelCount() - 1, {1.0f, 1.0f, 1.0f});
    ui->ClaimNormal();
    Run(2.55f);
    EXPECT_EQ(events.Count("OnClientDone"), 1);
    EXPECT_FALSE(Active(ui->skipUI));
    EXPECT_FALSE(Active(ui->endClientPanel));
    EXPECT_FALSE(Active(ui->endItemBonusBG));
}

TEST_F(EndScreensTest, InTheLastLevelItemsContinueAtOnce) {
    game->currentLevel = LevelCount() - 1;
    // A slot other than 0 means the customer still has items to come, so the expected event is
    // OnNextItem and not OnClientDone.
    game->currentClientItem = 1;
    events.Clear();
    BusSystem::CallContinueNewClientGameDone();
    EXPECT_EQ(events.Count("OnNextItem"), 1);
    EXPECT_FALSE(Active(ui->endClientPanel));
}

// End-of-item panel: unlock fill, gift box and the continue gate ------------------------------------

TEST_F(EndScreensTest, TheGiftBoxAdvancesOneFifthPerKnittedItem) {
    struct Case {
        int item;  // index of the item just knitted
        const char* from;
        const char* to;
        float toFill;
        bool box;
    };
    // With an interval of 5, the fill goes from (item mod 5) / 5 to one fifth more. Item 7 has
    // remainder 2 and goes from 40% to 60%. Items 4, 9 and 14 have remainder 4, reach 100% and
    // open the box. Item 10 has remainder 0 and starts again from empty.
    const std::vector<Case> cases = {
        {0, "0%", "20%", 0.2f, false},  {3, "60%", "80%", 0.8f, false}, {4, "80%", "100%", 1.0f, true},
        {7, "40%", "60%", 0.6f, false}, {9, "80%", "100%", 1.0f, true}, {14, "80%", "100%", 1.0f, true},
        {10, "0%", "20%", 0.2f, false},
    };
    // The table is worked out for this interval, so another value would make its rows meaningless.
    ASSERT_EQ(game->giftBoxInterval, 5);
    for (const Case& c : cases) {
        // Level and slot stay the same for all rows, so the differences in the box come from the
        // item index alone.
        OpenItemPanel(0, 1, c.item);
        EXPECT_TRUE(Active(ui->endClientPanel));
        EXPECT_EQ(ui->boxProgressText->text, c.from) << "item " << c.item;
        // The unlock fill takes 1.5 seconds, then the box fills in half a second.
        Run(1.45f);
        EXPECT_EQ(ui->boxProgressText->text, c.from) << "item " << c.item;
        Run(0.3f);
        EXPECT_GT(BoxFill(), (c.toFill - 0.2f)) << "item " << c.item;
        EXPECT_LT(BoxFill(), c.toFill) << "item " << c.item;
        Run(0.35f);
        EXPECT_EQ(ui->boxProgressText->text, c.to) << "item " << c.item;
        EXPECT_FLOAT_EQ(BoxFill(), c.toFill) << "item " << c.item;
        EXPECT_EQ(Active(ui->boxPanel), c.box) << "item " << c.item;
        EXPECT_EQ(ui->canContinueBox, !c.box) << "item " << c.item;
        if (c.box) {
            EXPECT_FALSE(Active(ui->equipButton));
            EXPECT_TRUE(Active(ui->loseItButton));
            EXPECT_TRUE(Active(ui->requestBoxGiftButton));
            // A full box holds the continue gate shut, so it has to be dismissed or the call below
            // would leave the panel open for the next row.
            ui->LoseGiftBox();
        }
        ui->ContinueNewClient();
        EXPECT_FALSE(Active(ui->endClientPanel));
    }
}

TEST_F(EndScreensTest, ContinueWaitsForTheUnlockFillAndTheBox) {
    // Item index 2 fills the box from 40% to 60%. No box opens, so the gate is released by time
    // alone.
    OpenItemPanel(0, 1, 2);
    events.Clear();
    EXPECT_FALSE(Click("continueButton")) << "not interactable while the fill runs";
    EXPECT_TRUE(Active(ui->endClientPanel)) << "the gate is closed while the fill runs";
    EXPECT_EQ(events.Count("OnNextItem"), 0);
    // The two fills end at 2.0 seconds, so by 2.1 the same button that refused the click must
    // accept it.
    Run(2.1f);
    EXPECT_TRUE(Click("continueButton"));
    EXPECT_FALSE(Active(ui->endClientPanel));
    EXPECT_FALSE(Active(ui->endItemBonusBG));
    EXPECT_EQ(events.Count("OnNextItem"), 1);
    EXPECT_EQ(events.Count("OnInterstitialClose"), 1) << "continue asks for an interstitial";
}

TEST_F(EndScreensTest, AFullBoxKeepsTheGateClosedUntilThePlayerChooses) {
    struct Case {
        const char* choice;
        std::function<void(UIManager&)> choose;
        // Asking for a video opens the gate at once, even when none is ready and the box stays on
        // screen. Otherwise the player could be stuck at the box.
        bool boxStaysOpen;
    };
    const std::vector<Case> cases = {
        {"lose it", [](UIManager& u) { u.LoseGiftBox(); }, false},
        {"equip", [](UIManager& u) { u.EquipAndContinue(); }, false},
        {"ask for the video (none ready)", [](UIManager& u) { u.RequestRewardedBox(); }, true},
    };
    AdsManager::Instance()->isRVready = false;
    for (const Case& c : cases) {
        // Item index 4 takes the box from 80% to 100%, and 2.2 seconds is past the end of that
        // fill.
        OpenItemPanel(0, 1, 4);
        Run(2.2f);
        ASSERT_TRUE(Active(ui->boxPanel)) << c.choice;
        // Cleared before the refused attempt, so the single OnNextItem found at the end must come
        // from the second attempt.
        events.Clear();
        ui->ContinueNewClient();
        EXPECT_EQ(events.Count("OnNextItem"), 0) << c.choice;
        EXPECT_TRUE(Active(ui->endClientPanel)) << c.choice;

        c.choose(*ui);
        EXPECT_TRUE(ui->canContinueBox) << c.choice;
        EXPECT_EQ(Active(ui->boxPanel), c.boxStaysOpen) << c.choice;
        ui->ContinueNewClient();
        EXPECT_EQ(events.Count("OnNextItem"), 1) << c.choice;
        // The video request leaves the box open, so it is closed by hand to let the next case see
        // it open afresh.
        ui->boxPanel->SetActive(false);
    }
}

TEST_F(EndScreensTest, TheBoxButtonsAreBound) {
    struct Case {
        const char* button;
        bool boxOpenAfter;
    };
    AdsManager::Instance()->isRVready = false;
    // Goes through real clicks where the previous test called the handlers directly, so a button
    // wired to the wrong handler shows up here.
    for (const Case& c : {Case{"loseItButton", false}, Case{"requestBoxGiftButton", true}}) {
        OpenItemPanel(0, 1, 4);
        Run(2.2f);
        ASSERT_FALSE(ui->canContinueBox);
        // The box appears at about 2.0 seconds, so at 2.2 it is too new to take a touch. Half a
        // second later the same click must work.
        EXPECT_FALSE(Click(c.button)) << c.button << ": the panel takes no touch in its first moments";
        Run(0.5f);
        EXPECT_TRUE(Click(c.button)) << c.button;
        EXPECT_TRUE(ui->canContinueBox) << c.button;
        EXPECT_EQ(Active(ui->boxPanel), c.boxOpenAfter) << c.button;
        ui->boxPanel->SetActive(false);
        ui->ContinueNewClient();
    }
}

TEST_F(EndScreensTest, TheWatchedBoxVideoGivesANamedSkin) {
    OpenItemPanel(0, 1, 4);
    Run(2.2f);
    // The prize is not fixed, so a name from this set is accepted whichever kind of skin is won.
    const std::set<std::string> names = {"NEW NEEDLES!", "NEW PATTERN!", "NEW BACKGROUND!"};
    // Taken while the box is still shut, to compare with the picture of the next full box.
    const TexturePtr closed = ui->boxGiftIcon->sprite;
    // Raises the reward event as if the video had been watched. The two offer buttons give way to
    // "equip", but the gate stays shut until it is pressed.
    BusSystem::CallRewardedUnlockBox();
    EXPECT_TRUE(Active(ui->equipButton));
    EXPECT_FALSE(Active(ui->loseItButton));
    EXPECT_FALSE(Active(ui->requestBoxGiftButton));
    EXPECT_TRUE(names.count(ui->boxGiftNameText->text)) << ui->boxGiftNameText->text;
    EXPECT_NE(ui->boxGiftIcon->sprite, nullptr);
    EXPECT_EQ(ui->boxGiftAnimator->lastPlayed(), "OpenBox");
    EXPECT_FALSE(ui->canContinueBox) << "the player still chooses";
    Run(0.5f);
    EXPECT_TRUE(Click("equipButton"));
    EXPECT_FALSE(Active(ui->boxPanel));
    EXPECT_TRUE(ui->canContinueBox);

    // The next full box opens closed again, not showing this prize.
    const std::string prize = ui->boxGiftNameText->text;
    ui->ContinueNewClient();
    // Index 9 is the next one after 4 that fills the box, since 9 mod 5 is 4 again.
    OpenItemPanel(1, 1, 9);
    Run(2.2f);
    ASSERT_TRUE(Active(ui->boxPanel));
    EXPECT_EQ(ui->boxGiftNameText->text, "What's inside?");
    EXPECT_EQ(ui->boxGiftIcon->sprite, closed);
    EXPECT_NE(ui->boxGiftNameText->text, prize);
}

TEST_F(EndScreensTest, WithEverySkinOwnedTheBoxOffersNoVideoAndClaimsNothing) {
    // The flags are changed through references, so setting them to 1 marks the skins as owned in
    // the shop itself. The assertion below confirms that none is left locked.
    for (int category = 0; category < ShopManager::kCategoryCount; ++category)
        for (int& flag : shop->Flags(category)) flag = 1;
    ASSERT_FALSE(shop->HasLockedItem());
    OpenItemPanel(0, 1, 4);
    Run(2.2f);
    ASSERT_TRUE(Active(ui->boxPanel));
    EXPECT_FALSE(Active(ui->requestBoxGiftButton)) << "a video would give nothing";
    EXPECT_TRUE(Active(ui->loseItButton));
    EXPECT_FALSE(Active(ui->equipButton));

    // A video paid out after the last skin was taken some other way wins nothing either.
    const TexturePtr box = ui->boxGiftIcon->sprite;
    const std::string text = ui->boxGiftNameText->text;
    LogCapture log;
    BusSystem::CallRewardedUnlockBox();
    EXPECT_EQ(ui->boxGiftIcon->sprite, box);
    EXPECT_EQ(ui->boxGiftNameText->text, text);
    EXPECT_NE(ui->boxGiftAnimator->lastPlayed(), "OpenBox");
    EXPECT_FALSE(Active(ui->equipButton));
    EXPECT_TRUE(Active(ui->loseItButton));
    Run(0.5f);  // the panel takes no touch in its first moments
    EXPECT_TRUE(Click("loseItButton"));
    EXPECT_TRUE(ui->canContinueBox);
}

TEST_F(EndScreensTest, TheUnlockIconFillsInStepsOverACustomer) {
    const int level = LevelWithItems(3);
    ASSERT_GE(level, 0);
    // The panel shows the icon of the following level, so the chosen level must have one after it.
    ASSERT_LT(level + 1, LevelCount());
    const int n = WishListLength(level);
    ui->nextItemUnlockIcon->fillAmount = 0.0f;
    events.Clear();
    // With three items the icon fills from 0 to 1/3, from 1/3 to 2/3 and from 2/3 to 1. The third
    // item arrives as slot 0, because 3 mod 3 is 0, and the panel must read that as a complete
    // customer, not as an empty fill.
    for (int item = 1; item <= n; ++item) {
        const int slot = item % n;  // 0 once the customer is complete
        // With three items the indices are 101, 102 and 103, with remainders 1, 2 and 3 by the box
        // interval of 5. The gift box never gets full, so it cannot hold up the continue call
        // below.
        OpenItemPanel(level, slot, 100 + item);
        const float from = slot == 0 ? static_cast<float>(n - 1) / n : static_cast<float>(item - 1) / n;
        const float to = slot == 0 ? 1.0f : static_cast<float>(item) / n;
        EXPECT_EQ(ui->completedText->text, slot == 0 ? "New Item Unlocked!" : "Unlock next:");
        EXPECT_TRUE(Active(ui->endItemText));
        EXPECT_TRUE(ui->endItemPanel->enabled());
        EXPECT_EQ(ui->unlockItemAnimator->lastPlayed(), "UnlockItem Idle");
        EXPECT_EQ(ui->nextItemUnlockIcon->sprite, ui->nextLitemUnlockIconSpriteList[level + 1]);
        EXPECT_EQ(ui->nextItemUnlockBg->sprite, ui->nextLitemUnlockBgSpriteList[level + 1]);
        EXPECT_NEAR(UnlockFill(), from, 0.02f) << "item " << item;
        // Half of the 1.5 second fill, so an even fill stands midway: for the first of three
        // items, near 1/6.
        Run(0.75f);
        EXPECT_NEAR(UnlockFill(), (from + to) / 2.0f, 0.02f) << "item " << item;
        Run(0.8f);
        EXPECT_FLOAT_EQ(UnlockFill(), to) << "item " << item;
        EXPECT_EQ(events.Count("OnUnlockItemAudio"), slot == 0 ? 1 : 0);
        // Brings the total to 2.15 seconds, past the box fill as well, so the gate is open.
        Run(0.6f);
        ui->ContinueNewClient();
        // The events are cleared once before the loop, so OnNextItem adds up: 1 after the first
        // item, 2 after the second. The last item raises OnClientDone instead.
        EXPECT_EQ(events.Count(slot == 0 ? "OnClientDone" : "OnNextItem"), slot == 0 ? 1 : item) << item;
    }
}

TEST_F(EndScreensTest, WithoutANextUnlockTheBoxAnimatesAndContinueStaysOpen) {
    // Level 3 would need the entry at index 4, which the shortened lists do not have, so the
    // unlock section stays hidden.
    ui->nextLitemUnlockBgSpriteList.resize(1);
    ui->nextLitemUnlockIconSpriteList.resize(1);
    OpenItemPanel(3, 1, 2);
    EXPECT_FALSE(Active(ui->endItemPanel->sceneObject()));
    EXPECT_FALSE(Active(ui->endItemBonusBG));
    EXPECT_FALSE(Active(ui->coinHolder));
    EXPECT_TRUE(ui->canContinueBox);
    // Without an unlock fill to wait for, the box starts at once and needs just its half second.
    // Index 2 takes it to 60%.
    Run(0.6f);
    EXPECT_EQ(ui->boxProgressText->text, "60%");
    events.Clear();
    // Continue works at once in this case, even while the box fills.
    OpenItemPanel(3, 1, 2);
    ui->ContinueNewClient();
    EXPECT_EQ(events.Count("OnNextItem"), 1);
}

// Bonus and challenge end panels --------------------------------------------------------------------------

TEST_F(EndScreensTest, TheBonusPanelShowsTheStitchCoinsOfTheLevel) {
    shop->coins = 500;
    game->isBonusLevel = true;
    ui->StartLevel();
    // Seven placed stitches pay one coin each. The positions differ, so the coins start from
    // separate points.
    for (int i = 0; i < 7; ++i) BusSystem::CallBonusKnitPlaced(Vector3(300.0f + 20.0f * i, 900.0f, 5.0f));
    // Gives the stitch coins time to reach the wallet: 500 + 7 = 507.
    Run(0.7f);
    EXPECT_EQ(shop->coins, 507);
    BusSystem::CallItemDoneBonus();
    EXPECT_TRUE(Active(ui->bonusEndPanel));
    EXPECT_FALSE(Active(ui->restartButton));
    EXPECT_FALSE(Active(ui->pBHolder));
    EXPECT_FALSE(Active(ui->resultHolder()));
    // The panel shows the 7 coins earned in this level, not the wallet's 507.
    EXPECT_EQ(ui->bonusTextUI->text, "7");

    events.Clear();
    EXPECT_TRUE(Click("bonusContinueButton"));
    EXPECT_FALSE(Active(ui->bonusEndPanel));
    EXPECT_FALSE(Active(ui->bonusStuff));
    EXPECT_FALSE(Active(ui->bonusUIStuff));
    EXPECT_EQ(events.Count("OnClientDone"), 1);
}

TEST_F(EndScreensTest, AChallengeLevelPaysAFlatTwoHundred) {
    struct Case {
        float score;
        int before;
        int after;
    };
    // Near the top the wallet saturates, as for every other payment.
    const Case cases[] = {{0.2f, 40, 240}, {0.65f, 40, 240}, {1.0f, 40, 240}, {1.0f, INT_MAX - 50, INT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.score) + " from " + std::to_string(c.before));
        shop->coins = c.before;
        BusSystem::CallClickChallengeButton(5);
        // The score is reported before the level ends, as a payment that depended on it would
        // need, and the payment must still be 200.
        BusSystem::CallLevelEndResult(c.score);
        BusSystem::CallItemDoneBonus();
        EXPECT_EQ(ui->bonusTextUI->text, "200");
        EXPECT_EQ(shop->coins, c.after);
        EXPECT_EQ(Prefs().GetInt("Coins"), c.after) << "the wallet is saved";
        EXPECT_EQ(CoinsInFlight(), 0) << "no coins fly";
        EXPECT_EQ(ui->topBarCoinsText->text, std::to_string(c.after)) << "the counter shows the wallet";
        // The flag is cleared before continuing, so the next row enters its challenge from the
        // normal state.
        game->isChallengeLevel = false;
        ui->BonusLevelEndContinue();
    }
}

TEST_F(EndScreensTest, AfterAChallengeTheMenuReturns) {
    BusSystem::CallClickChallengeButton(2);
    EXPECT_FALSE(Active(ui->startButton));
    // The customer flow clears the flag and announces the end of the challenge.
    game->isChallengeLevel = false;
    game->challengeLevels.assign(54, -1);
    // An entry of 0 is a level without a score yet. This single one is enough for the "new" mark
    // on the challenge button.
    game->challengeLevels[9] = 0;
    BusSystem::CallEndChallengeScreenShow();
    EXPECT_TRUE(Active(ui->startButton));
    EXPECT_TRUE(Active(ui->challengeButton));
    EXPECT_TRUE(Active(ui->challengeNewImg));
}

TEST_F(EndScreensTest, AfterAChallengeTheListOpensWhileALevelIsUnscored) {
    ASSERT_NE(ui->challengeManager, nullptr);
    SceneObject* list = ui->challengeManager->challengeHolder;
    ASSERT_NE(list, nullptr);
    struct Case {
        int unscored;  // index of an entry 0, or -1 for none
        bool opens;
    };
    for (const Case& c : {Case{-1, false}, Case{12, true}}) {
        // Closed first, so an open list at the check below was opened by the event and not left
        // over.
        ui->challengeManager->CloseChallenges();
        // With 40 in all entries nothing is unscored and the list must stay shut. The second case
        // sets entry 12 to 0, and that one entry must open it.
        game->challengeLevels.assign(54, 40);
        if (c.unscored >= 0) game->challengeLevels[static_cast<size_t>(c.unscored)] = 0;
        game->isChallengeLevel = false;
        BusSystem::CallEndChallengeScreenShow();
        EXPECT_EQ(Active(list), c.opens) << c.unscored;
        EXPECT_TRUE(Active(ui->startButton)) << "the menu returns either way";
    }
}

}  // namespace
