// The level HUD: the menu state, starting and restarting levels, the request bar, the streak bar
// and gold rush, the auto power-up bar, the item result count-up, the tutorial hand, the pause flag
// and which elements each handler shows or hides.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "HudFixture.h"
#include "engine/PreferenceStore.h"
#include "scene/GameScene.h"
#include "scene/HudScene.h"
#include "ui/ItemRequest.h"

namespace {

using namespace hud_test;

// Each test drives the HUD through BusSystem calls, UIManager methods or clicks, then reads back
// the widgets, the GameManager fields and the log in events. The fixture has already run the HUD's
// start, so the log is not empty when a test body begins: a test that counts an event the start
// also raises has to call events.Clear() first.
class UIManagerTest : public HudFixture {
  protected:
    // Reports the stitches back to back without stepping a frame, so no game time passes and a
    // running drain does not move between them.
    void Knit(int stitches, bool correct = true) {
        for (int i = 0; i < stitches; ++i) BusSystem::CallKnitPlaced(correct);
    }
    // The same bar serves two purposes: it fills with the streak and, once a gold rush has begun,
    // shows the time left of it.
    float StreakFill() const { return ui->progressBar->fillAmount; }
};

// Start of a run and the menu state ---------------------------------------------------------------

TEST_F(UIManagerTest, TheFirstFrameCallsTheFirstCustomerAndShowsTheBalance) {
    // Counts what was logged while the fixture started the HUD, so there must be no Clear() before
    // it.
    EXPECT_EQ(events.Count("OnClientInit"), 1);
    EXPECT_FALSE(Active(ui->startButton));
    EXPECT_FALSE(Active(ui->challengeButton));
    EXPECT_EQ(ui->topBarCoinsText->text, "0");

    // The customer has told the request: the menu opens with the balance of now.
    shop->coins = 1234;
    // Writing shop->coins directly tells nobody; the label changes because this handler reads the
    // balance again.
    BusSystem::CallClientRequestDone();
    EXPECT_TRUE(Active(ui->startButton));
    EXPECT_TRUE(Active(ui->challengeButton));
    EXPECT_EQ(ui->topBarCoinsText->text, "1234");
}

// A window that cannot keep progress (another game holds the save) says so on the HUD, and the
// player can still play: the notice takes no touch meant for what is beneath it.
TEST_F(UIManagerTest, ANoticeForThePlayerIsShownOnTheHud) {
    EXPECT_EQ(scene->Find("noticeText"), nullptr);
    BuildNotice(*scene, "Save in use");
    ASSERT_NE(scene->Find("noticeText"), nullptr);
    EXPECT_TRUE(Active("noticeStrip"));
    EXPECT_EQ(Find("noticeText")->GetComponent<Text>()->text, "Save in use");
    EXPECT_FALSE(Find("noticeStrip")->GetComponent<Image>()->raycastTarget);

    // Said again (the page's storage refusing, then keeping, then refusing again): one strip,
    // hidden and shown, with the latest words.
    SceneObject* strip = Find("noticeStrip");
    // Hiding keeps the strip in the scene. The checks below depend on that: the second BuildNotice
    // must find the same object, and a child count of 1 shows that it changed the old text instead
    // of adding another.
    HideNotice(*scene);
    EXPECT_FALSE(Active("noticeStrip"));
    BuildNotice(*scene, "Not saved");
    EXPECT_EQ(Find("noticeStrip"), strip);
    EXPECT_TRUE(Active("noticeStrip"));
    EXPECT_EQ(Find("noticeText")->GetComponent<Text>()->text, "Not saved");
    EXPECT_EQ(strip->childCount(), 1);
}

TEST_F(UIManagerTest, APurchaseInTheShopShowsTheNewBalanceInTheTopBar) {
    shop->coins = 1500;
    BusSystem::CallClientRequestDone();
    ASSERT_EQ(ui->topBarCoinsText->text, "1500");
    shop->OpenShop();
    // The unlock costs 1000 here, 1500 down to 500. No frame is stepped before the label is read,
    // so the update has to happen within the purchase call itself.
    shop->UnlockItem(false);
    ASSERT_EQ(shop->coins, 500);
    EXPECT_EQ(ui->topBarCoinsText->text, "500") << "before the next coin lands";
}

TEST_F(UIManagerTest, TheChallengeBadgeShowsOnlyForAnUnlockedUnscoredLevel) {
    struct Case {
        std::vector<int> entries;
        bool badge;
    };
    // An entry of exactly 0 raises the badge; negative entries and positive scores do not. So {-1,
    // 30, 0, 0} shows it, while {-5, 1} and an empty list do not. The expected values alternate,
    // so from the second case on a handler that did nothing would fail.
    const std::vector<Case> cases = {
        {{-1, -1, -1}, false}, {{-1, 0, -1}, true},    {{45, 100, -1}, false}, {{0}, true},
        {{}, false},           {{-1, 30, 0, 0}, true}, {{-5, 1}, false},
    };
    for (const Case& c : cases) {
        game->challengeLevels = c.entries;
        BusSystem::CallClientRequestDone();
        EXPECT_EQ(Active(ui->challengeNewImg), c.badge) << ::testing::PrintToString(c.entries);
    }
}

// The buttons are still hidden from the start, so this shows only that the handler does not open
// them. That it does not close them either is covered by the challenge row of the visibility
// table.
TEST_F(UIManagerTest, DuringAChallengeLevelTheMenuStaysClosed) {
    game->isChallengeLevel = true;
    BusSystem::CallClientRequestDone();
    EXPECT_FALSE(Active(ui->startButton));
    EXPECT_FALSE(Active(ui->challengeButton));
}

TEST_F(UIManagerTest, ANewCustomerAfterTheEndScreenCallsTheNextOneAndEmptiesTheBar) {
    // Drops the OnClientInit logged at the start; otherwise the count below would be 2.
    events.Clear();
    ui->progressBar->fillAmount = 0.7f;
    BusSystem::CallEndScreenShow();
    EXPECT_EQ(events.Count("OnClientInit"), 1);
    EXPECT_EQ(StreakFill(), 0.0f);
}

TEST_F(UIManagerTest, ADisabledHudHearsNothing) {
    ui->SetEnabled(false);
    events.Clear();
    BusSystem::CallEndScreenShow();
    Knit(5);
    BusSystem::CallClientRequestDone();
    EXPECT_EQ(events.Count("OnClientInit"), 0);
    EXPECT_EQ(game->correctNodesStreak, 0);
    EXPECT_FALSE(Active(ui->startButton));

    ui->SetEnabled(true);
    Knit(5);
    // Exactly 5: the five stitches made while disabled are not delivered late, and enabling again
    // does not leave a handler subscribed twice, which would give 10.
    EXPECT_EQ(game->correctNodesStreak, 5);
}

// Visibility of the HUD after each handler -----------------------------------------------------------

enum class Seen { Show, Hide, Same };

// One row of the visibility table: the game state to set up, the call to make, and what that call
// does to each group of elements. Same means the handler must leave the group as it found it.
struct VisibilityCase {
    const char* handler;
    // Runs after the loop has put the game fields back to their defaults, so a row needs to set
    // only what differs from them.
    std::function<void(GameManager&)> prepare;
    std::function<void(UIManager&)> act;
    // start + challenge, restart, forced restart, undo, streak holder, result holder, bonus
    // decoration, tutorial hand
    Seen menu, restart, forced, undo, streak, result, bonus, hand;
};

TEST_F(UIManagerTest, EachHandlerShowsAndHidesItsElements) {
    const auto none = [](GameManager&) {};
    const auto normal = [](GameManager& g) {
        g.isBonusLevel = false;
        g.isChallengeLevel = false;
    };
    const auto bonus = [](GameManager& g) { g.isBonusLevel = true; };
    const auto challenge = [](GameManager& g) { g.isChallengeLevel = true; };
    const auto firstPlay = [](GameManager& g) { g.isFirstTime = true; };
    const auto laterPlay = [](GameManager& g) { g.isFirstTime = false; };
    const auto firstBonus = [](GameManager& g) {
        g.isBonusLevel = true;
        g.isFirstTime = true;
    };
    using S = Seen;
    // The values after the two functions fill the Seen members by position, from menu to hand. A
    // new member in the middle shifts every row, and a row that omits its last value still
    // compiles and reads as Show, because Show is the enumerator with value zero.
    const std::vector<VisibilityCase> cases = {
        {"enabled", none, [](UIManager& u) { u.SetEnabled(false), u.SetEnabled(true); }, S::Same, S::Hide,
         S::Same, S::Same, S::Hide, S::Hide, S::Same, S::Same},
        {"InitCustomer", none, [](UIManager&) { BusSystem::CallEndScreenShow(); }, S::Hide, S::Same, S::Same,
         S::Same, S::Same, S::Hide, S::Same, S::Same},
        {"EnableUI", normal, [](UIManager&) { BusSystem::CallClientRequestDone(); }, S::Show, S::Same,
         S::Same, S::Same, S::Same, S::Same, S::Same, S::Same},
        {"EnableUI in a challenge", challenge, [](UIManager&) { BusSystem::CallClientRequestDone(); },
         S::Same, S::Same, S::Same, S::Same, S::Same, S::Same, S::Same, S::Same},
        {"StartLevel, first play", firstPlay, [](UIManager& u) { u.StartLevel(); }, S::Hide, S::Show, S::Same,
         S::Show, S::Show, S::Hide, S::Hide, S::Show},
        {"StartLevel, later play", laterPlay, [](UIManager& u) { u.StartLevel(); }, S::Hide, S::Show, S::Same,
         S::Show, S::Show, S::Hide, S::Hide, S::Same},
        {"StartLevel, bonus", bonus, [](UIManager& u) { u.StartLevel(); }, S::Hide, S::Hide, S::Same, S::Same,
         S::Hide, S::Hide, S::Show, S::Same},
        {"StartLevel, bonus, first play", firstBonus, [](UIManager& u) { u.StartLevel(); }, S::Hide, S::Hide,
         S::Same, S::Same, S::Hide, S::Hide, S::Show, S::Show},
        {"StartChallengeLevel", none, [](UIManager&) { BusSystem::CallClickChallengeButton(3); }, S::Hide,
         S::Show, S::Same, S::Same, S::Same, S::Hide, S::Hide, S::Same},
        {"LevelRestart, normal", normal, [](UIManager& u) { u.LevelRestart(); }, S::Same, S::Show, S::Hide,
         S::Same, S::Show, S::Hide, S::Same, S::Same},
        {"LevelRestart, bonus", bonus, [](UIManager& u) { u.LevelRestart(); }, S::Same, S::Show, S::Hide,
         S::Same, S::Same, S::Hide, S::Same, S::Same},
        {"LevelRestart, challenge", challenge, [](UIManager& u) { u.LevelRestart(); }, S::Same, S::Show,
         S::Hide, S::Same, S::Same, S::Hide, S::Same, S::Same},
        {"ResetUI", [](GameManager& g) { g.currentClientItem = 1; },
         [](UIManager&) { BusSystem::CallNextItem(); }, S::Same, S::Show, S::Same, S::Same, S::Show, S::Hide,
         S::Same, S::Same},
        {"EnableEndPopup", none, [](UIManager&) { BusSystem::CallLevelActionEnd(IntGrid{{1}}); }, S::Same,
         S::Hide, S::Same, S::Same, S::Hide, S::Same, S::Same, S::Same},
        {"UpdateEndUI", none, [](UIManager&) { BusSystem::CallLevelEndResult(0.7f); }, S::Same, S::Hide,
         S::Same, S::Same, S::Same, S::Show, S::Same, S::Same},
        {"ShowRestartUI", none, [](UIManager&) { BusSystem::CallRestartRequestUI(); }, S::Same, S::Same,
         S::Show, S::Same, S::Same, S::Same, S::Same, S::Same},
        {"first stitch placed", none, [](UIManager&) { BusSystem::CallKnitPlaced(true); }, S::Same, S::Same,
         S::Same, S::Same, S::Same, S::Same, S::Same, S::Hide},
    };

    struct Element {
        const char* name;
        std::vector<SceneObject*> objects;
        // Pointer to the member of VisibilityCase that holds this group's expectation, which lets
        // one loop check all the columns.
        Seen VisibilityCase::*column;
    };
    const std::vector<Element> elements = {
        {"start, challenge", {ui->startButton, ui->challengeButton}, &VisibilityCase::menu},
        {"restart", {ui->restartButton}, &VisibilityCase::restart},
        {"forced restart", {ui->restartForceButton}, &VisibilityCase::forced},
        {"undo", {ui->undoButton}, &VisibilityCase::undo},
        {"pBHolder", {ui->pBHolder}, &VisibilityCase::streak},
        {"result holder", {ui->resultHolder()}, &VisibilityCase::result},
        {"bonus decoration", {ui->bonusStuff, ui->bonusUIStuff}, &VisibilityCase::bonus},
        {"tutorial hand", {ui->tutorialHand}, &VisibilityCase::hand},
    };

    // Each case runs from everything shown and from everything hidden, so that "unchanged" is seen
    // both ways.
    for (const VisibilityCase& c : cases) {
        for (bool before : {true, false}) {
            // The handlers change these fields as well as prepare does: starting a challenge sets
            // isChallengeLevel and the first stitch clears isFirstTime. Without the reset, one row
            // would decide the outcome of the next.
            game->isBonusLevel = false;
            game->isChallengeLevel = false;
            game->isFirstTime = false;
            game->currentLevel = 0;
            game->currentClientItem = 0;
            c.prepare(*game);
            // The visibility is forced after prepare and immediately before act, so any difference
            // found afterwards comes from the handler.
            for (const Element& e : elements)
                for (SceneObject* o : e.objects) o->SetActive(before);
            c.act(*ui);
            for (const Element& e : elements) {
                const Seen expected = e.column ? c.*(e.column) : Seen::Same;
                // Same resolves to the state forced beforehand. The undo button under LevelRestart
                // must therefore be shown in the first pass and hidden in the second, while a Hide
                // column expects false in both.
                const bool wanted = expected == Seen::Show ? true : expected == Seen::Hide ? false : before;
                // Compares each object's own flag, not its visibility in the hierarchy, so a
                // hidden parent cannot make a wrong result look right.
                for (SceneObject* o : e.objects)
                    EXPECT_EQ(o->activeSelf(), wanted)
                        << c.handler << ": " << e.name << " (" << o->name << "), all "
                        << (before ? "shown" : "hidden") << " before";
            }
            // Lets a frame go by, so the next pass does not act in the same frame as this one.
            Step(1);
        }
    }
}

// Starting and restarting -------------------------------------------------------------------------

TEST_F(UIManagerTest, StartingANormalLevelBuildsTheRequestBarFromTheWishList) {
    const int level = 4;
    game->currentLevel = level;
    // This percentage and the bar's fill below start as leftovers of an earlier customer; from
    // zero, the reset checks would prove nothing.
    game->currentClientPercentage = 2.5f;
    ui->progressBar->fillAmount = 0.4f;
    events.Clear();
    ui->StartLevel();

    // Checks the order too: the click sound comes before anything else the start raises.
    EXPECT_EQ(events.names.front(), "OnButtonClickSound");
    EXPECT_EQ(events.Count("OnLevelStart " + std::to_string(level)), 1);
    EXPECT_EQ(game->currentClientPercentage, 0.0f);
    EXPECT_EQ(StreakFill(), 0.0f);

    const std::vector<int>& wishes = PatternManager::clientWishList[level];
    ASSERT_EQ(ui->reqList.size(), wishes.size());
    for (size_t i = 0; i < wishes.size(); ++i) {
        const ItemRequest* request = ui->reqList[i];
        EXPECT_EQ(request->sceneObject()->parent(), ui->itemRequestContainer);
        EXPECT_TRUE(request->sceneObject()->activeInHierarchy());
        // The icon takes two lookups: the wish list gives an item number, and itemNameList turns
        // that into an index into itemIcons. Using the wish directly as an icon index would pick
        // the wrong picture wherever the two differ.
        const int icon = PatternManager::itemNameList[wishes[i]];
        EXPECT_EQ(request->itemIcon->sprite, ui->itemIcons[icon]) << "icon " << i;
        EXPECT_EQ(request->bgImage->color, request->newColor);
        // At the start only the first request has the selected border; the backgrounds all keep
        // newColor because nothing is finished yet.
        EXPECT_EQ(request->itemBorder->color, i == 0 ? request->selectedColor : request->newColor) << i;
    }

    // The next customer's bar replaces this one.
    Step(1);
    game->currentLevel = level + 1;
    ui->StartLevel();
    Step(1);
    EXPECT_EQ(ui->reqList.size(), PatternManager::clientWishList[level + 1].size());
    // reqList alone would not reveal icons left over from the previous customer. They would still
    // be children of the container and make this count larger than the list.
    EXPECT_EQ(ui->itemRequestContainer->childCount(), static_cast<int>(ui->reqList.size()));
}

TEST_F(UIManagerTest, TheNextItemFinishesTheLastIconAndSelectsItsSuccessor) {
    // Falls back to level 0 when the helper returns a negative number; the size check after
    // StartLevel then ends the test if that level has fewer than three requests, before they are
    // indexed.
    game->currentLevel = LevelWithItems(3) >= 0 ? LevelWithItems(3) : 0;
    ui->StartLevel();
    ASSERT_GE(ui->reqList.size(), 3u);
    // The index has to be moved on before the event, since the handler reads it: 1 means that item
    // 0 is finished and item 1 is current.
    game->currentClientItem = 1;
    BusSystem::CallNextItem();
    const ItemRequest& first = *ui->reqList[0];
    const ItemRequest& second = *ui->reqList[1];
    const ItemRequest& third = *ui->reqList[2];
    // The two colours encode three states: finished has border and background selected, current
    // has only the border selected, and waiting has neither.
    EXPECT_EQ(first.itemBorder->color, first.selectedColor);
    EXPECT_EQ(first.bgImage->color, first.selectedColor);
    EXPECT_EQ(second.itemBorder->color, second.selectedColor);
    EXPECT_EQ(second.bgImage->color, second.newColor);
    EXPECT_EQ(third.itemBorder->color, third.newColor);
}

TEST_F(UIManagerTest, ABonusLevelStartsWithItsIndexAndRemembersTheBalance) {
    game->isBonusLevel = true;
    // Differs from currentLevel, which is 0, so the event below shows which of the two indices was
    // sent.
    game->currentBonusLevel = 3;
    shop->coins = 750;
    events.Clear();
    ui->StartLevel();
    EXPECT_EQ(events.Count("OnBonusLevelStart 3"), 1);
    EXPECT_EQ(events.Count("OnLevelStart 0"), 0);
    // The balance is copied when the bonus level starts.
    EXPECT_EQ(ui->beforeCoins, 750);
    EXPECT_TRUE(ui->reqList.empty());
}

TEST_F(UIManagerTest, AChallengeButtonStartsThatChallengeLevel) {
    events.Clear();
    BusSystem::CallClickChallengeButton(17);
    EXPECT_TRUE(game->isChallengeLevel);
    EXPECT_EQ(game->challengeLevelSelected, 17);
    // A challenge raises the same start event as a normal level, with the challenge number in
    // place of currentLevel.
    EXPECT_EQ(events.Count("OnLevelStart 17"), 1);
}

TEST_F(UIManagerTest, ARestartPlaysAgainAndAsksForAnInterstitial) {
    game->isPlaying = false;
    ui->progressBar->fillAmount = 0.5f;
    events.Clear();
    events.Clear();
    ui->LevelRestart();
    EXPECT_TRUE(game->isPlaying);
    EXPECT_EQ(StreakFill(), 0.0f);
    // No interstitial is ready, so the ad manager answers at once with the close event.
    EXPECT_EQ(events.names, (std::vector<std::string>{"OnLevelRestart", "OnInterstitialClose"}));
}

TEST_F(UIManagerTest, BothRestartButtonsAreBoundToTheRestart) {
    for (const char* name : {"restartButton", "restartForceButton"}) {
        // Enabling the HUD hides the first button and a restart hides the second, and a hidden
        // button takes no click.
        Find(name)->SetActive(true);
        events.Clear();
        EXPECT_TRUE(Click(name)) << name;
        EXPECT_EQ(events.Count("OnLevelRestart"), 1) << name;
    }
}

// Streak and gold rush -------------------------------------------------------------------------------

TEST_F(UIManagerTest, ThirtyCorrectStitchesInARowStartAGoldRush) {
    Knit(29);
    EXPECT_EQ(game->correctNodesStreak, 29);
    // The fill is the streak divided by the trigger, which is 30 here.
    EXPECT_FLOAT_EQ(StreakFill(), 29.0f / 30.0f);
    EXPECT_FALSE(game->isGoldRush);
    EXPECT_EQ(events.Count("OnCoinBonusStart"), 0);

    Knit(1);
    EXPECT_TRUE(game->isGoldRush);
    // The counter goes back to zero when the rush starts, not when it ends.
    EXPECT_EQ(game->correctNodesStreak, 0);
    EXPECT_TRUE(Active(ui->coinBonusObject));
    EXPECT_EQ(events.Count("OnCoinBonusStart"), 1);
    EXPECT_TRUE(ui->goldRushCor);
}

TEST_F(UIManagerTest, AWrongStitchSetsTheStreakAndTheBarBackToZero) {
    Knit(20);
    Knit(1, false);
    EXPECT_EQ(game->correctNodesStreak, 0);
    EXPECT_EQ(StreakFill(), 0.0f);
    // With the 20 from before, 49 correct stitches have now been made and there is still no rush:
    // only an unbroken run counts. The next stitch is the thirtieth since the mistake.
    Knit(29);
    EXPECT_FALSE(game->isGoldRush);
    Knit(1);
    EXPECT_TRUE(game->isGoldRush);
}

TEST_F(UIManagerTest, TheTriggerIsASceneSetting) {
    // Set after the HUD has started, so the trigger must be read as stitches arrive and not cached
    // at the start. Four of five gives the 0.8 below.
    game->goldRushStreakTrigger = 5;
    Knit(4);
    EXPECT_FLOAT_EQ(StreakFill(), 0.8f);
    Knit(1);
    EXPECT_TRUE(game->isGoldRush);
}

TEST_F(UIManagerTest, AGoldRushDrainsTheBarOverEightSecondsAndThenEnds) {
    Knit(30);
    ASSERT_TRUE(game->isGoldRush);
    Run(4.0f);
    EXPECT_NEAR(StreakFill(), 0.5f, 0.01f);
    // Stitches during the rush neither raise nor reset the streak.
    Knit(5);
    Knit(1, false);
    EXPECT_EQ(game->correctNodesStreak, 0);
    EXPECT_NEAR(StreakFill(), 0.5f, 0.01f);

    // Brings the total to 7.9 seconds, just short of the eight; the 0.2 that follows crosses the
    // end. The two checks together pin the duration to within a tenth of a second on either side.
    Run(3.9f);
    EXPECT_TRUE(game->isGoldRush);
    EXPECT_EQ(events.Count("OnCoinBonusStop"), 0);
    Run(0.2f);
    EXPECT_FALSE(game->isGoldRush);
    EXPECT_EQ(events.Count("OnCoinBonusStop"), 1);
    EXPECT_FALSE(Active(ui->coinBonusObject));
    EXPECT_EQ(StreakFill(), 0.0f);

    // The streak starts again from nothing.
    Knit(1);
    EXPECT_EQ(game->correctNodesStreak, 1);
    EXPECT_FLOAT_EQ(StreakFill(), 1.0f / 30.0f);
}

TEST_F(UIManagerTest, TheDurationIsReadWhenTheRushStarts) {
    game->goldRushDuration = 2.0f;
    Knit(30);
    // If the duration were read on each frame, this would stretch the rush, and it would still be
    // running after 2.1 seconds.
    game->goldRushDuration = 100.0f;
    Run(2.1f);
    EXPECT_FALSE(game->isGoldRush);
}

TEST_F(UIManagerTest, AGoldRushClearedEarlyStopsItsDrain) {
    Knit(30);
    Run(1.0f);
    // The item ends: the stitch engine clears the rush.
    game->isGoldRush = false;
    // This call is the one OnCoinBonusStop counted below. Running 8 more seconds passes the
    // moment, 7 seconds away, when the drain would have ended by itself and raised a second.
    BusSystem::CallCoinBonusStop();
    EXPECT_FALSE(Active(ui->coinBonusObject));
    EXPECT_EQ(StreakFill(), 0.0f);
    Run(8.0f);
    EXPECT_EQ(events.Count("OnCoinBonusStop"), 1) << "the stopped routine must not end the rush again";
    EXPECT_EQ(StreakFill(), 0.0f);
}

// With the settings or the shop open (or the window away) nobody can knit: the rush and the power-up's
// bar wait, and the player gets back what was left of them.
TEST_F(UIManagerTest, APauseHoldsTheGoldRushAndThePowerUpsBar) {
    Knit(30);
    BusSystem::CallAutoBonusStart();
    // Two seconds leave 1 - 2/8 = 0.75 of the rush and 1 - 2/2.5 = 0.2 of the power-up.
    Run(2.0f);
    ASSERT_NEAR(StreakFill(), 0.75f, 0.01f);
    const float autoFill = ui->autoBonusProgressBar->fillAmount;
    ASSERT_NEAR(autoFill, 0.2f, 0.02f);

    ui->OpenSettings();
    // Far longer than the 6 and 0.5 seconds that remain, so either timer would run out here if it
    // did not wait.
    Run(30.0f);
    EXPECT_TRUE(game->isGoldRush);
    EXPECT_TRUE(Active(ui->coinBonusObject));
    EXPECT_NEAR(StreakFill(), 0.75f, 0.01f);
    // Exact equality is intended: while paused the bar must not move by even one frame's share.
    EXPECT_EQ(ui->autoBonusProgressBar->fillAmount, autoFill);
    EXPECT_EQ(events.Count("OnCoinBonusStop"), 0);

    ui->CloseSettings();
    Run(0.5f);
    EXPECT_NEAR(ui->autoBonusProgressBar->fillAmount, 0.0f, 0.01f);
    // Play time since the settings closed is now 5.9 of the 6 seconds left; the 0.2 below takes it
    // to 6.1 and ends the rush.
    Run(5.4f);
    EXPECT_TRUE(game->isGoldRush);
    Run(0.2f);
    EXPECT_FALSE(game->isGoldRush);
    EXPECT_EQ(events.Count("OnCoinBonusStop"), 1);
}

TEST_F(UIManagerTest, BonusAndChallengeLevelsCountNoStreak) {
    for (bool bonusLevel : {true, false}) {
        game->isBonusLevel = bonusLevel;
        game->isChallengeLevel = !bonusLevel;
        ui->progressBar->fillAmount = 0.25f;
        // Ten more than the trigger, so a counted streak would have started a rush. The fill of
        // 0.25 must also survive, which shows that the bar is neither raised nor reset.
        Knit(40);
        EXPECT_EQ(game->correctNodesStreak, 0) << (bonusLevel ? "bonus" : "challenge");
        EXPECT_FALSE(game->isGoldRush);
        EXPECT_EQ(StreakFill(), 0.25f);
        EXPECT_EQ(events.Count("OnCoinBonusStart"), 0);
    }
}

// Auto power-up ------------------------------------------------------------------------------------

TEST_F(UIManagerTest, TheAutoPowerUpBarDrainsAndStopsAtOnce) {
    // The power-up switches off this image component. The object's active flag is a separate
    // matter: it tells whether a gold rush is on.
    Image* rushImage = ui->coinBonusObject->GetComponent<Image>();
    BusSystem::CallAutoBonusStart();
    EXPECT_TRUE(Active(ui->autoBonusObject));
    EXPECT_FALSE(rushImage->enabled());
    Run(1.25f);
    EXPECT_NEAR(ui->autoBonusProgressBar->fillAmount, 0.5f, 0.02f);

    BusSystem::CallAutoBonusStop();
    EXPECT_FALSE(Active(ui->autoBonusObject));
    EXPECT_TRUE(rushImage->enabled());
    const float stoppedAt = ui->autoBonusProgressBar->fillAmount;
    Run(0.5f);
    // Stopping freezes the fill where it was; it is the next start that refills the bar.
    EXPECT_EQ(ui->autoBonusProgressBar->fillAmount, stoppedAt);

    // Another power-up starts from full and drains to empty in 2.5 seconds.
    BusSystem::CallAutoBonusStart();
    // Read without stepping a frame, so the refill happens in the start call. The margin leaves
    // room for a first small share of the drain.
    EXPECT_GT(ui->autoBonusProgressBar->fillAmount, 0.98f);
    Run(2.6f);
    EXPECT_EQ(ui->autoBonusProgressBar->fillAmount, 0.0f);
}

// Item result ---------------------------------------------------------------------------------------

TEST_F(UIManagerTest, TheResultCountsUpToItsTruncatedPercentage) {
    struct Case {
        float result;
        int percent;
    };
    // The percentage is cut, not rounded: 7/9 is 77.7 and gives 77. The cut has to allow for float
    // error, though: 59/100 is stored slightly below 0.59, and multiplying by 100 in float gives
    // about 58.999996, which a plain cut would show as 58.
    for (const Case& c : std::vector<Case>{{0.876f, 87},
                                           {1.0f, 100},
                                           {0.6f, 60},
                                           {59.0f / 100.0f, 59},
                                           {29.0f / 100.0f, 29},
                                           {7.0f / 9.0f, 77},
                                           {0.0f, 0}}) {
        BusSystem::CallLevelEndResult(c.result);
        EXPECT_TRUE(Active(ui->resultHolder()));
        // The "{0}%" text is replaced in the same frame: the count starts at 0.
        EXPECT_EQ(ui->finalPercentageText->text, "0% Match") << c.result;
        int last = 0;
        bool rising = true;
        // The count takes about 90 frames, so these 89 stop just before its end, and index 44, the
        // 45th step, is the halfway point. For 87 the text must then read 43, give or take 1.
        for (int frame = 0; frame < 89; ++frame) {
            Step(1);
            // stoi reads the leading digits and stops at the percent sign.
            const int shown = std::stoi(ui->finalPercentageText->text);
            // Collected in one flag, so a count that goes back or overshoots fails once per result
            // and not once per frame.
            rising = rising && shown >= last && shown <= c.percent;
            last = shown;
            if (frame == 44) {
                EXPECT_NEAR(shown, c.percent / 2, 1) << c.result << " half way";
            }
        }
        EXPECT_TRUE(rising) << c.result;
        EXPECT_LT(last, c.percent + 1);
        Run(0.1f);
        EXPECT_EQ(ui->finalPercentageText->text, std::to_string(c.percent) + "% Match") << c.result;
    }
}

// Tutorial hand and pause -----------------------------------------------------------------------------

TEST_F(UIManagerTest, TheFirstStitchHidesTheTutorialHandInMemoryOnly) {
    // The stored value and the flag in memory disagree on purpose: the hand appears although the
    // store says No, so StartLevel goes by the flag.
    Prefs().SetString("FirstTime", "No");
    game->isFirstTime = true;
    ui->StartLevel();
    EXPECT_TRUE(Active(ui->tutorialHand));
    // A wrong stitch is enough to dismiss the hand; the player does not have to get it right.
    BusSystem::CallKnitPlaced(false);
    EXPECT_FALSE(Active(ui->tutorialHand));
    EXPECT_FALSE(game->isFirstTime);
    EXPECT_EQ(Prefs().GetString("FirstTime"), "No");

    // Later levels show no hand.
    ui->StartLevel();
    EXPECT_FALSE(Active(ui->tutorialHand));
}

TEST_F(UIManagerTest, TheSettingsPanelPausesTheGame) {
    EXPECT_TRUE(Click("settingsButton"));
    EXPECT_TRUE(game->isPaused);
    ui->CloseSettings();
    EXPECT_FALSE(game->isPaused);
    ui->OpenSettings();
    EXPECT_TRUE(game->isPaused);
}

TEST_F(UIManagerTest, TheStartButtonStartsTheLevel) {
    // The start button stays hidden until the customer's request is done, so without this call the
    // click would not reach it.
    BusSystem::CallClientRequestDone();
    events.Clear();
    EXPECT_TRUE(Click("startButton"));
    EXPECT_EQ(events.Count("OnLevelStart 0"), 1);
    EXPECT_FALSE(Active("startButton"));
}

}  // namespace

namespace {

// Before the first frame nothing of the menu may be touched: a script's first command comes then.
TEST(HudSceneTest, TheMenuButtonsWaitForTheFirstCustomer) {
    TempPrefs prefs;
    // The bus is shared by the whole process and this test has no fixture, so listeners left by
    // others are dropped before the scene is built, and this scene's own after it is gone.
    BusSystem::ClearAll();
    {
        // Declared before the scene, so it is destroyed after it and is still in place while the
        // scene is torn down.
        LogCapture quiet;
        Scene scene;
        // The scene is built but never stepped, so what is checked is the state before the first
        // frame.
        BuildGameScene(scene);
        for (const char* name : {"startButton", "challengeButton", "restartButton", "restartForceButton",
                                 "claimButton", "continueButton", "bonusContinueButton", "equipButton"}) {
            SceneObject* object = scene.Find(name);
            ASSERT_NE(object, nullptr) << name;
            // Looks at the whole parent chain: a button that is itself active inside a closed
            // panel also counts as out of reach.
            EXPECT_FALSE(object->activeInHierarchy()) << name;
        }
    }
    BusSystem::ClearAll();
}

}  // namespace
