#pragma once
// What a save's analytics log says about the campaign: the level funnel, how often each item fails
// and is retried, bonus and challenge levels, sessions, design events, and the coins that the
// game's rules tie to the logged events. It reads analytics.jsonl and the previous file that the log
// rotates into (analytics.jsonl.1, read first: it holds the older lines).
//
// The log is outside input: a line that is torn, not JSON, or not an event the game writes (an
// unknown kind, status or name, a number outside the content) is counted and skipped, never fatal.
#include <array>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

/// A level of the campaign (the number of "Level_n", counted from 0).
struct LevelTally {
    int starts = 0;
    int completes = 0;
    int itemPasses = 0;  ///< Complete of items of this level's wish list
    int itemFails = 0;
    int retries = 0;         ///< an item started again before it was passed, in the same session
    int timedCompletes = 0;  ///< completes whose start is in the same session, both with a time
    long long seconds = 0;   ///< from start to complete, summed over the timed completes

    LevelTally& operator+=(const LevelTally& other) {
        starts += other.starts;
        completes += other.completes;
        itemPasses += other.itemPasses;
        itemFails += other.itemFails;
        retries += other.retries;
        timedCompletes += other.timedCompletes;
        seconds += other.seconds;
        return *this;
    }
};

/// An item of a normal level ("Item_n", n the item index).
struct ItemTally {
    int starts = 0;
    int completes = 0;
    int fails = 0;
    int retries = 0;

    ItemTally& operator+=(const ItemTally& other) {
        starts += other.starts;
        completes += other.completes;
        fails += other.fails;
        retries += other.retries;
        return *this;
    }
};

/// A bonus ("Bonus_n") or challenge ("Challenge_n") level.
struct SpecialTally {
    int starts = 0;
    int completes = 0;
    int fails = 0;

    SpecialTally& operator+=(const SpecialTally& other) {
        starts += other.starts;
        completes += other.completes;
        fails += other.fails;
        return *this;
    }
};

/// What the game's own ledger (ledger.jsonl) adds: coins by source, the shop, ads, matches.
struct LedgerTally {
    /// Coin sources, in the order the page shows them.
    enum Source { Claim, RewardedClaim, MoneyBag, GoldRush, BonusStitches, Challenge, kSources };
    /// The ledger's name of each source ("claim", "rewardedClaim", ...).
    static const char* const kSourceNames[kSources];
    /// The rewarded placements, by their names "Shop", "EndCoins", "GameCoinFly", "Challenge", "GiftBox".
    static constexpr int kPlacements = 5;
    static const char* const kPlacementNames[kPlacements];

    int lines = 0;
    std::array<long long, kSources> earned{};
    long long spent = 0;
    int purchases = 0;
    std::array<int, kPlacements> rewardedShown{};
    std::array<int, kPlacements> rewardedPaid{};
    /// Interstitials shown per level (the level last started), and in bonus and challenge levels.
    std::map<int, int> interstitials;
    int bonusInterstitials = 0, challengeInterstitials = 0;
    /// Per level: the matches of every finished attempt at its items (failed ones included).
    struct Matches {
        int count = 0;
        double sum = 0;
        Matches& operator+=(const Matches& other) {
            count += other.count;
            sum += other.sum;
            return *this;
        }
    };
    std::map<int, Matches> matches;
    Matches bonusMatches, challengeMatches;

    long long Earned() const {
        long long total = 0;
        for (long long coins : earned) total += coins;
        return total;
    }
    LedgerTally& operator+=(const LedgerTally& other) {
        lines += other.lines;
        for (int i = 0; i < kSources; ++i) earned[i] += other.earned[i];
        spent += other.spent;
        purchases += other.purchases;
        for (int i = 0; i < kPlacements; ++i) {
            rewardedShown[i] += other.rewardedShown[i];
            rewardedPaid[i] += other.rewardedPaid[i];
        }
        for (const auto& [level, count] : other.interstitials) interstitials[level] += count;
        bonusInterstitials += other.bonusInterstitials;
        challengeInterstitials += other.challengeInterstitials;
        for (const auto& [level, m] : other.matches) matches[level] += m;
        bonusMatches += other.bonusMatches;
        challengeMatches += other.challengeMatches;
        return *this;
    }
    int Interstitials() const {
        int total = bonusInterstitials + challengeInterstitials;
        for (const auto& [level, count] : interstitials) total += count;
        return total;
    }
};

/// The lines of one file that were skipped.
struct SkippedLines {
    std::string file;
    /// What the lines are not: "an analytics event", "a ledger line".
    const char* notA = "an analytics event";
    int count = 0;
    std::vector<int> lines;  ///< the first few line numbers (from 1)
    static constexpr size_t kLinesKept = 5;
};

/// Coins the log accounts for by the game's fixed rewards. Tripled claims, the money bag, gold-rush
/// stitches and the shop leave no analytics event, so they are not in here.
struct LogCoins {
    long long claims = 0;         ///< 200 per finished customer (the claim the screen offers)
    long long bonusStitches = 0;  ///< one per stitch of every finished bonus item
    long long challenges = 0;     ///< 200 per passed challenge level
    long long Total() const { return claims + bonusStitches + challenges; }

    LogCoins& operator+=(const LogCoins& other) {
        claims += other.claims;
        bonusStitches += other.bonusStitches;
        challenges += other.challenges;
        return *this;
    }
};

constexpr int kClaimCoins = 200;
constexpr int kChallengeCoins = 200;

class AnalyticsLog {
  public:
    AnalyticsLog() = default;
    /// source names the log in the report (its data directory).
    explicit AnalyticsLog(std::string source) : sourceName(std::move(source)) {}

    /// Reads a data directory: analytics.jsonl.1, then analytics.jsonl, and the ledger beside it
    /// (ledger.jsonl.1, then ledger.jsonl). A file that is absent is no problem; one that cannot be
    /// read (not a regular file, unreadable) is noted in problems().
    static AnalyticsLog ReadDataDir(const std::string& dataDir);

    /// Counts the lines of one file, in order; fileName names it in the skipped-line notes. Calls for
    /// consecutive files continue the same sessions.
    void Read(std::istream& in, const std::string& fileName);
    /// The same for a whole file held in memory.
    void ReadText(const std::string& text, const std::string& fileName);
    /// Counts the lines of one ledger file, in order.
    void ReadLedgerText(const std::string& text, const std::string& fileName);

    const std::string& source() const { return sourceName; }
    /// Some log file was found (it may have been empty).
    bool found() const { return filesRead > 0; }
    int events() const { return eventCount; }
    int sessions() const { return sessionCount; }
    const std::map<int, LevelTally>& levels() const { return levelTallies; }
    const std::map<int, ItemTally>& items() const { return itemTallies; }
    const std::map<int, SpecialTally>& bonusLevels() const { return bonusTallies; }
    const std::map<int, SpecialTally>& challenges() const { return challengeTallies; }
    /// Design events by name ("KnitToolUsed": the unpick tool).
    const std::map<std::string, int>& designEvents() const { return designCounts; }
    const std::vector<SkippedLines>& skipped() const { return skippedLines; }
    int SkippedCount() const;
    /// Files that were there but could not be read, with the reason.
    const std::vector<std::string>& problems() const { return fileProblems; }
    LogCoins Coins() const;
    /// Some ledger file was found (older saves have none).
    bool ledgerFound() const { return ledgerFilesRead > 0; }
    const LedgerTally& ledger() const { return ledgerTally; }

    /// From the save next to the log (prefs.json), when ReadDataDir found them: the wallet now and
    /// the rewarded videos paid out so far ("Coins", "AdsViewed"); -1 when not known.
    long long walletCoins = -1;
    long long adsViewed = -1;

    /// One warning per file with skipped lines, naming the file, the first lines and the count.
    std::vector<std::string> Warnings() const;

  private:
    void ReadLines(const std::string& text, const std::string& fileName, const char* notA,
                   bool (AnalyticsLog::*count)(const std::string& line));
    bool CountEvent(const std::string& line);
    bool CountLedgerLine(const std::string& line);
    bool Count(const std::string& kind, const std::string& status, const std::string& name, long long time);
    void StartSession();

    std::string sourceName;
    int filesRead = 0;
    int ledgerFilesRead = 0;
    LedgerTally ledgerTally;
    int eventCount = 0;
    int sessionCount = 0;
    std::map<int, LevelTally> levelTallies;
    std::map<int, ItemTally> itemTallies;
    std::map<int, SpecialTally> bonusTallies;
    std::map<int, SpecialTally> challengeTallies;
    std::map<std::string, int> designCounts;
    std::vector<SkippedLines> skippedLines;
    std::vector<std::string> fileProblems;

    // Within the current session: the level started and when, the item started and not yet passed.
    int openLevel = -1;
    long long openLevelTime = -1;
    int openItem = -1;
};

/// Lowest, median and highest of some values (one per log), for a band across logs.
struct Band {
    int count = 0;
    double low = 0, mid = 0, high = 0;
};
Band BandOf(std::vector<double> values);

/// "2026-12-22T10:00:02Z" as seconds since 1970, or -1 when it is not such a UTC time.
long long ParseUtcSeconds(const std::string& text);
