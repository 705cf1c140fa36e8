#include "app/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "app/SimCommand.h"

namespace {

using Json = nlohmann::ordered_json;

// A finished item below this match is knitted again (the game asks for a restart).
constexpr double kPassMark = 0.6;
// How often the bot looks at the interface while nothing needs a quick hand: every few frames, as
// a player glancing at the screen; while knitting it watches the needles every frame.
constexpr int kGlanceFrames = 8;
// While a ball is held only the money bag may call for a tap: the bot glances up less often.
constexpr int kKnittingGlanceFrames = 20;
// After a tap on an interface button, the bot waits this long before tapping again.
constexpr int kTapPauseFrames = 6;
// A rewarded request whose video did not show within this many frames was not served.
constexpr int kNoAdFrames = 10;
// A held ball whose needles placed nothing for this long is pressed again.
constexpr int kStallFrames = 45;
// Frames run after the last level before quitting, so that coins still in the air land.
constexpr int kSettleFrames = 180;
// Stitches never follow each other closer than this (the fastest step, 0.06 s, is 4 frames): while
// a run of one colour lasts, the bot can look away for this many frames per stitch left in it.
constexpr int kFramesPerStitchAtLeast = 3;
// What the bot takes part in during the automatic knitting: nothing; it looks every few frames.
constexpr int kAutoKnitFrames = 10;

// The buttons the bot watches (their entries of the dump's interface section).
const std::vector<std::string>& WatchedButtons() {
    static const std::vector<std::string> names = {
        "newPanelCloseButton", "challengeCloseButton", "equipButton", "requestBoxGiftButton",
        "loseItButton",        "claimRewardedButton",  "claimButton", "bonusContinueButton",
        "continueButton",      "restartForceButton",   "moneyBag",    "startButton"};
    return names;
}

const Json& Member(const Json& object, const char* key) {
    static const Json none;
    if (!object.is_object()) return none;
    auto it = object.find(key);
    return it == object.end() ? none : *it;
}

bool Bool(const Json& object, const char* key) {
    const Json& value = Member(object, key);
    return value.is_boolean() && value.get<bool>();
}

int Int(const Json& object, const char* key, int fallback = 0) {
    const Json& value = Member(object, key);
    return value.is_number() ? value.get<int>() : fallback;
}

double Number(const Json& object, const char* key) {
    const Json& value = Member(object, key);
    return value.is_number() ? value.get<double>() : 0.0;
}

using Grid = SimDriver::Grid;

int Cell(const Grid& grid, int x, int y) {
    if (x < 0 || x >= static_cast<int>(grid.size())) return 0;
    const std::vector<int>& row = grid[static_cast<size_t>(x)];
    if (y < 0 || y >= static_cast<int>(row.size())) return 0;
    return row[static_cast<size_t>(y)];
}

// A grid of the dump as the bot reads it: a row that is no array has no cells, a cell that is no
// number is 0.
void ReadGrid(const Json& grid, Grid& out) {
    out.clear();
    if (!grid.is_array()) return;
    for (const Json& row : grid) {
        std::vector<int>& cells = out.emplace_back();
        if (!row.is_array()) continue;
        for (const Json& cell : row) cells.push_back(cell.is_number() ? cell.get<int>() : 0);
    }
}

SimCommand MakeCommand(SimCommand::Kind kind, std::string name = {}) {
    SimCommand command;
    command.kind = kind;
    command.name = std::move(name);
    return command;
}

std::string BallName(int ball) {
    return "Ball" + std::to_string(ball);
}

std::string FormatAverage(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

}  // namespace

// What the bot sees on one look: the dump's sections, read with safe defaults.
struct AutoPlayer::Look {
    const SimDriver::Glance* glance = nullptr;
    /// The dump's game, board and interface sections, asked for only to say where the bot got stuck.
    Json dump;
    bool withUi = false;
    const Grid* targetGrid = nullptr;
    const Grid* placedGrid = nullptr;

    const SimDriver::Glance& game() const { return *glance; }
    const SimDriver::Glance& board() const { return *glance; }
    /// The whole interface section, asked for only to say where the bot got stuck.
    const Json& ui() const { return Member(dump, "ui"); }
    /// The watched buttons (WatchedButtons' order) when withUi.
    const std::vector<SimDriver::ButtonState>* buttons = nullptr;

    bool Active(const char* name) const { return Button(name).shown; }
    /// Shown and taking taps.
    bool Tappable(const char* name) const { return Button(name).tappable; }

    SimDriver::ButtonState Button(const char* name) const {
        const std::vector<std::string>& names = WatchedButtons();
        if (buttons)
            for (size_t i = 0; i < names.size() && i < buttons->size(); ++i)
                if (names[i] == name) return (*buttons)[i];
        return {};
    }

    /// The next stitch the needles will knit: the serpentine walk from the start of the cursor's
    /// row, as the needles search it.
    std::optional<std::pair<int, int>> NextStitch() const {
        const Grid& target = *targetGrid;
        const Grid& placed = *placedGrid;
        const int fromRow = std::max(0, board().cursorRow);
        const int rows = static_cast<int>(target.size());
        for (int x = fromRow; x < rows; ++x) {
            const int columns = static_cast<int>(target[static_cast<size_t>(x)].size());
            for (int i = 0; i < columns; ++i) {
                const int y = x % 2 == 0 ? i : columns - 1 - i;
                if (Cell(target, x, y) != 0 && Cell(placed, x, y) == 0) return std::make_pair(x, y);
            }
        }
        return std::nullopt;
    }

    /// Stitches of one colour in a row from `from` on, in the needles' order (the first included).
    int RunLength(std::pair<int, int> from, int color) const {
        const Grid& target = *targetGrid;
        const Grid& placed = *placedGrid;
        int length = 0;
        bool started = false;
        for (int x = from.first; x < static_cast<int>(target.size()); ++x) {
            const int columns = static_cast<int>(target[static_cast<size_t>(x)].size());
            for (int i = 0; i < columns; ++i) {
                const int y = x % 2 == 0 ? i : columns - 1 - i;
                if (!started) {
                    if (x != from.first || y != from.second) continue;
                    started = true;
                }
                const int want = Cell(target, x, y);
                if (want == 0 || Cell(placed, x, y) != 0) continue;
                if (want != color) return length;
                ++length;
            }
        }
        return length;
    }

    /// The ball carrying a colour number, -1 when no shown ball does.
    int BallOf(int colorNumber) const {
        const auto& balls = board().balls;
        for (size_t i = 0; i < balls.size(); ++i)
            if (balls[i].active && balls[i].colorNumber == colorNumber) return static_cast<int>(i);
        return -1;
    }

    std::vector<int> ShownBalls() const {
        std::vector<int> shown;
        const auto& balls = board().balls;
        for (size_t i = 0; i < balls.size(); ++i)
            if (balls[i].active) shown.push_back(static_cast<int>(i));
        return shown;
    }
};

void SimDriver::Grids(Grid& target, Grid& placed) {
    const Json dump = Dump(kBoard);
    const Json& board = Member(dump, "board");
    ReadGrid(Member(board, "target"), target);
    ReadGrid(Member(board, "placed"), placed);
}

void SimDriver::Look(Glance& glance) {
    const Json dump = Dump(kGame | kFewGameFields | kBoard | kNoGrids);
    const Json& game = Member(dump, "game");
    const Json& board = Member(dump, "board");
    glance.game = game.is_object() && !game.empty();
    glance.isPlaying = Bool(game, "isPlaying");
    glance.isPaused = Bool(game, "isPaused");
    glance.isBonusLevel = Bool(game, "isBonusLevel");
    glance.isAutoLevel = Bool(game, "isAutoLevel");
    glance.currentLevel = Int(game, "currentLevel");
    glance.currentBonusLevel = Int(game, "currentBonusLevel");
    glance.currentLevelResult = Number(game, "currentLevelResult");
    glance.currentNode = Int(board, "currentNode");
    glance.totalNodes = Int(board, "totalNodes");
    const Json& cursor = Member(board, "cursor");
    glance.cursorRow =
        cursor.is_array() && !cursor.empty() && cursor[0].is_number() ? cursor[0].get<int>() : 0;
    glance.balls.clear();
    const Json& balls = Member(board, "balls");
    if (balls.is_array())
        for (const Json& ball : balls)
            glance.balls.push_back({Bool(ball, "active"), Int(ball, "colorNumber")});
}

void SimDriver::Buttons(const std::vector<std::string>& names, std::vector<ButtonState>& states) {
    const Json ui = DumpUi(names);
    states.assign(names.size(), ButtonState{});
    for (size_t i = 0; i < names.size(); ++i) {
        const Json& element = Member(ui, names[i].c_str());
        states[i].shown = Bool(element, "active");
        const Json& interactable = Member(element, "interactable");
        states[i].tappable = states[i].shown && (!interactable.is_boolean() || interactable.get<bool>());
    }
}

AutoPlayer::AutoPlayer(SimDriver& driver, const AutoPlayOptions& options) : driver(driver), options(options) {
    // Derived from the run's seed, apart from the game's own random state.
    randomState = options.seed * 0x9E3779B97F4A7C15ull + 0xB0770B0770ull;
}

double AutoPlayer::NextRandom() {
    uint64_t z = (randomState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

void AutoPlayer::ObserveLine(const std::string& line) {
    // Only the ad lines matter; most lines are sounds and analytics.
    if (line.find("\"ad\":") == std::string::npos) return;
    Json parsed = Json::parse(line, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("ad")) return;
    const Json& action = Member(parsed, "action");
    if (!action.is_string()) return;
    if (action.get<std::string>() == "show") adOnScreen = true;
    if (action.get<std::string>() == "close") adOnScreen = false;
}

bool AutoPlayer::RunFrames(int count) {
    if (count <= 0) return true;
    SimCommand command = MakeCommand(SimCommand::Kind::Frames);
    command.frames = count;
    return driver.Command(command);
}

bool AutoPlayer::Tap(const std::string& name) {
    tapped = true;
    nextTapFrame = driver.FrameCount() + kTapPauseFrames;
    return driver.Command(MakeCommand(SimCommand::Kind::Click, name));
}

bool AutoPlayer::PressBall(int ball) {
    if (heldBall == ball) return true;
    if (!ReleaseBall()) return false;
    heldBall = ball;
    lastNodeFrame = driver.FrameCount();
    return driver.Command(MakeCommand(SimCommand::Kind::Press, BallName(ball)));
}

bool AutoPlayer::ReleaseBall() {
    if (heldBall < 0) return true;
    const int ball = heldBall;
    heldBall = -1;
    return driver.Command(MakeCommand(SimCommand::Kind::Release, BallName(ball)));
}

bool AutoPlayer::WatchAd() {
    SimCommand command = MakeCommand(SimCommand::Kind::Ad);
    command.adAction = SimCommand::AdAction::Watch;
    const bool ok = driver.Command(command);
    // The network's close line has cleared the flag; never ask twice for the same screen.
    adOnScreen = false;
    return ok;
}

void AutoPlayer::PrintError(const std::string& message) {
    Json line;
    line["frame"] = driver.FrameCount();
    line["autoplay"] = {{"error", message}};
    driver.Print(line.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::string AutoPlayer::StuckReport(const Look& look) const {
    std::string shown;
    const Json& ui = look.ui();
    if (ui.is_object()) {
        for (auto it = ui.begin(); it != ui.end(); ++it) {
            if (!it.value().is_object() || !Bool(it.value(), "active")) continue;
            if (!Member(it.value(), "interactable").is_boolean()) continue;  // buttons only
            if (!shown.empty()) shown += ", ";
            shown += it.key();
        }
    }
    const Json& game = Member(look.dump, "game");
    const Json& board = Member(look.dump, "board");
    std::string report = std::string(levelIsBonus ? "bonus" : "normal") + " level " +
                         std::to_string(inLevel ? levelIndex : Int(game, "currentLevel")) +
                         " not finished within " + std::to_string(options.levelFrameBudget) +
                         " frames; isPlaying " + (Bool(game, "isPlaying") ? "true" : "false") +
                         ", stitches " + std::to_string(Int(board, "currentNode")) + " of " +
                         std::to_string(Int(board, "totalNodes")) +
                         ", buttons shown: " + (shown.empty() ? "none" : shown);
    if (adOnScreen) report += ", an ad on screen";
    return report;
}

void AutoPlayer::TrackItem(const Look& look) {
    const int total = look.board().totalNodes;
    const int placed = look.board().currentNode;
    if (total <= 0 || placed < total) {
        itemResultTaken = false;
        return;
    }
    if (itemResultTaken || look.game().isPlaying || !inLevel) return;
    // Every stitch is on and the needles stopped: the game has scored the item.
    itemResultTaken = true;
    const double result = look.game().currentLevelResult;
    if (result >= kPassMark) {
        ++levelItems;
        levelResultSum += result;
    }
}

void AutoPlayer::TrackProgress(const Look& look) {
    const SimDriver::Glance& game = look.game();
    if (!game.game) return;
    const int level = game.currentLevel;
    const bool bonusPending = game.isBonusLevel;
    const int bonusLevel = game.currentBonusLevel;
    const bool changed = !progressSeen || level != seenLevel || bonusPending != seenBonusPending ||
                         bonusLevel != seenBonusLevel;
    const bool wasSeen = progressSeen;
    progressSeen = true;
    seenLevel = level;
    seenBonusPending = bonusPending;
    seenBonusLevel = bonusLevel;
    if (!changed || !wasSeen || !inLevel) return;

    // The game moved on: the level we started is finished.
    inLevel = false;
    ++levelsPlayed;
    itemsPlayed += levelItems;
    coins = Int(driver.Dump(SimDriver::kCoins), "coins");
    Json line;
    line["frame"] = driver.FrameCount();
    Json progress;
    progress["level"] = levelIndex;
    progress["kind"] = levelIsBonus ? "bonus" : "normal";
    progress["items"] = levelItems;
    const double average = levelItems > 0 ? levelResultSum / levelItems : 0.0;
    progress["average"] = Json::parse(FormatAverage(average));
    progress["coins"] = coins;
    line["autoplay"] = std::move(progress);
    driver.Print(line.dump());
    levelBudgetStart = driver.FrameCount();
}

bool AutoPlayer::Knit(const Look& look, int* framesToRun) {
    const SimDriver::Glance& game = look.game();
    const bool canKnit = game.isPlaying && !game.isPaused;
    std::optional<std::pair<int, int>> next = canKnit ? look.NextStitch() : std::nullopt;
    // The automatic knitting needs no finger; the hold it ended is taken up again afterwards.
    if (!next || game.isAutoLevel) {
        if (!ReleaseBall()) return false;
        if (game.isAutoLevel) *framesToRun = kAutoKnitFrames;
        return true;
    }

    const int node = look.board().currentNode;
    if (node != lastNode) {
        lastNode = node;
        lastNodeFrame = driver.FrameCount();
    }
    // A new attempt at an item draws its runs afresh.
    if (node == 0 && heldBall < 0) runColor = 0;

    const int color = Cell(*look.targetGrid, next->first, next->second);
    if (color != runColor || runBall < 0) {
        runColor = color;
        runBall = look.BallOf(color);
        if (options.mistakes > 0.0) {
            std::vector<int> others;
            for (int ball : look.ShownBalls())
                if (ball != runBall) others.push_back(ball);
            // One draw per run; with a single shown ball there is nothing else to take.
            const double draw = NextRandom();
            if (!others.empty() && draw < options.mistakes) {
                const double pick = NextRandom();
                runBall = others[std::min(others.size() - 1, static_cast<size_t>(pick * others.size()))];
            }
        }
    }
    if (runBall < 0) return true;  // no ball of that colour is shown (yet)
    // Needles that stopped under a held finger (the hold ended while the finger stayed) get a new press.
    if (heldBall == runBall && driver.FrameCount() - lastNodeFrame > kStallFrames) {
        if (!ReleaseBall()) return false;
    }
    // The next look comes before the first stitch of the next run can be placed (a press places
    // one at once, hence one frame less).
    const int left = look.RunLength(*next, color);
    *framesToRun = std::clamp(kFramesPerStitchAtLeast * left - 1, 1, kKnittingGlanceFrames);
    return PressBall(runBall);
}

bool AutoPlayer::Act(const Look& look, int* framesToRun) {
    // The hand on the balls first: a change of colour cannot wait for a tap elsewhere.
    *framesToRun = kGlanceFrames;
    if (!Knit(look, framesToRun)) return false;
    if (look.withUi && driver.FrameCount() >= nextTapFrame) {
        // Panels over the game, in the order a player meets them.
        if (look.Tappable("newPanelCloseButton")) return Tap("newPanelCloseButton");
        if (look.Tappable("challengeCloseButton")) return Tap("challengeCloseButton");

        // The gift box: its buttons show only while its panel is open.
        if (look.Tappable("equipButton")) return Tap("equipButton");
        if (look.Tappable("requestBoxGiftButton")) {
            if (!boxRequestTried) {
                boxRequestTried = true;
                boxRequestFrame = driver.FrameCount();
                return Tap("requestBoxGiftButton");
            }
            // No video came: the box is lost.
            if (driver.FrameCount() - boxRequestFrame > kNoAdFrames && look.Tappable("loseItButton"))
                return Tap("loseItButton");
            return true;
        }
        boxRequestTried = false;
        if (look.Tappable("loseItButton")) return Tap("loseItButton");

        if (look.Tappable("claimRewardedButton") || look.Tappable("claimButton")) {
            if (look.Tappable("claimRewardedButton") && !rewardedClaimTried) {
                rewardedClaimTried = true;
                rewardedClaimFrame = driver.FrameCount();
                return Tap("claimRewardedButton");
            }
            if (driver.FrameCount() - rewardedClaimFrame > kNoAdFrames && look.Tappable("claimButton"))
                return Tap("claimButton");
            return true;
        }
        rewardedClaimTried = false;

        if (look.Tappable("bonusContinueButton")) return Tap("bonusContinueButton");
        if (look.Tappable("continueButton")) return Tap("continueButton");
        if (look.Tappable("restartForceButton")) {
            if (!ReleaseBall()) return false;
            return Tap("restartForceButton");
        }
        if (look.Active("moneyBag")) return Tap("moneyBag");
        if (look.Tappable("startButton")) {
            const SimDriver::Glance& game = look.game();
            inLevel = true;
            levelIsBonus = game.isBonusLevel;
            levelIndex = levelIsBonus ? game.currentBonusLevel : game.currentLevel;
            levelItems = 0;
            levelResultSum = 0.0;
            itemResultTaken = false;
            runColor = 0;
            return Tap("startButton");
        }
    }
    return true;
}

int AutoPlayer::Play() {
    levelBudgetStart = driver.FrameCount();
    int64_t lastUiFrame = -kGlanceFrames;
    const unsigned quick =
        SimDriver::kGame | SimDriver::kFewGameFields | SimDriver::kBoard | SimDriver::kNoGrids;
    while (levelsPlayed < options.levels) {
        if (adOnScreen) {
            if (!WatchAd()) return 1;
            continue;
        }
        Look look;
        const int glance = heldBall >= 0 ? kKnittingGlanceFrames : kGlanceFrames;
        look.withUi = driver.FrameCount() - lastUiFrame >= glance;
        driver.Look(seen);
        look.glance = &seen;
        driver.Grids(targetGrid, placedGrid);
        look.targetGrid = &targetGrid;
        look.placedGrid = &placedGrid;
        if (look.withUi) {
            driver.Buttons(WatchedButtons(), buttons);
            look.buttons = &buttons;
            lastUiFrame = driver.FrameCount();
        }

        TrackItem(look);
        TrackProgress(look);
        if (levelsPlayed >= options.levels) break;

        if (driver.FrameCount() - levelBudgetStart > options.levelFrameBudget) {
            look.dump = driver.Dump(quick | SimDriver::kUi);
            PrintError(StuckReport(look));
            return 1;
        }
        int frames = 1;
        tapped = false;
        if (!Act(look, &frames)) return 1;
        if (tapped) frames = 1;
        if (adOnScreen) continue;
        if (!RunFrames(frames)) return 1;
    }
    if (!ReleaseBall()) return 1;
    // Coins still flying land before the game is closed; ads shown meanwhile are watched.
    for (int i = 0; i < kSettleFrames; ++i) {
        if (adOnScreen && !WatchAd()) return 1;
        if (!RunFrames(1)) return 1;
    }
    const Json last = driver.Dump(SimDriver::kCoins);
    coins = Int(last, "coins");
    Json summary;
    summary["levels"] = levelsPlayed;
    summary["items"] = itemsPlayed;
    summary["frames"] = driver.FrameCount();
    summary["coins"] = coins;
    Json line;
    line["autoplay"] = {{"summary", std::move(summary)}};
    driver.Print(line.dump());
    return 0;
}
