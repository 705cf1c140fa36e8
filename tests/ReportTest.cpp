// The designer's report: what a hand-written analytics log counts up to, lines that are not the
// game's, the rotated previous file, and the page's escaping and empty state.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/report/AnalyticsLog.h"
#include "app/report/ReportPage.h"

namespace {

// One analytics line as the local port writes it, seconds after 10:00:00.
std::string Line(int second, const std::string& status, const std::string& name) {
    char time[32];
    // Seconds carry into minutes, so 125 gives 10:02:05. The hour is fixed: 3600 would wrap to
    // 10:00:00 again.
    std::snprintf(time, sizeof time, "2026-12-22T10:%02d:%02dZ", second / 60 % 60, second % 60);
    // An empty status selects the init line, and the name is then ignored.
    if (status.empty()) return std::string("{\"time\":\"") + time + "\",\"analytics\":\"init\"}\n";
    return std::string("{\"time\":\"") + time + "\",\"analytics\":\"progression\",\"status\":\"" + status +
           "\",\"name\":\"" + name + "\"}\n";
}
// Each of these lines opens a session in the count.
std::string Init(int second = 0) {
    return Line(second, "", "");
}

// The file name isn't opened; it only appears in the warnings about skipped lines.
AnalyticsLog Read(const std::string& text, const std::string& file = "analytics.jsonl") {
    AnalyticsLog log("save");
    log.ReadText(text, file);
    return log;
}

// Ledger lines as the game writes them.
std::string Credit(int coins, const char* source, const char* kind = "level", int level = 0) {
    return std::string(R"({"time":"2026-12-22T10:00:00Z","ledger":"credit","coins":)") +
           std::to_string(coins) + R"(,"source":")" + source + R"(","kind":")" + kind + R"(","level":)" +
           std::to_string(level) + "}\n";
}
std::string Spend(int coins, const char* category, int item) {
    // Without a time field, which the reader accepts; a time that is there but can't be parsed
    // gets the line skipped.
    return std::string(R"({"ledger":"spend","coins":)") + std::to_string(coins) + R"(,"category":")" +
           category + R"(","item":)" + std::to_string(item) + "}\n";
}
std::string Interstitial(const char* kind, int level) {
    return std::string(R"({"ledger":"ad","format":"interstitial","kind":")") + kind + R"(","level":)" +
           std::to_string(level) + "}\n";
}
std::string Rewarded(const char* placement, bool paid, int level = 0) {
    // With paid false the line stands for a video that was shown but gave no reward.
    return std::string(R"({"ledger":"ad","format":"rewarded","placement":")") + placement +
           R"(","kind":"level","level":)" + std::to_string(level) + R"(,"paid":)" +
           (paid ? "true" : "false") + "}\n";
}
std::string ItemResult(int analyticsLevel, double match) {
    char line[128];
    // The passed flag follows from the match: 0.5 gives false, 0.6 and above true. The match is
    // written with four decimals, so values finer than that would be rounded.
    std::snprintf(line, sizeof line, R"({"ledger":"item","analyticsLevel":%d,"match":%.4f,"passed":%s})",
                  analyticsLevel, match, match < 0.6 ? "false" : "true");
    return std::string(line) + "\n";
}

AnalyticsLog ReadLedger(const std::string& text) {
    AnalyticsLog log("save");
    log.ReadLedgerText(text, "ledger.jsonl");
    return log;
}

// The cases fill this by position, so the order of the fields is the order of the numbers in each
// case's braces.
struct Expected {
    int sessions;
    // In ascending order of level, and only levels with a start or a complete of their own.
    std::vector<std::array<int, 3>> funnel;  // level, starts, completes
    int itemPasses, itemFails, retries;
    // Coins, not counts: 200 for a completed level or a passed challenge, and one per stitch for a
    // bonus level.
    long long claims, bonusStitches, challenges;
};

struct Case {
    // Also the name of the test, so it must be unique in the list and made of letters and digits
    // only, as googletest demands.
    const char* name;
    std::string log;
    Expected expected;
};

// The case's name in test listings, instead of its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ReportCountsTest : public testing::TestWithParam<Case> {};

TEST_P(ReportCountsTest, FunnelFailsRetriesAndCoins) {
    const Case& c = GetParam();
    AnalyticsLog log = Read(c.log);
    const Expected& e = c.expected;
    // Every line of these logs is valid; a skipped one would mean that the figures below are built
    // on less than the case says.
    EXPECT_EQ(log.SkippedCount(), 0);
    EXPECT_EQ(log.sessions(), e.sessions);
    std::vector<std::array<int, 3>> funnel;
    int passes = 0, fails = 0, retries = 0;
    for (const auto& [n, level] : log.levels()) {
        // A level's entry may also hold figures from its items, so one with neither a start nor a
        // complete stays out of the funnel.
        if (level.starts || level.completes) funnel.push_back({n, level.starts, level.completes});
    }
    // The expected item figures are totals over all items, whichever level they belong to.
    for (const auto& [n, item] : log.items()) {
        passes += item.completes;
        fails += item.fails;
        retries += item.retries;
    }
    EXPECT_EQ(funnel, e.funnel);
    EXPECT_EQ(passes, e.itemPasses);
    EXPECT_EQ(fails, e.itemFails);
    EXPECT_EQ(retries, e.retries);
    // Worked out from the progression lines alone; these cases have no ledger.
    LogCoins coins = log.Coins();
    EXPECT_EQ(coins.claims, e.claims);
    EXPECT_EQ(coins.bonusStitches, e.bonusStitches);
    EXPECT_EQ(coins.challenges, e.challenges);
}

// Level 0 asks for items 0, 1, 2; level 1 for items 3 to 6. The last item's Complete comes after the
// level's, as the game sends them.
const std::string kLevelZero = Init() + Line(2, "Start", "Level_0") + Line(2, "Start", "Item_0") +
                               Line(8, "Complete", "Item_0") + Line(11, "Start", "Item_1") +
                               Line(19, "Complete", "Item_1") + Line(22, "Start", "Item_2") +
                               Line(29, "Complete", "Level_0") + Line(29, "Complete", "Item_2");

// In OneLevelPassed the braces read: 1 session, level 0 started once and completed once, 3 item
// passes, 0 fails, 0 retries, 200 coins of claims, none from bonus levels or challenges. A retry
// is a further Start of an item in the same session, with or without a Fail between: three Starts
// in a row make 2 retries, while an Init between two Starts makes none. TwoLevelsAndAHalf passes 3
// + 4 = 7 items and claims 2 * 200 = 400.
INSTANTIATE_TEST_SUITE_P(
    HandWrittenLogs, ReportCountsTest,
    testing::Values(Case{"OneLevelPassed", kLevelZero, {1, {{0, 1, 1}}, 3, 0, 0, 200, 0, 0}},
                    Case{"FailedItemRetriedThenPassed",
                         Init() + Line(1, "Start", "Level_1") + Line(1, "Start", "Item_3") +
                             Line(9, "Fail", "Item_3") + Line(12, "Start", "Item_3") +
                             Line(20, "Complete", "Item_3") + Line(21, "Start", "Item_4"),
                         {1, {{1, 1, 0}}, 1, 1, 1, 0, 0, 0}},
                    // The restart button starts the item again without a Fail.
                    Case{"RestartedWithoutFail",
                         Init() + Line(1, "Start", "Level_1") + Line(1, "Start", "Item_3") +
                             Line(5, "Start", "Item_3") + Line(9, "Start", "Item_3"),
                         {1, {{1, 1, 0}}, 0, 0, 2, 0, 0, 0}},
                    // A new session plays the saved level from its first item again: no retry.
                    Case{"NewSessionIsNoRetry",
                         Init() + Line(1, "Start", "Level_1") + Line(1, "Start", "Item_3") + Init(30) +
                             Line(31, "Start", "Level_1") + Line(31, "Start", "Item_3"),
                         {2, {{1, 2, 0}}, 0, 0, 0, 0, 0, 0}},
                    // Bonus level 0 is 177 stitches of one colour, bonus level 1 is 99.
                    Case{"BonusLevelsPayTheirStitches",
                         Init() + Line(1, "Start", "Bonus_0") + Line(9, "Complete", "Bonus_0") +
                             Line(10, "Start", "Bonus_1") + Line(19, "Complete", "Bonus_1") +
                             Line(20, "Start", "Bonus_2"),
                         {1, {}, 0, 0, 0, 0, 177 + 99, 0}},
                    Case{"ChallengePaysOnlyWhenPassed",
                         Init() + Line(1, "Start", "Challenge_3") + Line(9, "Fail", "Challenge_3") +
                             Line(10, "Start", "Challenge_4") + Line(19, "Complete", "Challenge_4"),
                         {1, {}, 0, 0, 0, 0, 0, 200}},
                    Case{"TwoLevelsAndAHalf",
                         kLevelZero + Line(30, "Start", "Level_1") + Line(30, "Start", "Item_3") +
                             Line(40, "Complete", "Item_3") + Line(41, "Start", "Item_4") +
                             Line(45, "Complete", "Item_4") + Line(46, "Start", "Item_5") +
                             Line(50, "Complete", "Item_5") + Line(51, "Start", "Item_6") +
                             Line(55, "Complete", "Level_1") + Line(55, "Complete", "Item_6") +
                             Line(60, "Start", "Level_2") + Line(60, "Start", "Item_7"),
                         {1, {{0, 1, 1}, {1, 1, 1}, {2, 1, 0}}, 7, 0, 0, 400, 0, 0}},
                    Case{"EmptyLog", "", {0, {}, 0, 0, 0, 0, 0, 0}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ReportTest, ItemsCountTowardTheirLevelAndTimeRunsFromStartToComplete) {
    AnalyticsLog log = Read(kLevelZero + Line(30, "Start", "Level_1") + Line(30, "Start", "Item_3") +
                            Line(38, "Fail", "Item_3") + Line(40, "Start", "Item_3"));
    const LevelTally& zero = log.levels().at(0);
    // Three, although Item_2 completes after its level has: an item belongs to its level by
    // number, not by the level that is open at the time.
    EXPECT_EQ(zero.itemPasses, 3);
    EXPECT_EQ(zero.timedCompletes, 1);
    EXPECT_EQ(zero.seconds, 27);  // 10:00:02 to 10:00:29
    const LevelTally& one = log.levels().at(1);
    EXPECT_EQ(one.itemFails, 1);
    // Item_3 starts at 30, fails at 38 and starts again at 40, which is one fail and one retry.
    EXPECT_EQ(one.retries, 1);
    // Level 1 is never completed in this log, so it has no time to add.
    EXPECT_EQ(one.timedCompletes, 0);
}

// The spread over the logs of one level: lowest, median (the mean of the middle two of an even
// count) and highest, whatever order the logs come in.
TEST(ReportTest, BandsOfSeveralLogs) {
    struct BandCase {
        std::vector<double> values;
        int count;
        double low, mid, high;
    };
    // The empty list must give zeros, as there is no middle value to take. {4, 1, 3, 2} sorts to
    // 1, 2, 3, 4 with the median (2 + 3) / 2 = 2.5; in {5, 5, 0, 5} both middle values are 5, so
    // the repeated value is kept and not merged.
    for (const BandCase& c : std::vector<BandCase>{{{}, 0, 0, 0, 0},
                                                   {{0.25}, 1, 0.25, 0.25, 0.25},
                                                   {{3, 1, 2}, 3, 1, 2, 3},
                                                   {{4, 1, 3, 2}, 4, 1, 2.5, 4},
                                                   {{5, 5, 0, 5}, 4, 0, 5, 5}}) {
        Band band = BandOf(c.values);
        EXPECT_EQ(band.count, c.count);
        EXPECT_DOUBLE_EQ(band.low, c.low);
        EXPECT_DOUBLE_EQ(band.mid, c.mid);
        EXPECT_DOUBLE_EQ(band.high, c.high);
    }
}

TEST(ReportTest, UtcTimes) {
    // The epoch itself is a valid result of 0, which is why a bad time is reported as -1.
    EXPECT_EQ(ParseUtcSeconds("1970-01-01T00:00:00Z"), 0);
    EXPECT_EQ(ParseUtcSeconds("2026-12-22T10:00:02Z"), 1797933602);
    // 2024 is a leap year: from 28 February over the 29th to 1 March is two days, not one.
    EXPECT_EQ(ParseUtcSeconds("2024-03-01T00:00:00Z") - ParseUtcSeconds("2024-02-28T00:00:00Z"), 2 * 86400);
    // Apart from the empty string, each text breaks one rule: no closing Z, month 13, a space in
    // place of the T, a letter in the hour, hour 24.
    for (const char* bad : {"", "2026-12-22T10:00:02", "2026-13-22T10:00:02Z", "2026-12-22 10:00:02Z",
                            "2026-12-22T1a:00:02Z", "2026-12-22T24:00:00Z"})
        EXPECT_EQ(ParseUtcSeconds(bad), -1) << bad;
}

TEST(ReportTest, TornAndForeignLinesAreCountedSkippedAndNamedOnce) {
    // The list holds 14 lines. Several are valid JSON with a single wrong value, such as the
    // leading zero of Item_01, so a reader that only checks the syntax or parses the number
    // loosely would let them through.
    const std::vector<std::string> foreign = {
        R"({"time":"2026-12-22T10:00:05Z","analytics":"progre)",              // torn by a crash
        "not json at all",                                                    //
        R"({"time":"2026-12-22T10:00:05Z","attribution":"LEVEL_2"})",         // another service's
        R"([1,2,3])",                                                         //
        R"({"analytics":"progression","status":"Skip","name":"Item_1"})",     // unknown status
        R"({"analytics":"progression","status":"Start","name":"Item_197"})",  // no such item
        R"({"analytics":"progression","status":"Start","name":"Item_01"})",   //
        R"({"analytics":"progression","status":"Start","name":"Item_-1"})",   //
        R"({"analytics":"progression","status":"Start","name":"Shop_1"})",    //
        R"({"analytics":"progression","status":"Fail","name":"Level_0"})",    // levels never fail
        R"({"analytics":"progression","status":"Start","name":7})",           //
        R"({"time":"yesterday","analytics":"progression","status":"Start","name":"Item_1"})",
        R"({"analytics":"purchase","name":"coins"})",                              //
        "{\"analytics\":\"design\",\"name\":\"" + std::string(5000, 'x') + "\"}",  // far too long
    };
    std::string text = Init() + Line(1, "Start", "Level_0") + "\n";  // a blank line is no fault
    for (const std::string& line : foreign) text += line + "\n";
    // Good lines after the bad ones show that reading goes on past them.
    text += Line(2, "Start", "Item_0") + Line(8, "Complete", "Item_0");
    text +=
        R"({"time":"2026-12-22T10:00:09Z","analytics":"progression","status":"Start","name":"Item_1")";  // torn,
                                                                                                         // last

    AnalyticsLog log = Read(text, "/saves/a/analytics.jsonl");
    // Init, the level's Start, and the Start and Complete of item 0.
    EXPECT_EQ(log.events(), 4);
    // One more than the list for the torn last line, which has neither its closing brace nor a
    // line break: 14 + 1 = 15.
    EXPECT_EQ(log.SkippedCount(), static_cast<int>(foreign.size()) + 1);
    EXPECT_EQ(log.items().at(0).completes, 1);
    // Item 1 is named only in skipped lines, which must leave no entry behind.
    EXPECT_EQ(log.items().count(1), 0u);
    EXPECT_EQ(log.levels().at(0).starts, 1);
    std::vector<std::string> warnings = log.Warnings();
    // One warning covers the whole file, however many lines were skipped: it gives the first one's
    // number, the total, and the first five numbers.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "/saves/a/analytics.jsonl line 4: not an analytics event of this game; 15 lines skipped "
              "(4, 5, 6, 7, 8, ...)");
}

class ReportDirTest : public testing::Test {
  protected:
    void SetUp() override {
        // The test's name and the process id keep tests that run at the same time in separate
        // processes out of each other's directory.
        dir = std::filesystem::temp_directory_path() /
              ("knit-report-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(::getpid()));
        // Clears what a run that ended early may have left under the same name.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before the test reads it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    std::filesystem::path dir;
};

// The rotated file holds the older lines: a level started there and finished in the current file is
// one timed level of one session.
TEST_F(ReportDirTest, ReadsThePreviousFileFirst) {
    // Read in the other order, the level's Complete would come before its Start, and there would
    // be neither a timed level nor its 10 seconds, from 10:00:02 to 10:00:12.
    Write("analytics.jsonl.1", Init() + Line(2, "Start", "Level_0") + Line(2, "Start", "Item_0"));
    // The current file opens without an Init, as it carries on the session of the previous one.
    Write("analytics.jsonl", Line(8, "Complete", "Item_0") + Line(9, "Start", "Item_1") + "torn{\n" +
                                 Line(12, "Complete", "Level_0"));
    Write("prefs.json", R"({"AdsViewed": 3, "Coins": 1234, "FirstTime": "No"})");
    Write("ledger.jsonl.1", Credit(600, "rewardedClaim") + "torn{\n");
    Write("ledger.jsonl", Credit(200, "claim"));
    AnalyticsLog log = AnalyticsLog::ReadDataDir(dir.string());
    EXPECT_TRUE(log.ledgerFound());
    // 600 from the rotated ledger and 200 from the current one; the torn line between them adds
    // nothing.
    EXPECT_EQ(log.ledger().Earned(), 800);
    EXPECT_TRUE(log.found());
    EXPECT_EQ(log.sessions(), 1);
    EXPECT_EQ(log.levels().at(0).timedCompletes, 1);
    EXPECT_EQ(log.levels().at(0).seconds, 10);
    EXPECT_EQ(log.items().at(0).completes, 1);
    EXPECT_EQ(log.walletCoins, 1234);
    EXPECT_EQ(log.adsViewed, 3);
    // One warning for each file with a bad line, the analytics log before the ledger.
    ASSERT_EQ(log.Warnings().size(), 2u);
    EXPECT_EQ(log.Warnings()[0].rfind((dir / "analytics.jsonl").string() + " line 3:", 0), 0u)
        << log.Warnings()[0];
    EXPECT_EQ(log.Warnings()[1].rfind((dir / "ledger.jsonl.1").string() + " line 2: not a ledger line", 0),
              0u)
        << log.Warnings()[1];
}

TEST_F(ReportDirTest, AFifoOrDirectoryInPlaceOfTheLogIsLeftOutWithoutWaiting) {
    // Opening a FIFO for reading blocks until someone opens it for writing, and nobody does here,
    // so a plain open would hang the test.
    ASSERT_EQ(::mkfifo((dir / "analytics.jsonl").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "analytics.jsonl.1");
    Write("prefs.json", "{ not json");
    AnalyticsLog log = AnalyticsLog::ReadDataDir(dir.string());
    EXPECT_FALSE(log.found());
    EXPECT_EQ(log.problems().size(), 2u);
    // The value for a wallet that could not be read, distinct from a wallet with 0 coins.
    EXPECT_EQ(log.walletCoins, -1);
}

TEST(ReportPageTest, EverythingFromTheLogIsEscaped) {
    // The directory's name holds all five characters that HTML needs escaped: <, >, &, and both
    // quotes.
    AnalyticsLog log("/saves/<b>&\"x'");
    // The event's name is valid JSON, so the markup reaches the page through the parser with its
    // characters intact.
    log.ReadText(kLevelZero + R"({"analytics":"design","name":"<script>alert(1)</script>"})" + "\n",
                 "/saves/<b>&\"x'/analytics.jsonl");
    const std::string page = ReportPage({log});
    // This also holds the page to having no script element of its own.
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<b>&"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("/saves/&lt;b&gt;&amp;&quot;x&#39;"), std::string::npos);
    // Self-contained: nothing is fetched.
    for (const char* outside : {"http:", "https:", "src=", "href=", "url(", "@import"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    // The level in the log gives the page something to draw; the empty log below must give no
    // chart at all.
    EXPECT_NE(page.find("<svg"), std::string::npos);
}

TEST(ReportPageTest, AnEmptyLogGivesAPageThatSaysSo) {
    // A single blank line: there is text to read, but no event in it and nothing to skip.
    AnalyticsLog log = Read("\n");
    const std::string page = ReportPage({log});
    EXPECT_NE(page.find("The analytics log is empty"), std::string::npos);
    EXPECT_EQ(page.find("<svg"), std::string::npos);
    EXPECT_EQ(ReportSummary({log}),
              "logs: 1, sessions: 0, events: 0, skipped lines: 0\nthe analytics log is empty\n");
}

TEST(ReportPageTest, SummaryOfTwoLogs) {
    AnalyticsLog first = Read(kLevelZero);
    AnalyticsLog second =
        Read(Init() + Line(1, "Start", "Level_0") + Line(1, "Start", "Item_0") + Line(5, "Fail", "Item_0") +
             Line(6, "Start", "Item_0") + Line(9, "Complete", "Item_0") + Line(10, "Start", "Bonus_1") +
             Line(20, "Complete", "Bonus_1"));
    // Events are 9 + 8 = 17. Items start 3 + 2 times and one fails, so 1 / 5 = 20.0 %. Item 0
    // starts once in the first log and twice in the second, hence 1 of 3. The coins are 200 for
    // level 0 of the first log plus 99 for bonus level 1 of the second.
    EXPECT_EQ(ReportSummary({first, second}),
              "logs: 2, sessions: 2, events: 17, skipped lines: 0\n"
              "levels: 2 started, 1 finished, 1 of 39 reached\n"
              "bonus levels: 1 of 1 finished; challenges: 0 of 0 passed\n"
              "items: 5 started, 4 passed, 1 failed (20.0 %), 1 retries; most failed: item 0 (1 of 3)\n"
              "coins from logged rewards: 299 (claims 200, bonus stitches 99, challenges 0)\n"
              "ledger: missing (no ledger.jsonl); average match, coins by source, shop, rewarded videos by "
              "placement and interstitials are not known\n");
}

// What hand-written ledgers add up to, figure by figure.
TEST(ReportLedgerTest, CoinsShopAdsAndMatchesOfHandWrittenLedgers) {
    using Earned = std::array<long long, LedgerTally::kSources>;
    using Placements = std::array<int, LedgerTally::kPlacements>;
    // Filled by position like Expected above. Empty braces stand for all zeros in the arrays and
    // for no entries in the maps.
    struct LedgerCase {
        const char* name;
        std::string ledger;
        // In the order of the summary's list: claims, tripled claims, money bag, gold rush, bonus
        // stitches, challenges. Repeated credits add up, as 13 + 27 = 40 for the gold rush.
        Earned earned;
        long long spent;
        int purchases;
        // In the summary's order: Shop, EndCoins, GameCoinFly, Challenge, GiftBox. Two EndCoins
        // videos with one closed early give 2 shown and 1 paid.
        Placements shown, paid;
        // Level to number of ads. Those of bonus levels and challenges are kept out of this map
        // and counted in the two fields below it, as their numbers would collide with level
        // numbers.
        std::map<int, int> interstitials;
        int bonusInterstitials, challengeInterstitials;
        std::map<int, std::pair<int, double>> matches;  // level: attempts, mean match
    };
    // In MatchesPerLevel, level 0 has four attempts with the mean (1.0 + 0.25 + 0.75 + 1.0) / 4 =
    // 0.75. The entries 1000 and 10003 belong to no level and are checked after the loop. That
    // check takes the last case of the list, so MatchesPerLevel has to stay at the end.
    const std::vector<LedgerCase> cases = {
        {"EmptyLedger", "", {}, 0, 0, {}, {}, {}, 0, 0, {}},
        {"EverySourceAndTheShop",
         Credit(200, "claim", "level", 3) + Credit(600, "rewardedClaim", "level", 3) +
             Credit(1000, "moneyBag") + Credit(1000, "moneyBag") + Credit(13, "goldRush") +
             Credit(27, "goldRush") + Credit(177, "bonusStitches", "bonus", 0) +
             Credit(200, "challenge", "challenge", 53) + Spend(1000, "needles", 2) +
             Spend(2000, "backgrounds", 8),
         {200, 600, 2000, 40, 177, 200},
         3000,
         2,
         {},
         {},
         {},
         0,
         0,
         {}},
        // A video closed early is shown but not paid.
        {"RewardedByPlacement",
         Rewarded("EndCoins", true) + Rewarded("EndCoins", false) + Rewarded("GameCoinFly", true) +
             Rewarded("GiftBox", true) + Rewarded("Shop", false) + Rewarded("Challenge", true),
         {},
         0,
         0,
         {1, 2, 1, 1, 1},
         {0, 1, 1, 1, 1},
         {},
         0,
         0,
         {}},
        {"InterstitialsPerLevel",
         Interstitial("level", 2) + Interstitial("level", 2) + Interstitial("level", 38) +
             Interstitial("bonus", 4) + Interstitial("challenge", 0) + Interstitial("challenge", 7),
         {},
         0,
         0,
         {},
         {},
         {{2, 2}, {38, 1}},
         1,
         2,
         {}},
        // Items 0 to 2 are level 0's, item 3 level 1's; a failed attempt counts toward the mean.
        {"MatchesPerLevel",
         ItemResult(0, 1.0) + ItemResult(1, 0.25) + ItemResult(1, 0.75) + ItemResult(2, 1.0) +
             ItemResult(3, 0.5) + ItemResult(1000, 1.0) + ItemResult(10003, 0.8),
         {},
         0,
         0,
         {},
         {},
         {},
         0,
         0,
         {{0, {4, 0.75}}, {1, {1, 0.5}}}},
    };
    for (const LedgerCase& c : cases) {
        SCOPED_TRACE(c.name);
        AnalyticsLog log = ReadLedger(c.ledger);
        const LedgerTally& t = log.ledger();
        EXPECT_EQ(log.SkippedCount(), 0);
        // An empty ledger still counts as found; only a save without one is reported as missing.
        EXPECT_TRUE(log.ledgerFound());
        EXPECT_EQ(t.earned, c.earned);
        EXPECT_EQ(t.spent, c.spent);
        EXPECT_EQ(t.purchases, c.purchases);
        EXPECT_EQ(t.rewardedShown, c.shown);
        EXPECT_EQ(t.rewardedPaid, c.paid);
        EXPECT_EQ(t.interstitials, c.interstitials);
        EXPECT_EQ(t.bonusInterstitials, c.bonusInterstitials);
        EXPECT_EQ(t.challengeInterstitials, c.challengeInterstitials);
        std::map<int, std::pair<int, double>> matches;
        // The tally keeps sum and count, so the mean is worked out here and compared with a
        // tolerance.
        for (const auto& [level, m] : t.matches) matches[level] = {m.count, m.sum / m.count};
        // The sizes are compared before the loop below, whose matches[level] would add an entry
        // for a level that is missing.
        EXPECT_EQ(matches.size(), c.matches.size());
        for (const auto& [level, expected] : c.matches) {
            EXPECT_EQ(matches[level].first, expected.first) << "level " << level;
            EXPECT_NEAR(matches[level].second, expected.second, 1e-9) << "level " << level;
        }
    }
    // A copy, not a reference, because the log it is taken from lives only to the end of this
    // statement.
    const LedgerTally matches = ReadLedger(cases.back().ledger).ledger();
    EXPECT_EQ(matches.bonusMatches.count, 1);
    EXPECT_EQ(matches.challengeMatches.count, 1);
}

TEST(ReportLedgerTest, TornAndForeignLinesAreCountedSkippedAndNamedOnce) {
    // The list holds 15 lines. They mark the edges of what is accepted: level 39, bonus level 5
    // and item 197 are each refused, as are negative coins and a match above 1. A missing field,
    // such as the level or paid, is refused too and not taken as 0 or false.
    const std::vector<std::string> foreign = {
        R"({"time":"2026-12-22T10:00:05Z","ledger":"cre)",                                 // torn
        R"({"time":"2026-12-22T10:00:05Z","analytics":"init"})",                           // the other log's
        R"({"ledger":"credit","coins":200,"source":"lottery","kind":"level","level":0})",  // no such source
        R"({"ledger":"credit","coins":-5,"source":"claim","kind":"level","level":0})",     //
        R"({"ledger":"credit","coins":200,"source":"claim","kind":"level","level":39})",   // no such level
        R"({"ledger":"credit","coins":200,"source":"claim","kind":"bonus","level":5})",    //
        R"({"ledger":"credit","coins":200,"source":"claim"})",                             // no level
        R"({"ledger":"spend","coins":1000,"category":"hats","item":1})",                   //
        R"({"ledger":"ad","format":"banner","kind":"level","level":0})",                   //
        R"({"ledger":"ad","format":"rewarded","placement":"Menu","kind":"level","level":0,"paid":true})",
        R"({"ledger":"ad","format":"rewarded","placement":"Shop","kind":"level","level":0})",  // paid?
        R"({"ledger":"item","analyticsLevel":197,"match":1.0,"passed":true})",                 // no such item
        R"({"ledger":"item","analyticsLevel":3,"match":1.5,"passed":true})",                   //
        R"({"time":"noon","ledger":"item","analyticsLevel":3,"match":1.0,"passed":true})",     //
        R"({"ledger":"refund","coins":100})",                                                  //
    };
    std::string text = Credit(200, "claim") + "\n";
    for (const std::string& line : foreign) text += line + "\n";
    // A good credit follows the foreign lines, then a line torn in the middle of a key.
    text += Credit(600, "rewardedClaim") + R"({"time":"2026-12-22T10:00:09Z","ledger":"item","analy)";

    AnalyticsLog log("save");
    log.ReadLedgerText(text, "/saves/a/ledger.jsonl");
    EXPECT_EQ(log.ledger().lines, 2);
    // 200 + 600 from the two good credits; the refused ones leave no coins behind.
    EXPECT_EQ(log.ledger().Earned(), 800);
    // 15 foreign lines and the torn last one make 16.
    EXPECT_EQ(log.SkippedCount(), static_cast<int>(foreign.size()) + 1);
    const std::vector<std::string> warnings = log.Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(
        warnings[0],
        "/saves/a/ledger.jsonl line 3: not a ledger line of this game; 16 lines skipped (3, 4, 5, 6, 7, "
        "...)");
}

TEST(ReportLedgerTest, SummaryWithALedger) {
    AnalyticsLog log = Read(kLevelZero);
    // Nine lines: four items, two credits, one rewarded video, one interstitial and one purchase.
    // The average match is (1.0 + 0.5 + 0.9 + 1.0) / 4 = 85.0 %, and the coins are 13 + 600 = 613.
    // The claims stay at 0 although the analytics log completes level 0, because these figures
    // come from the ledger alone.
    log.ReadLedgerText(ItemResult(0, 1.0) + ItemResult(1, 0.5) + ItemResult(1, 0.9) + ItemResult(2, 1.0) +
                           Credit(13, "goldRush") + Rewarded("EndCoins", true) +
                           Credit(600, "rewardedClaim") + Interstitial("level", 0) +
                           Spend(1000, "patterns", 1),
                       "ledger.jsonl");
    // The second log has no ledger, which gives the 1 of 2 logs in the text; its absence must not
    // hide the figures of the first.
    const std::string summary = ReportSummary({log, Read(kLevelZero)});
    EXPECT_NE(
        summary.find("ledger: 9 lines in 1 of 2 logs\n"
                     "average match: 85.0 % over 4 finished items\n"
                     "coins earned: 613 (claims 0, tripled claims 600, money bag 0, gold rush 13, bonus "
                     "stitches 0, challenges 0); spent in the shop: 1000 (1 purchases)\n"
                     "rewarded videos: 1 paid of 1 shown (Shop 0/0, EndCoins 1/1, GameCoinFly 0/0, "
                     "Challenge 0/0, GiftBox 0/0)\n"
                     "interstitials: 1; most in a level: level 0 (1)\n"),
        std::string::npos)
        << summary;
    // Built from the log with a ledger alone, so the page must not say that one is missing.
    const std::string page = ReportPage({log});
    EXPECT_NE(page.find("Rewarded videos by placement"), std::string::npos);
    EXPECT_NE(page.find("Average match per level"), std::string::npos);
    EXPECT_EQ(page.find("no ledger"), std::string::npos);
    // Older saves still report, and say what is missing.
    EXPECT_NE(ReportPage({Read(kLevelZero)}).find("There is no ledger (ledger.jsonl)"), std::string::npos);
}

}  // namespace
