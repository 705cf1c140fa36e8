// `knitshop report` run as a process: its command line and exit statuses, and the page of a bot run
// opened in headless Chromium, whose screenshot must show every chart in its place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "window/StbImageRead.h"

namespace {

namespace fs = std::filesystem;
using knit_test::Exit;

constexpr const char* kChromium = "/usr/bin/chromium";

class ReportProcess : public testing::Test {
  protected:
    void SetUp() override {
        root = temp.path();
        ASSERT_FALSE(root.empty());
        fs::create_directories(root + "/home");
        std::ofstream(root + "/empty");
    }

    Exit Run(const std::string& exe, const std::vector<std::string>& args) {
        const std::string home = root + "/home";
        return knit_test::RunProgram(exe, args, root + "/empty", root + "/out.txt", root + "/err.txt", [&] {
            ::setenv("HOME", home.c_str(), 1);
            ::unsetenv("XDG_DATA_HOME");
        });
    }
    Exit Knitshop(const std::vector<std::string>& args) { return Run(KNITSHOP_EXE, args); }

    knit_test::TempDir temp{"knit_report"};
    std::string root;
};

TEST_F(ReportProcess, CommandLine) {
    const std::string save = root + "/save";
    fs::create_directories(save);
    std::ofstream(save + "/analytics.jsonl")
        << R"({"time":"2026-12-22T10:00:00Z","analytics":"init"})"
           "\n"
           R"({"time":"2026-12-22T10:00:02Z","analytics":"progression","status":"Start","name":"Level_0"})"
           "\n"
           "{\"time\":\"2026-12-22T10:00:0\n"
           R"({"time":"2026-12-22T10:00:02Z","analytics":"progression","status":"Start","name":"Item_0"})"
           "\n";

    Exit ok = Knitshop({"report", "--data-dir", save, "--out", root + "/page.html"});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out.rfind("logs: 1, sessions: 1, events: 3, skipped lines: 1\n", 0), 0u) << ok.out;
    EXPECT_NE(ok.out.find("page: " + root + "/page.html\n"), std::string::npos);
    EXPECT_EQ(ok.err,
              "knitshop report: warning: " + save +
                  "/analytics.jsonl line 3: not an analytics event of this game; 1 line skipped (3)\n");
    EXPECT_NE(knit_test::ReadText(root + "/page.html").find("Level funnel"), std::string::npos);
    // A save from before the ledger still reports, and says what is missing.
    EXPECT_NE(ok.out.find("ledger: missing"), std::string::npos) << ok.out;

    // The user's data directory by default, the page in the working directory's default name.
    fs::create_directories(root + "/home/.local/share/knitshop");
    Exit byDefault = Knitshop({"report", "--out", root + "/default.html"});
    EXPECT_EQ(byDefault.status, 0) << byDefault.err;
    EXPECT_NE(knit_test::ReadText(root + "/default.html").find("The analytics log is empty"),
              std::string::npos);

    struct Bad {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    for (const Bad& bad : std::vector<Bad>{
             {{"report", "--data-dir", root + "/missing"}, 1, "is not a directory"},
             {{"report", "--data-dir", save, "--from", save}, 2, "excludes"},
             {{"report", "--from"}, 2, "--from"},
             {{"report", "--data-dir", save, "--out", root + "/no/such/dir/page.html"}, 1, "cannot write"},
             {{"report", "--data-dir", save, "--out", root}, 1, "cannot write"},
         }) {
        Exit e = Knitshop(bad.args);
        EXPECT_EQ(e.status, bad.status) << bad.args.back() << "\n" << e.err;
        EXPECT_NE(e.err.find(bad.says), std::string::npos) << e.err;
        EXPECT_EQ(e.out, "");
    }
    EXPECT_FALSE(fs::exists(root + "/no"));
}

// The ledger's lines without their times, each as compact JSON; the gold-rush credits (whose
// amounts follow the knitting's timing) summed into *goldRush. *credits: every credit less every spend.
std::vector<std::string> LedgerLines(const std::string& path, long long* goldRush, long long* credits) {
    std::vector<std::string> lines;
    std::istringstream in(knit_test::ReadText(path));
    std::string text;
    *goldRush = *credits = 0;
    while (std::getline(in, text)) {
        nlohmann::ordered_json line = nlohmann::ordered_json::parse(text, nullptr, false);
        EXPECT_TRUE(line.is_object() && line.begin().key() == "time") << text;
        if (!line.is_object()) continue;
        line.erase("time");
        if (line["ledger"] == "credit") *credits += line["coins"].get<long long>();
        if (line["ledger"] == "spend") *credits -= line["coins"].get<long long>();
        if (line.value("source", "") == "goldRush") {
            *goldRush += line["coins"].get<long long>();
            continue;
        }
        lines.push_back(line.dump());
    }
    return lines;
}

long long Wallet(const std::string& save) {
    return nlohmann::json::parse(knit_test::ReadText(save + "/prefs.json"))["Coins"].get<long long>();
}

// What the game writes to its ledger while it is played: the bot's first two levels (tripled claims,
// money bags, a gift box), and level 0 by script with a video closed early, the normal claim, an
// interstitial and a purchase. The credits less the spend are the wallet, coin for coin.
TEST_F(ReportProcess, ShortSimRunsWriteTheExpectedLedger) {
    const std::string bot = root + "/bot";
    Exit sim = Knitshop({"sim", "--autoplay", "2", "--data-dir", bot});
    ASSERT_EQ(sim.status, 0) << sim.err;
    long long goldRush = 0, credits = 0;
    const std::string item = R"({"ledger":"item","analyticsLevel":)";
    const std::string ad = R"({"ledger":"ad","format":"rewarded","placement":")";
    EXPECT_EQ(LedgerLines(bot + "/ledger.jsonl", &goldRush, &credits),
              (std::vector<std::string>{
                  item + R"(0,"match":1.0,"passed":true})",
                  item + R"(1,"match":1.0,"passed":true})",
                  item + R"(2,"match":1.0,"passed":true})",
                  R"({"ledger":"credit","coins":600,"source":"rewardedClaim","kind":"level","level":0})",
                  ad + R"(EndCoins","kind":"level","level":0,"paid":true})",
                  R"({"ledger":"credit","coins":1000,"source":"moneyBag","kind":"level","level":1})",
                  ad + R"(GameCoinFly","kind":"level","level":1,"paid":true})",
                  item + R"(3,"match":1.0,"passed":true})",
                  item + R"(4,"match":1.0,"passed":true})",
                  ad + R"(GiftBox","kind":"level","level":1,"paid":true})",
                  R"({"ledger":"credit","coins":1000,"source":"moneyBag","kind":"level","level":1})",
                  ad + R"(GameCoinFly","kind":"level","level":1,"paid":true})",
                  item + R"(5,"match":1.0,"passed":true})",
                  item + R"(6,"match":1.0,"passed":true})",
                  R"({"ledger":"credit","coins":600,"source":"rewardedClaim","kind":"level","level":1})",
                  ad + R"(EndCoins","kind":"level","level":1,"paid":true})",
              }));
    EXPECT_GT(goldRush, 0);
    EXPECT_EQ(credits, Wallet(bot));

    // Level 0 as the player of level0.sim plays it, but the tripled claim's video is closed early and
    // the normal claim taken; after the level's interstitial the shop sells needles to a rich save.
    std::string script = knit_test::ReadText(KNIT_SIM_DATA "/level0.sim");
    for (auto [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"click claimRewardedButton\nad watch\n",
              "click claimRewardedButton\nad close\nclick claimButton\n"},
             {"dump\nquit\n", "ad close\nclick shopButton\nclick shopUnlockButton\nquit\n"}}) {
        const size_t at = script.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        script.replace(at, from.size(), to);
    }
    const std::string player = root + "/player";
    fs::create_directories(player);
    std::ofstream(player + "/prefs.json") << R"({"Coins": 5000})";
    std::ofstream(root + "/level0.sim") << script;
    sim = Knitshop({"sim", "--script", root + "/level0.sim", "--data-dir", player});
    ASSERT_EQ(sim.status, 0) << sim.err;
    EXPECT_EQ(LedgerLines(player + "/ledger.jsonl", &goldRush, &credits),
              (std::vector<std::string>{
                  item + R"(0,"match":1.0,"passed":true})",
                  item + R"(1,"match":0.2679,"passed":false})",
                  item + R"(1,"match":1.0,"passed":true})",
                  item + R"(2,"match":1.0,"passed":true})",
                  ad + R"(EndCoins","kind":"level","level":0,"paid":false})",
                  R"({"ledger":"credit","coins":200,"source":"claim","kind":"level","level":0})",
                  R"({"ledger":"ad","format":"interstitial","kind":"level","level":0})",
                  R"({"ledger":"spend","coins":1000,"category":"needles","item":2})",
              }));
    EXPECT_EQ(5000 + credits, Wallet(player));
}

// The pixels of one chart colour in a screenshot.
struct Region {
    int count = 0;
    int top = 1 << 30, bottom = -1, left = 1 << 30, right = -1;
};

Region Find(const unsigned char* pixels, int width, int height, unsigned color) {
    const int r = color >> 16 & 255, g = color >> 8 & 255, b = color & 255;
    Region region;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = pixels + (static_cast<size_t>(y) * width + x) * 4;
            if (std::abs(p[0] - r) > 4 || std::abs(p[1] - g) > 4 || std::abs(p[2] - b) > 4) continue;
            ++region.count;
            region.top = std::min(region.top, y);
            region.bottom = std::max(region.bottom, y);
            region.left = std::min(region.left, x);
            region.right = std::max(region.right, x);
        }
    return region;
}

TEST_F(ReportProcess, PageOfABotRunShowsItsChartsInChromium) {
    if (::access(kChromium, X_OK) != 0) GTEST_SKIP() << "no " << kChromium;
    // Two bot runs with mistakes, so that items fail and the per-level charts are bands.
    std::vector<std::string> from = {"report", "--out", root + "/page.html", "--from"};
    for (const char* seed : {"2", "5"}) {
        const std::string save = root + "/seed" + seed;
        Exit sim =
            Knitshop({"sim", "--autoplay", "7", "--mistakes", "0.35", "--seed", seed, "--data-dir", save});
        ASSERT_EQ(sim.status, 0) << sim.err;
        from.push_back(save);
    }
    Exit report = Knitshop(from);
    ASSERT_EQ(report.status, 0) << report.err;
    ASSERT_NE(report.out.find(" failed ("), std::string::npos);
    ASSERT_EQ(report.out.find(" 0 failed ("), std::string::npos) << "the bot failed no item:\n" << report.out;

    const std::string shot = root + "/page.png";
    // A browser that hangs fails the test rather than holding it up.
    Exit chromium = Run("/usr/bin/timeout",
                        {"120", kChromium, "--headless", "--use-angle=swiftshader",
                         "--enable-unsafe-swiftshader", "--no-sandbox", "--no-first-run", "--disable-gpu",
                         "--hide-scrollbars", "--user-data-dir=" + root + "/chromium",
                         "--window-size=960,3000", "--screenshot=" + shot, "file://" + root + "/page.html"});
    ASSERT_EQ(chromium.status, 0) << chromium.err;
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(shot.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr) << chromium.err;
    ASSERT_EQ(width, 960);

    // Top to bottom: the funnel (starts, completes and the share line), the fail bands, the match
    // bands, the time bands, the item bars, the coin bars, the paid-out rewarded videos, the
    // interstitials per level; each a solid area of its own colour. The ledger accounts for every
    // coin, so no "rest of the wallet" is shown.
    struct Chart {
        const char* name;
        unsigned color;
        int least;
    };
    const std::vector<Chart> charts = {
        {"funnel starts", 0xa9c8ec, 400}, {"funnel completes", 0x1f5fa8, 1000},
        {"share line", 0xe67e22, 300},    {"fail band", 0xf5b7b1, 300},
        {"match band", 0xa3e4d7, 300},    {"time band", 0xabdbb8, 300},
        {"item bars", 0x8e44ad, 60},      {"coin bars", 0xd4ac0d, 600},
        {"paid videos", 0xb9770e, 2000},  {"interstitials", 0x5d6d7e, 300},
    };
    std::vector<Region> found;
    for (const Chart& chart : charts) {
        found.push_back(Find(pixels, width, height, chart.color));
        EXPECT_GE(found.back().count, chart.least) << chart.name;
    }
    EXPECT_EQ(Find(pixels, width, height, 0xe9dca6).count, 0) << "a rest of the wallet";
    stbi_image_free(pixels);
    // The funnel's bars stand in its first third (levels 0 to 6 of 39), the share line runs across.
    EXPECT_LT(found[1].right, width / 2);
    EXPECT_GT(found[2].right - found[2].left, 500);
    const std::vector<std::pair<int, int>> above = {{1, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}};
    for (auto [upper, lower] : above)
        EXPECT_LT(found[upper].bottom, found[lower].top)
            << charts[upper].name << " above " << charts[lower].name;
}

}  // namespace
