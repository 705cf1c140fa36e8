#pragma once
// The play bot of `knitshop sim --autoplay LEVELS [--mistakes P]`. It plays as a program driving the
// runner through a pipe would: it sends the runner's own commands (press, release, click on names,
// frames, ad watch) and decides from what the runner shows it, the dump's sections and the output
// lines (an ad on screen is known from its "show" line). It never reaches into the game's
// components, so what it does could be replayed as a script.
//
// What it does, in the order it looks at the screen each time:
// - an ad on screen is watched to its end (interstitials and rewarded videos alike);
// - the news of unlocked challenge levels and an open challenge list are closed;
// - a full gift box: the rewarded opening is asked for (and its video watched), then the won skin is
//   equipped; with no video to show the box is lost;
// - the end of a customer: the rewarded (tripled) claim, or the normal claim when no video shows;
// - the end-of-item and bonus panels are continued; a failed item is restarted;
// - the money bag is tapped when it flies;
// - the start button is pressed;
// - while an item can be knitted, the ball of the colour of the next stitch is held, and changed at
//   each new run of stitches of one colour. With probability P a run is knitted with another of the
//   item's balls; the draw comes from the bot's own random source, derived from --seed, so the
//   bot takes nothing from the game's random draws.
//
// It prints one progress line per finished level (a normal or a bonus level) and a summary at the
// end. A level that is not finished within a budget of frames is an error: the bot says where it
// was stuck and the run ends with status 1, never hanging.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct SimCommand;

/// What the bot can do with a running `knitshop sim`: what a program on the other end of the pipe
/// can do.
class SimDriver {
  public:
    /// Sections of the dump the bot asks for; the answer holds the dump's keys of those sections.
    enum Section : unsigned {
        kGame = 1u << 0,
        kCoins = 1u << 1,
        kBoard = 1u << 2,
        kUi = 1u << 3,
        kPrefs = 1u << 4,
        /// With kBoard: the board without its "target" and "placed" grids, which Grids gives.
        kNoGrids = 1u << 5,
        /// With kGame: only the fields the bot reads (isPlaying, isPaused, isAutoLevel, isBonusLevel,
        /// currentLevel, currentBonusLevel, currentLevelResult); a driver may give them all.
        kFewGameFields = 1u << 6,
    };
    using Grid = std::vector<std::vector<int>>;

    virtual ~SimDriver() = default;
    /// Carries out one command as a script line; false when it failed (the runner has said why).
    virtual bool Command(const SimCommand& command) = 0;
    /// The dump's answer, limited to the given sections (a subset of what `dump` prints).
    virtual nlohmann::ordered_json Dump(unsigned sections) = 0;
    /// The entries of the dump's "ui" section for these touchable names (those that exist).
    virtual nlohmann::ordered_json DumpUi(const std::vector<std::string>& names) = 0;
    /// What the bot reads of the game and the board on every look: the game fields kFewGameFields
    /// names and the board section without its grids, as plain values. A section or field that is
    /// not there reads as false or 0, as the bot reads the dump.
    struct Glance {
        bool game = false;  // the game section holds fields
        bool isPlaying = false;
        bool isPaused = false;
        bool isBonusLevel = false;
        bool isAutoLevel = false;
        int currentLevel = 0;
        int currentBonusLevel = 0;
        double currentLevelResult = 0.0;
        int currentNode = 0;
        int totalNodes = 0;
        int cursorRow = 0;  // the first number of the board's cursor
        struct Ball {
            bool active = false;
            int colorNumber = 0;
        };
        std::vector<Ball> balls;  // the board section's balls, in its order
    };
    /// The glance, written into the caller's buffer so that a look need not build the dump's JSON.
    virtual void Look(Glance& glance);
    /// A touchable name as a finger finds it: shown (its entry's "active") and tappable (shown, and
    /// its "interactable" not false). A name that does not exist is neither.
    struct ButtonState {
        bool shown = false;
        bool tappable = false;
    };
    /// The states of these names in their order, as DumpUi's entries give them, written into the
    /// caller's buffer so that a look need not build the entries as JSON.
    virtual void Buttons(const std::vector<std::string>& names, std::vector<ButtonState>& states);
    /// The board section's "target" and "placed" grids (empty when there is no board), written
    /// into the caller's buffers so that a look need not build them as JSON.
    virtual void Grids(Grid& target, Grid& placed);
    /// Writes one output line (flushed).
    virtual void Print(const std::string& line) = 0;
    /// The frame counter of the output lines.
    virtual int64_t FrameCount() const = 0;
};

struct AutoPlayOptions {
    /// Levels to play (normal and bonus levels alike); at least 1.
    int levels = 1;
    /// Chance of a wrong ball per stitch run, 0 to 1.
    double mistakes = 0.0;
    /// The run's --seed; the bot's own random source is derived from it.
    uint64_t seed = 1;
    /// Frames one level may take (from the end of the one before) before the bot gives up.
    int64_t levelFrameBudget = 60 * 60 * 15;
};

class AutoPlayer {
  public:
    AutoPlayer(SimDriver& driver, const AutoPlayOptions& options);

    /// Plays the levels and prints the progress and summary lines. Returns 0 when every level was
    /// played, 1 when the bot got stuck or a command failed (an error line says which).
    int Play();

    /// Every line the runner prints passes here (the bot follows ads on screen by their lines).
    void ObserveLine(const std::string& line);

    /// The bot's random draw in [0, 1) (splitmix64; the same on every standard library).
    double NextRandom();

  private:
    struct Look;

    bool Act(const Look& look, int* framesToRun);
    bool Knit(const Look& look, int* framesToRun);
    bool Tap(const std::string& name);
    bool PressBall(int ball);
    bool ReleaseBall();
    bool RunFrames(int count);
    bool WatchAd();
    void TrackProgress(const Look& look);
    void TrackItem(const Look& look);
    std::string StuckReport(const Look& look) const;
    void PrintError(const std::string& message);

    SimDriver& driver;
    AutoPlayOptions options;
    uint64_t randomState = 0;

    // What the output said about the ad screen.
    bool adOnScreen = false;

    // Progress of the game as last seen: (currentLevel, isBonusLevel, currentBonusLevel).
    bool progressSeen = false;
    int seenLevel = 0;
    bool seenBonusPending = false;
    int seenBonusLevel = 0;

    // The level being played: started by our press of the start button.
    bool inLevel = false;
    bool levelIsBonus = false;
    int levelIndex = 0;
    int levelItems = 0;
    double levelResultSum = 0.0;
    int64_t levelBudgetStart = 0;

    // The item attempt on the needles: its result was taken once it was fully knitted.
    bool itemResultTaken = false;

    // Knitting: the ball held (-1 none), the run of one target colour and the ball chosen for it.
    int heldBall = -1;
    SimDriver::Grid targetGrid, placedGrid;       // the board's grids on the latest look
    std::vector<SimDriver::ButtonState> buttons;  // the watched buttons on the latest glance
    SimDriver::Glance seen;                       // the game and the board on the latest look
    int runColor = 0;
    int runBall = -1;
    int lastNode = -1;
    int64_t lastNodeFrame = 0;

    // End-screen choices already made for the panel on screen.
    bool rewardedClaimTried = false;
    int64_t rewardedClaimFrame = 0;
    bool boxRequestTried = false;
    int64_t boxRequestFrame = 0;
    int64_t nextTapFrame = 0;
    /// A button was tapped on this look: look again after one frame.
    bool tapped = false;

    // Totals of this run.
    int levelsPlayed = 0;
    int itemsPlayed = 0;
    int64_t coins = 0;
};
