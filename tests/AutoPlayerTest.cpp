// The play bot: a level it cannot finish ends the run with an error line instead of a hang, and one
// level played in-process through the runner prints its progress and summary and saves as quit does.
#include "app/AutoPlayer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/SimCommand.h"
#include "app/SimDump.h"
#include "app/SimRunner.h"
#include "engine/Scene.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// A game that never leaves its menu: no button ever shows, nothing can be knitted.
class FrozenGame : public SimDriver {
  public:
    // Accepts every command but lets only Frames move the clock. The recorded list later shows
    // whether the bot tapped anything.
    bool Command(const SimCommand& command) override {
        commands.push_back(command);
        if (command.kind == SimCommand::Kind::Frames) frame += command.frames;
        return true;
    }
    // Fills in just the sections whose bits are set, as the caller asked. Level 4 is an arbitrary
    // number that must turn up again in the error text.
    json Dump(unsigned sections) override {
        json dump = json::object();
        if (sections & kGame)
            dump["game"] = {
                {"currentLevel", 4}, {"isBonusLevel", false}, {"currentBonusLevel", 0}, {"isPlaying", false}};
        if (sections & kBoard) dump["board"] = json::object();
        if (sections & kUi) dump["ui"] = {{"startButton", {{"active", false}, {"interactable", true}}}};
        if (sections & kCoins) dump["coins"] = 0;
        return dump;
    }
    json DumpUi(const std::vector<std::string>& names) override {
        json ui = json::object();
        for (const std::string& name : names)
            if (name == "startButton") ui[name] = {{"active", false}, {"interactable", true}};
        // The start button is interactable but not active, so a bot that looked at the first flag
        // alone would tap it. Names this game does not know are left out of the answer.
        return ui;
    }
    void Print(const std::string& line) override { printed.push_back(line); }
    int64_t FrameCount() const override { return frame; }

    int64_t frame = 0;
    std::vector<SimCommand> commands;
    std::vector<std::string> printed;
};

TEST(AutoPlayerTest, ALevelThatNeverEndsStopsAtItsBudgetWithAnErrorLine) {
    FrozenGame game;
    AutoPlayOptions options;
    // Two levels are asked for, but the first failure has to end the run. Going on to the second
    // would use another 600 frames and break the upper bound below.
    options.levels = 2;
    options.levelFrameBudget = 600;
    AutoPlayer player(game, options);
    EXPECT_EQ(player.Play(), 1);
    // Stopped at the budget, not long after it.
    EXPECT_GT(game.frame, 600);
    EXPECT_LT(game.frame, 700);
    ASSERT_FALSE(game.printed.empty());
    // The error has to be the last line printed, so that a reader of the output finds the reason
    // at its end.
    json last = json::parse(game.printed.back());
    ASSERT_TRUE(last["autoplay"].contains("error")) << game.printed.back();
    const std::string error = last["autoplay"]["error"];
    EXPECT_NE(error.find("normal level 4 not finished within 600 frames"), std::string::npos) << error;
    EXPECT_NE(error.find("buttons shown: none"), std::string::npos) << error;
    // It only looked and waited: no tap on anything hidden.
    for (const SimCommand& command : game.commands) EXPECT_EQ(command.kind, SimCommand::Kind::Frames);
}

TEST(AutoPlayerTest, RandomDrawsFollowTheSeedOnly) {
    FrozenGame game;
    AutoPlayOptions a, b, c;
    a.seed = b.seed = 7;
    c.seed = 8;
    // The first two share a seed and are drawn from in turn below. They agree only if each player
    // keeps its own generator state; a shared generator would hand them different numbers.
    AutoPlayer first(game, a), second(game, b), other(game, c);
    int differ = 0;
    for (int i = 0; i < 100; ++i) {
        const double x = first.NextRandom();
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
        EXPECT_EQ(x, second.NextRandom());
        // Adds 1 for each pair that differs. The other player is drawn from in every round, so the
        // sequences are compared position by position.
        differ += x != other.NextRandom();
    }
    // Leaves room for a few chance matches instead of asking for 100 differences.
    EXPECT_GT(differ, 90);
}

// An end screen the bot must get through: buttons that show and hide as taps and ads make them, and a
// level that counts as finished once the screen is passed. With `videos` off no ad ever shows.
std::string AdLine(const char* action, const std::string& placement) {
    // The bot hears about ads through output lines and not through the dump, so this builds such a
    // line with the fields action and placement. The frame number is a fixed filler.
    return json{{"frame", 1}, {"ad", "rewarded"}, {"action", action}, {"placement", placement}}.dump();
}

// An end screen the bot must get through: buttons that show and hide as taps and ads make them, and a
// level that counts as finished once the screen is passed. With `videos` off no ad ever shows.
class EndScreen : public SimDriver {
  public:
    explicit EndScreen(bool videos) : videos(videos) {}

    // Plays the runner's part for taps and ads. A tap is recorded before the check for a hidden
    // button, so a wrong tap still appears in the list and fails the comparison, even though it
    // changes nothing on screen.
    bool Command(const SimCommand& command) override {
        using Kind = SimCommand::Kind;
        if (command.kind == Kind::Frames) frame += command.frames;
        if (command.kind == Kind::Click) {
            taps.push_back(command.name);
            // Indexing the map adds an unknown name as false, so a button that was not mentioned
            // before counts as hidden.
            if (!shown[command.name]) return true;  // a tap on a hidden button does nothing
            OnTap(command.name);
        }
        if (command.kind == Kind::Ad) {
            taps.push_back("ad watch");
            if (!adOnScreen) return false;  // the runner's error: no ad on screen
            // Cleared before the bot is told, so a second watch command for the same ad is
            // refused.
            adOnScreen = false;
            // Reward first, then close, and only then do the buttons change. The bot thus knows
            // the video has paid before it looks at the next screen.
            player->ObserveLine(AdLine("reward", placement));
            player->ObserveLine(AdLine("close", placement));
            OnReward();
        }
        return true;
    }
    json Dump(unsigned sections) override {
        json dump = json::object();
        if (sections & kGame)
            dump["game"] = {{"currentLevel", level},
                            {"isBonusLevel", false},
                            {"currentBonusLevel", 0},
                            {"isPlaying", false}};
        if (sections & kCoins) dump["coins"] = 0;
        if (sections & kUi) dump["ui"] = DumpUi({});
        return dump;
    }
    // Ignores the requested names and reports every button known so far, which is why Dump can
    // pass an empty list.
    json DumpUi(const std::vector<std::string>&) override {
        json ui = json::object();
        for (const auto& [name, on] : shown) ui[name] = {{"active", on}, {"interactable", true}};
        return ui;
    }
    void Print(const std::string& line) override { printed.push_back(line); }
    int64_t FrameCount() const override { return frame; }

    void Show(std::initializer_list<const char*> names, bool on) {
        for (const char* name : names) shown[name] = on;
    }

    // Set by the test after construction, because the player needs the driver first. It has to be
    // set before Play(), since both showing and watching an ad call through it.
    AutoPlayer* player = nullptr;
    bool videos;
    // Moves from 0 to 1 when the continue button is tapped. This change is how the bot can tell
    // that the customer is finished.
    int level = 0;
    int64_t frame = 0;
    std::map<std::string, bool> shown;
    std::vector<std::string> taps;
    std::vector<std::string> printed;

  private:
    void Video(const std::string& which) {
        // With videos off the tap has no effect at all: no line, no ad, and the same buttons stay.
        // The bot has to notice that nothing came and take the free button.
        if (!videos) return;
        adOnScreen = true;
        placement = which;
        player->ObserveLine(AdLine("show", which));
    }
    // The screens follow one another as start, claim, gift box, continue. A tap on a rewarded
    // button only asks for the video and leaves the buttons as they are; the step forward then
    // happens in OnReward. The free buttons step forward at once.
    void OnTap(const std::string& name) {
        if (name == "startButton") {
            Show({"startButton"}, false);
            Show({"claimRewardedButton", "claimButton"}, true);
        } else if (name == "claimRewardedButton") {
            Video("EndCoins");
        } else if (name == "claimButton") {
            Show({"claimRewardedButton", "claimButton"}, false);
            Show({"requestBoxGiftButton", "loseItButton"}, true);
        } else if (name == "requestBoxGiftButton") {
            Video("GiftBox");
        } else if (name == "loseItButton" || name == "equipButton") {
            Show({"requestBoxGiftButton", "loseItButton", "equipButton"}, false);
            Show({"continueButton"}, true);
        } else if (name == "continueButton") {
            Show({"continueButton"}, false);
            level = 1;  // the customer is done
        }
    }
    // The end coins lead to the gift box, just as the free claim does. The gift box reward leads
    // to the equip button, which the free choice skips.
    void OnReward() {
        if (placement == "EndCoins") {
            Show({"claimRewardedButton", "claimButton"}, false);
            Show({"requestBoxGiftButton", "loseItButton"}, true);
        } else {
            Show({"requestBoxGiftButton", "loseItButton"}, false);
            Show({"equipButton"}, true);
        }
    }
    bool adOnScreen = false;
    std::string placement;
};

TEST(AutoPlayerTest, EndScreensWithVideosAreWatchedAndWithoutThemTheFreeChoiceIsTaken) {
    struct Case {
        bool videos;
        std::vector<std::string> taps;
    };
    // The exact order of taps. With videos the bot goes reward, watch, equip. Without them it
    // tries each rewarded button once and then falls back, so claimRewardedButton is followed by
    // claimButton and requestBoxGiftButton by loseItButton.
    const Case cases[] = {
        {true,
         {"startButton", "claimRewardedButton", "ad watch", "requestBoxGiftButton", "ad watch", "equipButton",
          "continueButton"}},
        {false,
         {"startButton", "claimRewardedButton", "claimButton", "requestBoxGiftButton", "loseItButton",
          "continueButton"}},
    };
    for (const Case& c : cases) {
        EndScreen screen(c.videos);
        // The start button is the single thing on screen at first; each later button appears
        // through a tap or a reward.
        screen.Show({"startButton"}, true);
        AutoPlayOptions options;
        options.levels = 1;
        options.levelFrameBudget = 2000;
        AutoPlayer player(screen, options);
        screen.player = &player;
        ASSERT_EQ(player.Play(), 0) << (screen.printed.empty() ? "" : screen.printed.back());
        EXPECT_EQ(screen.taps, c.taps) << "videos " << c.videos;
        // One progress line for the level and one summary, so the fallback without videos must not
        // print an error or a warning of its own.
        ASSERT_EQ(screen.printed.size(), 2u);
        EXPECT_EQ(json::parse(screen.printed[0])["autoplay"]["kind"], "normal");
        EXPECT_TRUE(json::parse(screen.printed[1])["autoplay"].contains("summary"));
    }
}

class AutoPlayerRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = temp.path();
        // An empty root would turn the path of the preference file into one at the top of the file
        // system, so the test stops here instead.
        ASSERT_FALSE(root.empty());
    }
    knit_test::TempDir temp{"knit_bot"};
    std::string root;
};

TEST_F(AutoPlayerRunTest, OneLevelPrintsItsLineAndTheSummaryAndSavesAsQuitDoes) {
    SimOptions options;
    options.dataDir = root;
    options.autoplayLevels = 1;
    // There are no commands to read: the bot alone drives the run, and the end of the input must
    // not cut it short.
    std::istringstream in("");
    std::ostringstream out, err;
    ASSERT_EQ(RunSim(options, in, out, err), kSimOk) << err.str();

    std::vector<json> progress;
    json summary;
    std::istringstream lines(out.str());
    std::string line;
    while (std::getline(lines, line)) {
        // Parsing does not throw. Text that is no JSON gives a discarded value, which fails the
        // check for an object, so each line of the output has to be a JSON object of its own.
        json parsed = json::parse(line, nullptr, false);
        ASSERT_TRUE(parsed.is_object()) << line;
        // Other lines, such as game output, are mixed in with the bot's and are passed over.
        if (!parsed.contains("autoplay")) continue;
        if (parsed["autoplay"].contains("summary"))
            summary = parsed["autoplay"]["summary"];
        else
            progress.push_back(parsed);
    }
    ASSERT_EQ(progress.size(), 1u) << out.str();
    const json& level = progress[0]["autoplay"];
    EXPECT_GT(progress[0]["frame"].get<int>(), 0);
    EXPECT_EQ(level["level"], 0);
    EXPECT_EQ(level["kind"], "normal");
    EXPECT_EQ(level["items"], 3);
    // Exact play gives a full score. No chance of mistakes was set in the options, so anything
    // below 1.0 means the bot knitted a wrong stitch.
    EXPECT_DOUBLE_EQ(level["average"].get<double>(), 1.0);
    EXPECT_EQ(summary["levels"], 1);
    EXPECT_EQ(summary["items"], 3);
    // The summary is printed after the level's line, so its frame count cannot be smaller.
    EXPECT_GE(summary["frames"].get<int>(), progress[0]["frame"].get<int>());
    // At least the claim of the customer.
    EXPECT_GE(summary["coins"].get<int>(), 200);

    std::ifstream file(root + "/prefs.json");
    json prefs = json::parse(file, nullptr, false);
    ASSERT_TRUE(prefs.is_object());
    // Level 0 was finished, so the saved number points to the next one.
    EXPECT_EQ(prefs["CurrentLevel"], 1);
    // The coins on disk have to equal those reported, which fails if the run ends without saving
    // the last ones credited.
    EXPECT_EQ(prefs["Coins"], summary["coins"]);
}

// The dump's sections of a scene, as the runner answers a program on the pipe.
class DumpOfScene : public SimDriver {
  public:
    // Answers from the live scene in JSON and takes no part in the run: commands have no effect
    // and the frame count stays 0. It serves as the reference for the direct reads.
    explicit DumpOfScene(Scene& scene) : scene(scene) {}
    bool Command(const SimCommand&) override { return true; }
    json Dump(unsigned sections) override {
        json dump = json::object();
        if (sections & kGame) dump["game"] = SimDump::Game(scene, sections & kFewGameFields);
        // The flag is negative: the grids are included unless kNoGrids is set. The game section
        // works the other way round, where kFewGameFields asks for the short form.
        if (sections & kBoard) dump["board"] = SimDump::Board(scene, !(sections & kNoGrids));
        return dump;
    }
    // A name without an object in the scene gets no entry, so the reader of this JSON has to treat
    // a missing key as a hidden button.
    json DumpUi(const std::vector<std::string>& names) override {
        json ui = json::object();
        for (const std::string& name : names)
            if (const SceneObject* object = SimDump::FindNamed(scene, name))
                ui[name] = SimDump::DescribeUiObject(*object);
        return ui;
    }
    void Print(const std::string&) override {}
    int64_t FrameCount() const override { return 0; }
    Scene& scene;
};

// What the bot reads straight from the scene is what it would read from the dump's JSON, on every
// kind of screen two levels go through (menu, knitting, end screens, gift box, bonus level).
TEST_F(AutoPlayerRunTest, TheBotsGlanceReadsWhatTheDumpSays) {
    // Buttons from all the screens of a run, together with scene objects such as the money bag and
    // the first ball. The last name matches nothing and checks that both ways of reading agree on
    // a missing object too.
    const std::vector<std::string> names = {"newPanelCloseButton",
                                            "challengeCloseButton",
                                            "equipButton",
                                            "requestBoxGiftButton",
                                            "loseItButton",
                                            "claimRewardedButton",
                                            "claimButton",
                                            "bonusContinueButton",
                                            "continueButton",
                                            "restartForceButton",
                                            "moneyBag",
                                            "startButton",
                                            "Ball0",
                                            "undoButton",
                                            "no such name"};
    int frames = 0, compared = 0, knitting = 0, tappable = 0, balls = 0;
    SimOptions options;
    options.dataDir = root;
    options.autoplayLevels = 3;
    options.afterFrame = [&](Scene& scene) {
        // Compares every fifth frame, which keeps the cost of building the JSON down and still
        // meets each kind of screen.
        if (++frames % 5 != 0) return;
        ++compared;
        DumpOfScene fromJson(scene);
        SimDriver::Glance want, got;
        // The qualified call runs the base class version, which works from the JSON of Dump, while
        // the next call reads the scene directly. Both see the same frame, so any difference lies
        // in the reading.
        fromJson.SimDriver::Look(want);
        SimDump::Glance(scene, got);
        const std::string at = "frame " + std::to_string(frames);
        EXPECT_EQ(got.game, want.game) << at;
        EXPECT_EQ(got.isPlaying, want.isPlaying) << at;
        EXPECT_EQ(got.isPaused, want.isPaused) << at;
        EXPECT_EQ(got.isBonusLevel, want.isBonusLevel) << at;
        EXPECT_EQ(got.isAutoLevel, want.isAutoLevel) << at;
        EXPECT_EQ(got.currentLevel, want.currentLevel) << at;
        EXPECT_EQ(got.currentBonusLevel, want.currentBonusLevel) << at;
        EXPECT_EQ(got.currentLevelResult, want.currentLevelResult) << at;
        EXPECT_EQ(got.currentNode, want.currentNode) << at;
        EXPECT_EQ(got.totalNodes, want.totalNodes) << at;
        EXPECT_EQ(got.cursorRow, want.cursorRow) << at;
        // The sizes have to agree before the loop indexes both lists. A failed ASSERT leaves this
        // callback only, so the run itself goes on.
        ASSERT_EQ(got.balls.size(), want.balls.size()) << at;
        for (size_t i = 0; i < got.balls.size(); ++i) {
            EXPECT_EQ(got.balls[i].active, want.balls[i].active) << at << ", ball " << i;
            EXPECT_EQ(got.balls[i].colorNumber, want.balls[i].colorNumber) << at << ", ball " << i;
        }
        std::vector<SimDriver::ButtonState> wantButtons, gotButtons;
        fromJson.SimDriver::Buttons(names, wantButtons);
        SimDump::Buttons(scene, names, gotButtons);
        ASSERT_EQ(gotButtons.size(), names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(gotButtons[i].shown, wantButtons[i].shown) << at << ", " << names[i];
            EXPECT_EQ(gotButtons[i].tappable, wantButtons[i].tappable) << at << ", " << names[i];
            tappable += gotButtons[i].tappable;
        }
        // These counters record how often an interesting state was met. They do not compare
        // anything themselves.
        knitting += got.isPlaying && got.currentNode > 0;
        balls += !got.balls.empty() && got.balls[0].active;
    };
    std::istringstream in("");
    std::ostringstream out, err;
    ASSERT_EQ(RunSim(options, in, out, err), kSimOk) << err.str();
    // Without these minimums the test could pass on a run that stayed in the menu, where both
    // readings agree because there is nothing to read.
    EXPECT_GT(compared, 100);
    EXPECT_GT(knitting, 10);
    EXPECT_GT(tappable, 10);
    EXPECT_GT(balls, 10);
}

TEST_F(AutoPlayerRunTest, BadLevelCountOrChanceIsBadInput) {
    // One value is out of range in each case: no levels, a chance below 0, and a chance above 1.
    // The other value is acceptable except in the first case's level count, so each limit is
    // tested separately.
    for (auto [levels, mistakes] : {std::pair{0, 0.0}, std::pair{2, -0.1}, std::pair{2, 1.5}}) {
        SimOptions options;
        options.dataDir = root;
        options.autoplayLevels = levels;
        options.mistakes = mistakes;
        std::istringstream in("");
        std::ostringstream out, err;
        EXPECT_EQ(RunSim(options, in, out, err), kSimBadInput) << levels << " " << mistakes;
        EXPECT_NE(err.str().find("--autoplay"), std::string::npos) << err.str();
        // The options have to be refused before anything is saved. All three cases share one
        // directory, so a file written by an earlier case would be noticed as well.
        EXPECT_FALSE(fs::exists(root + "/prefs.json"));
    }
}

}  // namespace
