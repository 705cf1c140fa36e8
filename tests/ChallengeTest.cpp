// The challenge panel: the level buttons built from the template with their looks and icons, the
// press of a locked and of an unlocked button, the unlock notice, the scroll to a button, the
// rewarded unlock (and what it does with nothing locked), and a challenge level played from the
// panel whose best score is stored and shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "MetaSceneFixture.h"
#include "app/SimDump.h"
#include "board/NodeMatrix.h"
#include "board/Pattern.h"
#include "content/PatternManager.h"
#include "core/IntList.h"
#include "engine/Animator.h"
#include "engine/PreferenceStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "meta/ChallengeButton.h"
#include "meta/ChallengeManager.h"
#include "scene/ChallengeScene.h"
#include "support/BusRecorder.h"
#include "ui/UIManager.h"

namespace {

using meta_test::MetaSceneFixture;

// Both the length of the level lists the tests write and the bound of their loops. The first test
// compares it with the panel's own sprite list, so a change in the number of challenges shows up
// there first.
constexpr int kLevels = 54;

class ChallengeTest : public MetaSceneFixture {
  protected:
    // The base SetUp has to run first, because `scene` is used right after it. The recorder is
    // cleared last, so that presses counted in a test are the test's own and not something raised
    // during the build. A failed assertion here keeps the test body from running, so the bodies
    // may use `manager` without a check.
    void SetUp() override {
        MetaSceneFixture::SetUp();
        manager = scene->FindObjectOfType<ChallengeManager>(true);
        ASSERT_NE(manager, nullptr);
        clicks.Clear();
    }

    // Gives null both for a name that isn't in the scene and for an object without the component.
    // Many callers dereference the result directly, so a renamed button stops the run instead of
    // failing one expectation.
    ChallengeButton* ButtonNamed(int level) {
        SceneObject* object = Find("LevelButton " + std::to_string(level));
        return object ? object->GetComponent<ChallengeButton>() : nullptr;
    }
    // Overwrites the entries in memory only: no button is redrawn and nothing is stored. A test
    // that looks at the buttons afterwards must call Refresh or open the panel. As the look table
    // below shows, a negative entry is locked, 0 is new, 1 to 99 is a best score in percent and
    // 100 is completed.
    void SetAll(int value) { game->challengeLevels.assign(kLevels, value); }
    std::string Stored() const { return Prefs().GetString("ChallengeLevel"); }
    // Compares whole lines, so "LevelButton 4" does not count a line "LevelButton 45". The panel
    // logs a button's name when it scrolls to and highlights it, which makes the count a record of
    // how often that happened.
    int LogCount(const std::string& text) const {
        int n = 0;
        for (const auto& line : log.Lines())
            if (line.text == text) ++n;
        return n;
    }

    ChallengeManager* manager = nullptr;
    knit_test::BusRecorder clicks{{"OnClickChallengeButton"}};
};

// Sibling order matters as well as the names: child i must be level i, with sprite i, because the
// other tests and the unlock notice address buttons and sprites by the same index.
TEST_F(ChallengeTest, ThePanelIsBuiltClosedWithOneButtonPerLevelInOrder) {
    EXPECT_FALSE(manager->challengeHolder->activeSelf());
    EXPECT_FALSE(manager->newChallengeHolder->activeSelf());
    EXPECT_EQ(scene->FindObjectOfType<UIManager>(true)->challengeManager, manager);
    ASSERT_EQ(static_cast<int>(manager->itemSprites.size()), kLevels);

    SceneObject* holder = manager->buttonHolder->sceneObject();
    ASSERT_EQ(holder->childCount(), kLevels);
    for (int i = 0; i < kLevels; ++i) {
        SceneObject* child = holder->GetChild(i);
        EXPECT_EQ(child->name, "LevelButton " + std::to_string(i));
        auto* button = child->GetComponent<ChallengeButton>();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->levelNumber, i);
        EXPECT_EQ(button->itemSprite, manager->itemSprites[static_cast<size_t>(i)]);
        // The copy's parts are its own, not the template's.
        EXPECT_EQ(button->bgImage->sceneObject(), child);
        EXPECT_EQ(button->progressText->sceneObject()->parent(), child);
        // A lookup by name must come back to this very child, so no other object may carry a level
        // button's name. ButtonNamed and Click rely on that.
        EXPECT_EQ(scene->Find(child->name), child);
    }
    // The template lives outside the holder. Were it inside, the holder would have one child too
    // many and every index after it would be shifted.
    EXPECT_NE(manager->challengeButton->sceneObject()->parent(), holder);
}

TEST_F(ChallengeTest, EachIconIsDrawnFromItsOwnPatternInItsOwnColours) {
    std::set<const Texture*> distinct;
    for (int level = 0; level < kLevels; ++level) {
        SCOPED_TRACE(level);
        Texture& icon = *manager->itemSprites[static_cast<size_t>(level)];
        icon.Ready();  // drawn when the panel first shows it
        // Textures are collected by address, so the count at the end shows that no two levels
        // share one, even if their pictures happened to be equal.
        distinct.insert(&icon);
        const IntGrid& grid = PatternManager::challengeLevelsPatternList[static_cast<size_t>(level)];
        const std::vector<int>& palette = PatternManager::challengePatternColors[static_cast<size_t>(level)];
        const int rows = static_cast<int>(grid.size());
        const int columns = static_cast<int>(grid[0].size());
        const int px = ChallengeArt::kIconStitchPixels;
        // An icon is square, with the longer side of the pattern deciding its size, and the
        // shorter side is centred. A pattern of 10 rows and 14 columns gives a side of 14 * px,
        // left = 0 and top = 2 * px.
        ASSERT_EQ(icon.width, std::max(rows, columns) * px);
        ASSERT_EQ(icon.height, icon.width);
        const int left = (icon.width - columns * px) / 2;
        const int top = (icon.height - rows * px) / 2;
        for (int x = 0; x < rows; ++x)
            for (int y = 0; y < columns; ++y) {
                // The first grid index is the row and runs down the image, the second is the
                // column and runs across, hence y in the horizontal term. Half a stitch is added
                // to sample its middle, away from the border with its neighbours.
                const Color drawn = icon.GetPixel(left + y * px + px / 2, top + x * px + px / 2);
                const int number = grid[static_cast<size_t>(x)][static_cast<size_t>(y)];
                // Number 0 is a cell without a stitch and must stay transparent. It also has to be
                // skipped before the lookup below, where number - 1 would index the palette at -1.
                if (number == 0) {
                    ASSERT_LT(drawn.a, 0.01f) << x << "," << y;
                    continue;
                }
                // Two lookups lead to the colour: the stitch number counts from 1 within the
                // level's palette, and the palette entry is an index into the shared colour list.
                // Stitch number 3 therefore takes colorList[palette[2]].
                const Color want =
                    PatternManager::colorList[static_cast<size_t>(palette[static_cast<size_t>(number - 1)])];
                ASSERT_NEAR(drawn.r, want.r, 0.01f) << x << "," << y;
                ASSERT_NEAR(drawn.g, want.g, 0.01f) << x << "," << y;
                ASSERT_NEAR(drawn.b, want.b, 0.01f) << x << "," << y;
                ASSERT_NEAR(drawn.a, 1.0f, 0.01f);
            }
    }
    EXPECT_EQ(static_cast<int>(distinct.size()), kLevels);
}

// One row of the table below: an entry and what the button must show for it. `score` is compared
// only where `text` is true, so the empty strings are placeholders. The order of the Frame values
// must match the `frames` array in the test, which is indexed by them.
struct Look {
    int entry;
    bool icon, fresh, completed, text;
    const char* score;
    enum Frame { Locked, Unlocked, Completed } frame;
};

TEST_F(ChallengeTest, AButtonShowsTheLookOfItsEntry) {
    // In this order on one button, so that every badge is also switched back off.
    const Look looks[] = {
        {0, true, true, false, true, "0%", Look::Unlocked},
        {57, true, false, false, true, "57%", Look::Unlocked},
        {100, true, false, true, false, "", Look::Completed},
        {-1, false, false, false, false, "", Look::Locked},
        {1, true, false, false, true, "1%", Look::Unlocked},
        {-4, false, false, false, false, "", Look::Locked},  // any negative entry is locked
        {99, true, false, false, true, "99%", Look::Unlocked},
    };
    ChallengeButton* button = ButtonNamed(3);
    ASSERT_NE(button, nullptr);
    // The other levels are locked, so a button that read a neighbour's entry by mistake would show
    // the locked look.
    SetAll(-1);
    for (const Look& look : looks) {
        SCOPED_TRACE(look.entry);
        game->challengeLevels[3] = look.entry;
        // Changing the entry alone does not touch the button; Refresh reads it again and sets
        // every badge, on or off.
        button->Refresh();
        EXPECT_EQ(button->itemImage->enabled(), look.icon);
        if (look.icon) {
            EXPECT_EQ(button->itemImage->sprite, manager->itemSprites[3]);
        }
        EXPECT_EQ(button->newImage->enabled(), look.fresh);
        EXPECT_EQ(button->completedImage->enabled(), look.completed);
        EXPECT_EQ(button->progressText->enabled(), look.text);
        if (look.text) {
            EXPECT_EQ(button->progressText->text, look.score);
        }
        const TexturePtr frames[] = {button->lockedSprite, button->unlockedSprite, button->completedSprite};
        EXPECT_EQ(button->bgImage->sprite, frames[look.frame]);
    }
}

TEST_F(ChallengeTest, OpeningThePanelRefreshesEveryButtonAndTheDumpShowsTheirScores) {
    SetAll(-1);
    game->challengeLevels[2] = 0;
    game->challengeLevels[7] = 57;
    game->challengeLevels[9] = 100;
    // The HUD's button is not there from the first frame, so the scene runs until it shows, for 30
    // seconds at the most.
    ASSERT_TRUE(RunUntil([&] { return Active("challengeButton"); }, 30.0f));
    ASSERT_TRUE(Click("challengeButton"));
    EXPECT_TRUE(Active("challengeHolder"));
    EXPECT_TRUE(ButtonNamed(2)->newImage->enabled());
    EXPECT_EQ(ButtonNamed(7)->progressText->text, "57%");
    EXPECT_TRUE(ButtonNamed(9)->completedImage->enabled());
    EXPECT_FALSE(ButtonNamed(8)->itemImage->enabled());

    const DumpJson ui = SimDump::Ui(*scene);
    EXPECT_EQ(ui["LevelButton 2"]["text"], "0%");
    EXPECT_EQ(ui["LevelButton 7"]["text"], "57%");
    // A disabled text is left out of the dump altogether. Level 8 is locked and level 9 completed,
    // and neither shows a percentage.
    EXPECT_FALSE(ui["LevelButton 8"].contains("text"));
    EXPECT_FALSE(ui["LevelButton 9"].contains("text"));
    EXPECT_EQ(ui["LevelButton 7"]["active"], true);
    EXPECT_EQ(ui["challengeHolder"]["active"], true);
    EXPECT_EQ(ui["newChallengeHolder"]["active"], false);
    EXPECT_EQ(ui["challengeRewardedButton"]["active"], true);
    // The manager's template field and the HUD's button share a name, so the manager's appears
    // under its owner's name and does not overwrite the other.
    EXPECT_TRUE(ui.contains("ChallengeManager.challengeButton"));
    for (const char* field : {"buttonHolder", "newItem1Image", "newItem2Image", "newPanel", "gridScroll"})
        EXPECT_TRUE(ui[field].is_object()) << field;
    // The HUD's challenge button keeps its own name.
    EXPECT_TRUE(ui["challengeButton"].contains("interactable"));

    ASSERT_TRUE(Click("challengeCloseButton"));
    EXPECT_FALSE(Active("challengeHolder"));
}

TEST_F(ChallengeTest, ALockedButtonRaisesNothingAndAnUnlockedOneStartsItsLevelAndClosesThePanel) {
    SetAll(-1);
    game->challengeLevels[3] = 0;
    manager->OpenChallenges(false);

    // The result of the click is left unchecked on purpose: whether the tap is taken or refused
    // doesn't matter, as long as no event is raised and the panel stays open.
    Click("LevelButton 4");
    EXPECT_TRUE(clicks.Payloads<int>("OnClickChallengeButton").empty());
    EXPECT_TRUE(Active("challengeHolder"));

    ASSERT_TRUE(Click("LevelButton 3"));
    EXPECT_EQ(clicks.Payloads<int>("OnClickChallengeButton"), std::vector<int>{3});
    EXPECT_FALSE(Active("challengeHolder"));
    EXPECT_TRUE(game->isChallengeLevel);
    EXPECT_EQ(game->challengeLevelSelected, 3);
    EXPECT_NE(game->currentPattern->sceneObject()->FindChild("Pattern_3"), nullptr);
    EXPECT_EQ(game->currentAnalyticsLevel, 10003);

    // A closed panel's buttons take no taps.
    EXPECT_FALSE(Click("LevelButton 3"));
    // Still the one press from before: the recorder was not cleared in between.
    EXPECT_EQ(clicks.Payloads<int>("OnClickChallengeButton").size(), 1u);
}

TEST_F(ChallengeTest, TheNoticeShowsOneOrTwoNewLevelsAndComesBackAfterItWasClosed) {
    BusSystem::CallUnlockNewLevels({5});
    EXPECT_TRUE(Active("newChallengeHolder"));
    EXPECT_TRUE(Active("newItem1Image"));
    EXPECT_FALSE(Active("newItem2Image"));
    EXPECT_EQ(manager->newItem1Image->sprite, manager->itemSprites[5]);
    // `lastNewIndex` is the level that opening from the notice will scroll to. It is the first of
    // the list as given, not the lowest: {40, 12} further down leaves 40.
    EXPECT_EQ(manager->lastNewIndex, 5);

    ASSERT_TRUE(Click("newPanelCloseButton"));
    EXPECT_FALSE(Active("newChallengeHolder"));

    BusSystem::CallUnlockNewLevels({40, 12});
    EXPECT_TRUE(Active("newChallengeHolder"));
    EXPECT_TRUE(Active("newItem1Image"));
    EXPECT_TRUE(Active("newItem2Image"));
    EXPECT_EQ(manager->newItem1Image->sprite, manager->itemSprites[40]);
    EXPECT_EQ(manager->newItem2Image->sprite, manager->itemSprites[12]);
    EXPECT_EQ(manager->lastNewIndex, 40);

    // Sent while the notice for two levels is still open. The second picture must be switched off
    // again, or level 12 would stay on show beside level 8.
    BusSystem::CallUnlockNewLevels({8});
    EXPECT_FALSE(Active("newItem2Image"));
    EXPECT_EQ(manager->lastNewIndex, 8);
}

TEST_F(ChallengeTest, AFinishedUnlockLevelShowsTheNoticeOfItsTwoNewLevels) {
    // Level 0 is made both the current level and the one level that unlocks challenges, so
    // finishing it must open new ones.
    game->challengeLevelsToUnlock = {0};
    game->currentLevel = 0;
    BusSystem::CallClientDone();
    std::vector<int> unlocked;
    for (int i = 0; i < kLevels; ++i)
        if (game->challengeLevels[static_cast<size_t>(i)] == 0) unlocked.push_back(i);
    ASSERT_EQ(unlocked.size(), 2u);
    EXPECT_TRUE(Active("newChallengeHolder"));
    EXPECT_TRUE(Active("newItem2Image"));
    // `unlocked` was gathered in ascending order, while the notice follows the order of the unlock
    // itself, so either of the two may be the first.
    EXPECT_TRUE(manager->lastNewIndex == unlocked[0] || manager->lastNewIndex == unlocked[1]);
}

TEST_F(ChallengeTest, OpeningFromTheNoticeScrollsToAndHighlightsTheFirstNewLevel) {
    // With every entry at 0 the new levels can't be told apart by their entries; the scroll target
    // can come only from the notice's list, whose first level is 45 and not the lower 2.
    SetAll(0);
    BusSystem::CallUnlockNewLevels({45, 2});
    ASSERT_TRUE(Click("newChallengeOpenButton"));
    EXPECT_TRUE(Active("challengeHolder"));
    EXPECT_FALSE(Active("newChallengeHolder"));
    EXPECT_EQ(LogCount("LevelButton 45"), 1);
    SceneObject* button = Find("LevelButton 45");
    auto* highlight = button->GetComponentInChildren<Animator>(true);
    ASSERT_NE(highlight, nullptr);
    EXPECT_EQ(highlight->lastPlayed(), "ChallengeAnim");

    // Button 45 is in the middle of the view (as far as the list's ends allow it, and row 12 of 14 is
    // not at the end).
    const Rect view = manager->gridScroll->sceneObject()->GetComponent<UIRect>()->screenRect();
    // Fourteen rows for 54 buttons means four to a row, and 45 / 4 = 11 counted from zero is the
    // twelfth row. Near the list's end the scroll would be clamped and the centres could not meet.
    const Rect cell = button->GetComponent<UIRect>()->screenRect();
    EXPECT_NEAR(cell.center().y, view.center().y, 1.0f);
    const float scrolled = manager->gridScroll->normalizedPosition().y;

    // Closed and opened again without the notice: the scroll stays, nothing is highlighted.
    highlight->Play("Idle");
    manager->CloseChallenges();
    manager->OpenChallenges(false);
    EXPECT_FLOAT_EQ(manager->gridScroll->normalizedPosition().y, scrolled);
    // The count still includes the line from the first opening, so 1 means that no second one was
    // written.
    EXPECT_EQ(LogCount("LevelButton 45"), 1);
    EXPECT_EQ(highlight->lastPlayed(), "Idle");

    // The highlight pulses once and goes back to rest.
    highlight->Play("ChallengeAnim");
    // Long enough for the pulse to finish. Here `currentState` is read, because `lastPlayed` would
    // go on naming the clip that was started last.
    Seconds(2.0f);
    EXPECT_EQ(highlight->currentState(), "Idle");
}

TEST_F(ChallengeTest, TheRewardedControlUnlocksOneRandomLockedLevelStoresTheListAndRefreshesOnlyThatButton) {
    SetAll(-1);
    game->challengeLevels[0] = 12;
    manager->OpenChallenges(false);
    ASSERT_TRUE(Active("challengeRewardedButton"));
    // An entry changed behind the panel's back: only a refresh would show it.
    game->challengeLevels[20] = 57;

    ASSERT_TRUE(Click("challengeRewardedButton"));
    // The video screen is looked for one frame after the click, and the payout likewise one frame
    // after the video was watched.
    Frames(1);
    ASSERT_TRUE(network->screen().visible);
    EXPECT_EQ(network->screen().placement, "Challenge");
    // Copied once the video is up but before it pays, so each difference found below comes from
    // the payout. It also holds the 57 at level 20, which therefore does not count as a change.
    const std::vector<int> before = game->challengeLevels;
    ASSERT_TRUE(network->Watch());
    Frames(1);

    std::vector<int> changed;
    for (int i = 0; i < kLevels; ++i)
        if (game->challengeLevels[static_cast<size_t>(i)] != before[static_cast<size_t>(i)])
            changed.push_back(i);
    ASSERT_EQ(changed.size(), 1u);
    const int level = changed[0];
    EXPECT_EQ(before[static_cast<size_t>(level)], -1);
    EXPECT_EQ(game->challengeLevels[static_cast<size_t>(level)], 0);
    // The whole list is stored, so the unrefreshed entry 20 goes with it.
    EXPECT_EQ(Stored(), JoinIntList(game->challengeLevels));
    EXPECT_EQ(LogCount("LevelButton " + std::to_string(level)), 1);
    EXPECT_EQ(
        Find("LevelButton " + std::to_string(level))->GetComponentInChildren<Animator>(true)->lastPlayed(),
        "ChallengeAnim");
    EXPECT_TRUE(ButtonNamed(level)->newImage->enabled());
    EXPECT_TRUE(ButtonNamed(level)->progressText->enabled());
    // Entry 20 is 57 in memory while its button was last drawn as locked, so a visible text there
    // would betray a refresh of the whole panel. A level with 57 can't be drawn for unlocking, so
    // the condition fails only if the check for -1 above has failed already.
    if (level != 20) {
        EXPECT_FALSE(ButtonNamed(20)->progressText->enabled());
    }
}

TEST_F(ChallengeTest, TheRewardedUnlockChoosesAmongTheLockedLevelsOnly) {
    // The set includes the last level, 53, so a draw that stops one short would leave it out of
    // `chosen`.
    const std::set<int> locked = {2, 30, 53};
    std::set<int> chosen;
    // Forty rounds make a chance failure negligible: if the three are equally likely, the odds of
    // never seeing one of them are about 3 * (2/3)^40, less than one in three million.
    for (int round = 0; round < 40; ++round) {
        SetAll(64);
        // Level 30 gets -7, so that a draw looking for exactly -1 would never choose it. The other
        // levels hold 64, which is neither locked nor new, and so any write of 0 to them is
        // noticed.
        for (int i : locked) game->challengeLevels[static_cast<size_t>(i)] = i == 30 ? -7 : -1;
        manager->ClaimRewardedChallenge();
        int unlockedNow = 0;
        for (int i = 0; i < kLevels; ++i) {
            const int v = game->challengeLevels[static_cast<size_t>(i)];
            if (!locked.count(i)) {
                ASSERT_EQ(v, 64);
            } else if (v == 0) {
                chosen.insert(i);
                ++unlockedNow;
            }
        }
        ASSERT_EQ(unlockedNow, 1);
    }
    // Equality covers both directions: each locked level came up at least once, and nothing else
    // did.
    EXPECT_EQ(chosen, locked);
}

TEST_F(ChallengeTest, WithNothingLockedThePanelOffersNoVideoAndAPayoutChangesNothing) {
    SetAll(0);
    game->challengeLevels[4] = 100;
    manager->OpenChallenges(false);
    EXPECT_FALSE(Active("challengeRewardedButton"));

    const std::vector<int> before = game->challengeLevels;
    // What matters is whether the payout writes the key at all, since SetAll has stored nothing.
    // The number of log lines does the same for the highlight, which would add one.
    const bool storedBefore = Prefs().HasKey("ChallengeLevel");
    const size_t logLines = log.Lines().size();
    BusSystem::CallRewardedUnlockChallenge();
    EXPECT_EQ(game->challengeLevels, before);
    EXPECT_EQ(Prefs().HasKey("ChallengeLevel"), storedBefore);
    EXPECT_EQ(log.Lines().size(), logLines);

    // The last locked level unlocked by the control hides it at once.
    game->challengeLevels[9] = -1;
    manager->OpenChallenges(false);
    EXPECT_TRUE(Active("challengeRewardedButton"));
    // The panel is not reopened after this call, so the claim itself has to hide the control.
    manager->ClaimRewardedChallenge();
    EXPECT_EQ(game->challengeLevels[9], 0);
    EXPECT_FALSE(Active("challengeRewardedButton"));
}

// A stored list longer than the challenge table: its extra entries get no button and are never
// unlocked by the panel.
class LongStoredChallengeList : public ChallengeTest {
  protected:
    // Runs before the scene is built, so the game finds the long list when it loads its entries.
    // The 54 real levels are unlocked and only the two extras, at index 54 and 55, are locked.
    void BeforeBuild() override {
        std::vector<int> entries(kLevels, 0);
        entries.push_back(-1);
        entries.push_back(-1);
        Prefs().SetString("ChallengeLevel", JoinIntList(entries));
    }
};

TEST_F(LongStoredChallengeList, ExtraEntriesAreNeitherShownNorUnlocked) {
    ASSERT_EQ(static_cast<int>(game->challengeLevels.size()), kLevels + 2);
    EXPECT_EQ(manager->buttonHolder->sceneObject()->childCount(), kLevels);
    manager->OpenChallenges(false);
    // Counting the extras as locked would offer a video that has no level on the panel to give.
    EXPECT_FALSE(Active("challengeRewardedButton"));
    manager->ClaimRewardedChallenge();
    EXPECT_EQ(game->challengeLevels[kLevels], -1);
    EXPECT_EQ(game->challengeLevels[kLevels + 1], -1);
}

// Knits the current item: the right colour at each stitch, except where wrongAt(stitch number)
// says so. Returns once the item has ended (the needles stop).
void KnitCurrentItem(MetaSceneFixture& fixture, Scene& scene, GameManager& game,
                     const std::function<bool(int)>& wrongAt) {
    // The assertions in this helper return only from the helper, so a caller carries on after a
    // failure here.
    NodeMatrix* engine = scene.FindObjectOfType<NodeMatrix>(true);
    ASSERT_NE(engine, nullptr);
    const IntGrid& target = game.currentPattern->GetMatrixPattern();
    const int colours = static_cast<int>(
        PatternManager::challengePatternColors[static_cast<size_t>(game.challengeLevelSelected)].size());
    // Colour numbers count from 1 and the balls from 0: colour 1 is "Ball0". The starting value
    // matches no colour, so the first pass presses a ball, and `held > 0` keeps it from releasing
    // one that was never pressed.
    int held = -1;
    // The limit of 18000 frames keeps an item that never ends from hanging the run; the assertion
    // at the bottom then reports it.
    for (int frame = 0; frame < 60 * 300 && game.isPlaying; ++frame) {
        const int want = target[static_cast<size_t>(engine->currentX)][static_cast<size_t>(engine->currentY)];
        // The wrong colour is the next one, wrapping round: with three colours 1 becomes 2, 2
        // becomes 3 and 3 becomes 1. It stays a colour the item has, but with a single colour it
        // would be the right one after all.
        const int colour = wrongAt(engine->currentNode) ? want % colours + 1 : want;
        // The finger stays down while the colour is unchanged. On a change the old ball is
        // released before the new one is pressed, so two are never held at once.
        if (colour != held) {
            if (held > 0) scene.FingerUp(scene.Find("Ball" + std::to_string(held - 1)));
            scene.FingerDown(scene.Find("Ball" + std::to_string(colour - 1)));
            held = colour;
        }
        Frame(scene, kFrameStep);
    }
    if (held > 0) scene.FingerUp(scene.Find("Ball" + std::to_string(held - 1)));
    ASSERT_FALSE(game.isPlaying) << "the item did not end";
}

TEST_F(ChallengeTest, AChallengePlayedFromThePanelStoresItsBestScoreAndItsButtonShowsIt) {
    SetAll(-1);
    game->challengeLevels[3] = 0;
    game->challengeLevels[6] = 0;  // still unscored afterwards: the panel comes back by itself
    ASSERT_TRUE(RunUntil([&] { return Active("challengeButton"); }, 30.0f));
    ASSERT_TRUE(Click("challengeButton"));
    ASSERT_TRUE(Click("LevelButton 3"));
    ASSERT_TRUE(game->isChallengeLevel);

    // Every fourth stitch in a wrong colour: about three quarters match, a pass.
    KnitCurrentItem(*this, *scene, *game, [](int stitch) { return stitch % 4 == 0; });
    ASSERT_TRUE(RunUntil([&] { return Active("bonusContinueButton"); }, 10.0f));
    const float result = game->currentLevelResult;
    // The bounds keep the score in the range that shows as a percentage: below 1.0 it is not the
    // completed look, which has no text to check.
    ASSERT_GE(result, 0.6f);
    ASSERT_LT(result, 1.0f);
    // Rounded, not cut off: a result of 0.756 is stored as 76.
    const int best = static_cast<int>(std::nearbyint(result * 100.0f));
    ASSERT_TRUE(Click("bonusContinueButton"));
    Frames(1);

    EXPECT_EQ(game->challengeLevels[3], best);
    // The stored text is parsed afresh, so this checks what the next start of the game would read
    // and not just the list in memory.
    EXPECT_EQ(FillMissing(ParseIntList(Stored(), 100), -1)[3], best);
    EXPECT_FALSE(game->isChallengeLevel);
    // Nobody opens the panel here. It returns because level 6 still has entry 0.
    EXPECT_TRUE(Active("challengeHolder"));
    ChallengeButton* button = ButtonNamed(3);
    EXPECT_TRUE(button->progressText->enabled());
    EXPECT_EQ(button->progressText->text, std::to_string(best) + "%");
    EXPECT_FALSE(button->newImage->enabled());
}

}  // namespace
