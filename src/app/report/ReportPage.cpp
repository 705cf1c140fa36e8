/*
 * Turns parsed analytics logs into one HTML page with inline style and SVG charts, and into a
 * short plain-text summary. Both entry points first call Sum, which folds the logs into one
 * Totals, and print from that; the band charts go back to the separate logs, because a spread
 * needs one figure per log. The chart writers append to a shared string stream and place their
 * marks through SlotX and ValueY, so bars, lines and axes agree only while they are given the same
 * slot count and the same top. With no events in the logs, both entry points stop early and give
 * no charts or figures.
 */
#include "app/report/ReportPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "content/PatternManager.h"

namespace {

// Chart colours; each series has its own, so a picture of the page can be checked chart by chart.
constexpr const char* kStartsColor = "#a9c8ec";
constexpr const char* kCompletesColor = "#1f5fa8";
constexpr const char* kShareColor = "#e67e22";
constexpr const char* kFailBandColor = "#f5b7b1";
constexpr const char* kFailLineColor = "#c0392b";
constexpr const char* kTimeBandColor = "#abdbb8";
constexpr const char* kTimeLineColor = "#1e8449";
constexpr const char* kItemColor = "#8e44ad";
constexpr const char* kCoinColor = "#d4ac0d";
constexpr const char* kRestColor = "#e9dca6";
constexpr const char* kSpentColor = "#922b21";
constexpr const char* kMatchBandColor = "#a3e4d7";
constexpr const char* kMatchLineColor = "#117a65";
constexpr const char* kShownColor = "#f8c471";
constexpr const char* kPaidColor = "#b9770e";
constexpr const char* kInterstitialColor = "#5d6d7e";

// Plot area of every chart, in SVG units (the page is laid out at a fixed width).
constexpr double kWidth = 900, kHeight = 230;
constexpr double kLeft = 56, kRight = 56, kTop = 14, kBottom = 34;
// The plot is 788 wide and 182 high: 900 less two side margins of 56, and 230 less 14 and 34. The
// axis labels are written in these margins, so they need the room.
constexpr double kPlotWidth = kWidth - kLeft - kRight, kPlotHeight = kHeight - kTop - kBottom;

// Formats with a fixed number of decimals, so coordinates never come out in exponent form. The
// decimal mark follows the C locale, and SVG coordinates need a point there.
std::string Num(double value, int digits = 1) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
    return buffer;
}

// Takes a fraction, not a percentage: 0.256 gives "25.6 %".
std::string Percent(double fraction) {
    return Num(fraction * 100.0, 1) + " %";
}

// A round number at or above value for the top of an axis.
double NiceMax(double value) {
    // Zero gives 1 because log10 has no value for it, and because ValueY divides by the result.
    if (value <= 0) return 1;
    // The power of ten at or below value; the loop then takes the first of 1, 2, 5 and 10 times it
    // that reaches value. For 37 the step is 10, so 10 and 20 are too low and 50 is returned. The
    // small tolerance keeps an exact value such as 100 from being pushed to 200 by rounding in
    // pow.
    double step = std::pow(10.0, std::floor(std::log10(value)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * step >= value - 1e-9) return m * step;
    return 10 * step;
}

// "45 s", "1:20 min".
std::string Duration(double seconds) {
    // Rounded before the choice of form, so 59.6 becomes "1:00 min" and not "60 s".
    long long s = std::llround(seconds);
    if (s < 60) return std::to_string(s) + " s";
    return std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60) + " min";
}

// The counts come from the game's own tables and not from the logs, so a level or item nobody has
// played still has its slot on the axis. Totals sizes its vectors by the same counts.
int LevelCount() {
    return static_cast<int>(PatternManager::clientWishList.size());
}
int ItemCount() {
    return static_cast<int>(PatternManager::patternList.size());
}

// The x centre of slot i of count slots.
double SlotX(int i, int count) {
    // The half puts the mark in the middle of its slot. With 10 slots each is 78.8 wide, so slot 0
    // is centred at 56 + 39.4 = 95.4.
    return kLeft + kPlotWidth * (i + 0.5) / count;
}
// SVG's y grows downwards, hence the 1 minus: 0 lands on the floor at 196, top at 14 and half of
// top at 105. Values outside 0 to top are clamped, so a mark cannot leave the plot. top must be
// above zero.
double ValueY(double value, double top) {
    return kTop + kPlotHeight * (1.0 - std::clamp(value / top, 0.0, 1.0));
}

// Leaves the svg element open; each chart writer closes it after its last mark.
void OpenChart(std::ostringstream& out, const std::string& label) {
    out << "<svg class=\"chart\" width=\"" << kWidth << "\" height=\"" << kHeight << "\" viewBox=\"0 0 "
        << kWidth << " " << kHeight << "\" role=\"img\" aria-label=\"" << EscapeHtml(label) << "\">\n";
    // SVG paints in document order, so the background has to come before the grid, bars and lines.
    out << "<rect x=\"" << kLeft << "\" y=\"" << kTop << "\" width=\"" << kPlotWidth << "\" height=\""
        << kPlotHeight << "\" fill=\"#fafafa\" stroke=\"#ccc\"/>\n";
}

// A bar standing on the plot's floor, centred on x, up to y, with a tooltip; cls may be null.
void Column(std::ostringstream& out, const char* cls, double x, double width, double y, const char* fill,
            const std::string& title) {
    out << "<rect ";
    if (cls) out << "class=\"" << cls << "\" ";
    // y is the top edge and the height is what remains to the floor at 196, so y = 105 gives a bar
    // 91 high. The title is written without escaping; the callers build it from fixed words and
    // numbers.
    out << "x=\"" << Num(x - width / 2) << "\" y=\"" << Num(y) << "\" width=\"" << Num(width)
        << "\" height=\"" << Num(kTop + kPlotHeight - y) << "\" fill=\"" << fill << "\"><title>" << title
        << "</title></rect>\n";
}

// The value axis: labelled ticks with light grid lines.
void LeftAxis(std::ostringstream& out, const std::vector<std::pair<double, std::string>>& ticks, double top) {
    // top has to be the one the chart's marks are scaled with, or the labels would not match the
    // bars.
    for (const auto& [value, label] : ticks) {
        double y = ValueY(value, top);
        out << "<line x1=\"" << kLeft << "\" x2=\"" << kLeft + kPlotWidth << "\" y1=\"" << Num(y)
            << "\" y2=\"" << Num(y) << "\" stroke=\"#e4e4e4\"/>\n";
        // The y of SVG text is its baseline, so 4 units more centre the label on its grid line.
        out << "<text x=\"" << kLeft - 6 << "\" y=\"" << Num(y + 4) << "\" text-anchor=\"end\">"
            << EscapeHtml(label) << "</text>\n";
    }
}

// The share axis on the right, 0 to 100 %.
void RightPercentAxis(std::ostringstream& out) {
    for (double share : {0.0, 0.5, 1.0}) {
        // This axis always ends at 1.0, whatever the top of the left axis is; marks read against
        // it must be scaled with a top of 1 too.
        double y = ValueY(share, 1.0);
        out << "<text x=\"" << kLeft + kPlotWidth + 6 << "\" y=\"" << Num(y + 4) << "\" fill=\""
            << kShareColor << "\">" << Num(share * 100, 0) << " %</text>\n";
    }
}

void SlotAxis(std::ostringstream& out, int count, int every, const std::string& name) {
    for (int i = 0; i < count; ++i) {
        // The last slot is labelled even when it is no multiple, so the reader sees where the axis
        // ends: 12 slots with every = 5 give 0, 5, 10 and 11.
        if (i % every != 0 && i != count - 1) continue;
        out << "<text x=\"" << Num(SlotX(i, count)) << "\" y=\"" << kTop + kPlotHeight + 15
            << "\" text-anchor=\"middle\">" << i << "</text>\n";
    }
    out << "<text x=\"" << kLeft + kPlotWidth / 2 << "\" y=\"" << kHeight - 3 << "\" text-anchor=\"middle\">"
        << EscapeHtml(name) << "</text>\n";
}

// The middle tick shows a decimal only when half of top is not whole: a top of 50 gives 0, 25, 50,
// and a top of 5 gives 0, 2.5, 5.
std::vector<std::pair<double, std::string>> CountTicks(double top) {
    return {{0, "0"}, {top / 2, Num(top / 2, top / 2 == std::floor(top / 2) ? 0 : 1)}, {top, Num(top, 0)}};
}

// Sums over the logs.
struct Totals {
    int logs = 0, sessions = 0, events = 0, skipped = 0;
    std::vector<LevelTally> levels;
    std::vector<ItemTally> items;
    std::vector<int> reached;  // logs that started each level
    int logsWithLevels = 0;
    SpecialTally bonus, challenges;
    std::map<std::string, int> design;
    LogCoins coins;
    // Each sum has its own count of the logs that knew the figure, so an unknown wallet can be
    // told from an empty one.
    long long wallet = 0, ads = 0;
    int walletLogs = 0, adsLogs = 0;
    LedgerTally ledger;  // over the logs that have one
    int ledgerLogs = 0;
    long long ledgerWallet = 0;  // the wallets of the saves with a ledger
    int ledgerWalletLogs = 0;
};

// The level and item numbers of the logs are used directly as indexes into these vectors, so they
// have to lie within LevelCount() and ItemCount().
Totals Sum(const std::vector<AnalyticsLog>& logs) {
    Totals t;
    t.levels.resize(LevelCount());
    t.items.resize(ItemCount());
    t.reached.resize(LevelCount());
    for (const AnalyticsLog& log : logs) {
        ++t.logs;
        t.sessions += log.sessions();
        t.events += log.events();
        t.skipped += log.SkippedCount();
        // The divisor for the funnel's share line; logs without level records are kept out so that
        // they do not lower the share.
        if (!log.levels().empty()) ++t.logsWithLevels;
        for (const auto& [n, level] : log.levels()) {
            t.levels[n] += level;
            // A log has one entry per level, so it adds at most 1 here however often the level was
            // started; three starts in one log raise starts by 3 and reached by 1.
            if (level.starts > 0) ++t.reached[n];
        }
        for (const auto& [n, item] : log.items()) t.items[n] += item;
        for (const auto& [n, b] : log.bonusLevels()) t.bonus += b;
        for (const auto& [n, c] : log.challenges()) t.challenges += c;
        for (const auto& [name, count] : log.designEvents()) t.design[name] += count;
        t.coins += log.Coins();
        // A negative figure means it is not known, while 0 is a real balance. The comma keeps the
        // sum and its count under the same condition.
        if (log.walletCoins >= 0) t.wallet += log.walletCoins, ++t.walletLogs;
        if (log.adsViewed >= 0) t.ads += log.adsViewed, ++t.adsLogs;
        if (log.ledgerFound()) {
            t.ledger += log.ledger();
            ++t.ledgerLogs;
            // Kept apart from t.wallet because coins outside the ledger can only be worked out
            // from the wallets of saves that have one. With three saves and two ledgers, wallet
            // may cover three and ledgerWallet two.
            if (log.walletCoins >= 0) t.ledgerWallet += log.walletCoins, ++t.ledgerWalletLogs;
        }
    }
    return t;
}

// Without a ledger, every save's wallet is known and holds at least the logged rewards: the rest
// of it can be shown.
bool HasRestOfWallet(const Totals& t) {
    // One unknown wallet would make the remainder too small, so every log must have one. The last
    // test keeps the remainder from going negative, which happens when more was spent than the
    // other income brought in.
    return t.ledgerLogs == 0 && t.walletLogs == t.logs && t.wallet >= t.coins.Total();
}

// With a ledger in every save and every wallet known: the coins the ledger does not account for
// (from before the save kept one, or still in the air when the game was closed).
long long NotInLedger(const Totals& t) {
    // A mixed set gives no usable difference, so 0 stands both for nothing left over and for not
    // known; callers show the row and its footnote only above 0.
    if (t.ledgerLogs != t.logs || t.ledgerWalletLogs != t.logs) return 0;
    // With 500 in the wallets, 700 earned and 300 spent, the ledger accounts for 400 and 100 is
    // left. A ledger that accounts for more than the wallets hold gives 0.
    return std::max(0LL, t.ledgerWallet - (t.ledger.Earned() - t.ledger.spent));
}

// Sums and counts are carried instead of means, so that matches can be merged with += and still be
// averaged correctly.
double MeanMatch(const LedgerTally::Matches& m) {
    return m.count > 0 ? m.sum / m.count : 0.0;
}

ItemTally AllItems(const Totals& t) {
    ItemTally all;
    for (const ItemTally& item : t.items) all += item;
    return all;
}

// Fails over all finished attempts: 3 fails and 1 pass give 0.75. With nothing finished it gives
// 0, which looks the same as no failures, so callers that must tell the two apart test the counts
// first.
double FailRate(int fails, int passes) {
    return fails + passes > 0 ? static_cast<double>(fails) / (fails + passes) : 0.0;
}

// Per level, the spread over the logs of one figure (a log without that figure for a level is left out).
template <class Figure>
std::vector<Band> LevelBands(const std::vector<AnalyticsLog>& logs, Figure figure) {
    std::vector<Band> bands(LevelCount());
    for (int n = 0; n < LevelCount(); ++n) {
        std::vector<double> values;
        for (const AnalyticsLog& log : logs) {
            // figure fills value only when it returns true; the order of the && keeps a missing
            // level from being dereferenced and an unset value from being used.
            auto it = log.levels().find(n);
            double value;
            if (it != log.levels().end() && figure(it->second, value)) values.push_back(value);
        }
        // Each log gives at most one value, so a save with many attempts weighs no more in the
        // band than one with few. A level without values still gets its entry, which keeps the
        // index equal to the level number.
        bands[n] = BandOf(std::move(values));
    }
    return bands;
}

void FunnelChart(std::ostringstream& out, const Totals& t) {
    const int count = LevelCount();
    int most = 0;
    for (const LevelTally& level : t.levels) most = std::max(most, level.starts);
    // The scale is taken from starts alone; both kinds of column use it, so they can be compared
    // by height.
    const double top = NiceMax(most);
    const double slot = kPlotWidth / count;
    OpenChart(out, "Level funnel: starts and completes per level, share of the logs that reached it");
    LeftAxis(out, CountTicks(top), top);
    RightPercentAxis(out);
    for (int n = 0; n < count; ++n) {
        const LevelTally& level = t.levels[n];
        double x = SlotX(n, count);
        if (level.starts > 0)
            Column(out, "starts", x, slot * 0.8, ValueY(level.starts, top), kStartsColor,
                   "level " + std::to_string(n) + ": " + std::to_string(level.starts) + " starts");
        // Drawn after the starts and narrower, 50 % of the slot against 80 %, so the starts column
        // stays visible on both sides.
        if (level.completes > 0)
            Column(out, "completes", x, slot * 0.5, ValueY(level.completes, top), kCompletesColor,
                   "level " + std::to_string(n) + ": " + std::to_string(level.completes) + " completes");
    }
    // Guards the division below. Bonus or design events can be logged without a single level
    // record, and then there is no share to draw.
    if (t.logsWithLevels > 0) {
        out << "<polyline fill=\"none\" stroke=\"" << kShareColor << "\" stroke-width=\"2.5\" points=\"";
        // Scaled to 1 for the right-hand axis, not to top. A level started in 3 of 4 logs sits at
        // 0.75, and a level no log reached still gets a point, on the floor.
        for (int n = 0; n < count; ++n)
            out << Num(SlotX(n, count)) << ","
                << Num(ValueY(static_cast<double>(t.reached[n]) / t.logsWithLevels, 1)) << " ";
        out << "\"/>\n";
    }
    SlotAxis(out, count, 5, "level");
    out << "</svg>\n";
}

// Bands of one figure per level: the lowest to the highest log as a filled band, the median as a line.
void BandChart(std::ostringstream& out, const std::string& label, const std::vector<Band>& bands, double top,
               const std::vector<std::pair<double, std::string>>& ticks, const char* fill,
               const char* stroke) {
    const int count = static_cast<int>(bands.size());
    OpenChart(out, label);
    LeftAxis(out, ticks, top);
    // Contiguous runs of levels with figures, each one band polygon and one median line.
    for (int first = 0; first < count;) {
        // A level without figures breaks the band, so the chart shows a gap there and not a false
        // 0. Counts of 1, 1, 0, 1 give two runs: levels 0 to 1, and level 3 alone.
        if (bands[first].count == 0) {
            ++first;
            continue;
        }
        int last = first;
        while (last + 1 < count && bands[last + 1].count > 0) ++last;
        // Only used when a run is a single level: one x position has no width, so the band is
        // drawn as a box reaching 30 % of a slot to each side.
        const double half = kPlotWidth / count * 0.3;
        // The outline has the fill's colour so that a band with equal high and low, as with a
        // single log, still shows as a strip 3 units thick and does not vanish.
        out << "<polygon class=\"band\" fill=\"" << fill << "\" stroke=\"" << fill
            << "\" stroke-width=\"3\" stroke-linejoin=\"round\" points=\"";
        // The upper edge runs left to right and the loop after it brings the lower edge back right
        // to left, which makes one closed outline; the same direction twice would cross the
        // polygon over itself. A single level gives two corners in each loop.
        for (int n = first; n <= last; ++n) {
            double x = SlotX(n, count);
            if (first == last) out << Num(x - half) << "," << Num(ValueY(bands[n].high, top)) << " ";
            out << Num(first == last ? x + half : x) << "," << Num(ValueY(bands[n].high, top)) << " ";
        }
        for (int n = last; n >= first; --n) {
            double x = SlotX(n, count);
            if (first == last) out << Num(x + half) << "," << Num(ValueY(bands[n].low, top)) << " ";
            out << Num(first == last ? x - half : x) << "," << Num(ValueY(bands[n].low, top)) << " ";
        }
        out << "\"/>\n";
        out << "<polyline class=\"median\" fill=\"none\" stroke=\"" << stroke
            << "\" stroke-width=\"2.5\" points=\"";
        for (int n = first; n <= last; ++n)
            out << Num(SlotX(n, count)) << "," << Num(ValueY(bands[n].mid, top)) << " ";
        out << "\"/>\n";
        // A median line with one point has nothing to draw, so the dots are what makes a lone
        // level visible.
        for (int n = first; n <= last; ++n)
            out << "<circle cx=\"" << Num(SlotX(n, count)) << "\" cy=\"" << Num(ValueY(bands[n].mid, top))
                << "\" r=\"3\" fill=\"" << stroke << "\"/>\n";
        first = last + 1;
    }
    SlotAxis(out, count, 5, "level");
    out << "</svg>\n";
}

void ItemChart(std::ostringstream& out, const Totals& t) {
    const int count = ItemCount();
    const double slot = kPlotWidth / count;
    OpenChart(out, "Fail rate per item");
    LeftAxis(out, {{0, "0 %"}, {0.5, "50 %"}, {1, "100 %"}}, 1);
    for (int i = 0; i < count; ++i) {
        const ItemTally& item = t.items[i];
        // An item that never failed has no bar, so it looks the same here as one that was never
        // played.
        if (item.fails == 0) continue;
        // The least width keeps bars visible when there are many items: above 472 of them, 90 % of
        // a slot is under 1.5 units, and neighbouring bars may then overlap.
        Column(out, nullptr, SlotX(i, count), std::max(slot * 0.9, 1.5),
               ValueY(FailRate(item.fails, item.completes), 1), kItemColor,
               "item " + std::to_string(i) + ": " + std::to_string(item.fails) + " fails, " +
                   std::to_string(item.completes) + " passes, " + std::to_string(item.retries) + " retries");
    }
    SlotAxis(out, count, 20, "item");
    out << "</svg>\n";
}

struct BarRow {
    std::string label;
    long long value;
    const char* color;
    long long under = -1;  // a second, darker bar drawn over the first (when not -1)
    const char* underColor = nullptr;
};

// Horizontal bars, one row each, scaled to the largest.
void BarChart(std::ostringstream& out, const std::string& label, const std::vector<BarRow>& rows) {
    // Starts at 1 so that rows which are all zero do not lead to a division by zero.
    long long most = 1;
    for (const BarRow& row : rows) most = std::max(most, row.value);
    // 220 units on the left hold the row names and 140 on the right the numbers, which leaves 540
    // for the longest bar; 50 out of a largest value of 200 is 135 wide.
    const double rowHeight = 34, labelWidth = 220, barWidth = kWidth - labelWidth - 140;
    // The height grows with the rows, so this chart writes its own svg tag and does not use
    // OpenChart with its fixed size and plot frame.
    const double height = rows.size() * rowHeight + 8;
    out << "<svg class=\"chart\" width=\"" << kWidth << "\" height=\"" << height << "\" viewBox=\"0 0 "
        << kWidth << " " << height << "\" role=\"img\" aria-label=\"" << EscapeHtml(label) << "\">\n";
    // Draws one bar and returns its width, by which the number after it is placed. A small value
    // is widened to 2 units so that it can be seen; zero draws nothing but still returns 2, so its
    // number stays in line.
    auto bar = [&](double y, long long value, const char* color) {
        double w = barWidth * static_cast<double>(value) / static_cast<double>(most);
        if (value > 0)
            out << "<rect x=\"" << labelWidth << "\" y=\"" << Num(y + 4) << "\" width=\""
                << Num(std::max(w, 2.0)) << "\" height=\"" << rowHeight - 10 << "\" fill=\"" << color
                << "\"/>\n";
        return std::max(w, 2.0);
    };
    for (size_t r = 0; r < rows.size(); ++r) {
        const BarRow& row = rows[r];
        double y = 4 + r * rowHeight;
        out << "<text x=\"" << labelWidth - 8 << "\" y=\"" << Num(y + 20) << "\" text-anchor=\"end\">"
            << EscapeHtml(row.label) << "</text>\n";
        // The main bar goes first, because the second one is painted over its left part. Only the
        // main bar's width is kept, so the number stands behind the longer bar as long as under is
        // not above value.
        double w = bar(y, row.value, row.color);
        if (row.under >= 0) bar(y, row.under, row.underColor);
        out << "<text x=\"" << Num(labelWidth + w + 8) << "\" y=\"" << Num(y + 20) << "\">"
            << (row.under >= 0 ? std::to_string(row.under) + " of " : "") << row.value << "</text>\n";
    }
    out << "</svg>\n";
}

void CoinChart(std::ostringstream& out, const Totals& t) {
    std::vector<BarRow> rows;
    // One ledger is enough to switch to the ledger's sources. The logged rewards are then not
    // shown beside them, since claims, bonus stitches and challenges would appear twice.
    if (t.ledgerLogs > 0) {
        // Indexed by the ledger's source number, so the order must be that of the sources in
        // LedgerTally. A new source needs a label here: a missing one would leave a null pointer,
        // which cannot become the row's string.
        const char* labels[LedgerTally::kSources] = {"Claims",
                                                     "Tripled claims (video)",
                                                     "Money bag (video)",
                                                     "Gold rush stitches",
                                                     "Bonus stitches",
                                                     "Challenges"};
        for (int i = 0; i < LedgerTally::kSources; ++i)
            rows.push_back({labels[i], t.ledger.earned[i], kCoinColor});
        rows.push_back({"Spent in the shop", t.ledger.spent, kSpentColor});
        // The star points to a footnote that ReportPage writes under the same condition, so the
        // two have to change together; the same goes for the rest of the wallet below.
        if (long long rest = NotInLedger(t); rest > 0)
            rows.push_back({"Not in the ledger *", rest, kRestColor});
    } else {
        rows = {
            {"Claims (200 a customer)", t.coins.claims, kCoinColor},
            {"Bonus stitches", t.coins.bonusStitches, kCoinColor},
            {"Challenges (200 each)", t.coins.challenges, kCoinColor},
        };
        if (HasRestOfWallet(t))
            rows.push_back({"Rest of the wallet *", t.wallet - t.coins.Total(), kRestColor});
    }
    BarChart(out, "Coins by source", rows);
}

void RewardedChart(std::ostringstream& out, const Totals& t) {
    std::vector<BarRow> rows;
    // Each row holds two figures, shown as the full bar and paid drawn over it: 8 shown and 5 paid
    // read "5 of 8".
    for (int i = 0; i < LedgerTally::kPlacements; ++i)
        rows.push_back({LedgerTally::kPlacementNames[i], t.ledger.rewardedShown[i], kShownColor,
                        t.ledger.rewardedPaid[i], kPaidColor});
    BarChart(out, "Rewarded videos by placement: shown and paid out", rows);
}

void InterstitialChart(std::ostringstream& out, const Totals& t) {
    const int count = LevelCount();
    int most = 0;
    for (const auto& [n, shown] : t.ledger.interstitials) most = std::max(most, shown);
    const double top = NiceMax(most);
    OpenChart(out, "Interstitials per level");
    LeftAxis(out, CountTicks(top), top);
    // The map holds only levels that have interstitials, so the others get no column. A level
    // number past the table has no slot and is not drawn.
    for (const auto& [n, shown] : t.ledger.interstitials)
        if (n < count)
            Column(out, "interstitials", SlotX(n, count), kPlotWidth / count * 0.7, ValueY(shown, top),
                   kInterstitialColor,
                   "level " + std::to_string(n) + ": " + std::to_string(shown) + " interstitials");
    SlotAxis(out, count, 5, "level");
    out << "</svg>\n";
}

// Per level, the spread over the logs with a ledger of their average match.
std::vector<Band> MatchBands(const std::vector<AnalyticsLog>& logs) {
    std::vector<Band> bands(LevelCount());
    for (int n = 0; n < LevelCount(); ++n) {
        std::vector<double> values;
        for (const AnalyticsLog& log : logs) {
            // Works as LevelBands does, but on the ledger's matches, which are kept apart from the
            // level tallies. A log averages its own attempts first: a sum of 1.8 over 2 attempts
            // enters as 0.9.
            auto it = log.ledger().matches.find(n);
            // A level without attempts must stay out, because MeanMatch would give 0 and pull the
            // band down to the floor.
            if (it != log.ledger().matches.end() && it->second.count > 0)
                values.push_back(MeanMatch(it->second));
        }
        bands[n] = BandOf(std::move(values));
    }
    return bands;
}

// Stands in for each of the sections that need a ledger. It is written without escaping, so its
// wording must stay valid HTML.
const char* kNoLedger =
    "There is no ledger (ledger.jsonl) beside the analytics log: the save was played by a version of the "
    "game that kept none. The ledger's figures (the average match, coins by source and spent in the shop, "
    "rewarded videos by placement, interstitials) are missing.";

// Escapes both texts itself, so callers pass them plain.
void Figure(std::ostringstream& out, const std::string& value, const std::string& label) {
    out << "<div class=\"figure\"><b>" << EscapeHtml(value) << "</b><span>" << EscapeHtml(label)
        << "</span></div>\n";
}

// Goes unescaped into the page's style element. The 920 units of main leave room for the charts'
// 900. The fill on svg.chart is inherited by text without a colour of its own, while bars and
// lines override it with their attributes; class names such as starts, band and median have no
// rule here.
const char* kStyle = R"(
body { font: 14px/1.4 "DejaVu Sans", Verdana, sans-serif; color: #222; background: #fff; margin: 0; }
main { width: 920px; margin: 0 auto; padding: 16px 20px 40px; }
h1 { font-size: 24px; margin: 4px 0; }
h2 { font-size: 17px; margin: 22px 0 4px; }
p { margin: 4px 0; }
.sub, .note { color: #666; }
.figures { display: flex; flex-wrap: wrap; gap: 8px; margin: 12px 0; }
.figure { flex: 1; border: 1px solid #ddd; border-radius: 6px; padding: 6px 10px; }
.figure b { display: block; font-size: 18px; white-space: nowrap; }
.figure span { color: #666; font-size: 12px; }
svg.chart { display: block; font-size: 11px; fill: #444; }
.key { display: inline-block; width: 12px; height: 12px; margin: 0 4px 0 12px; vertical-align: -1px; }
table { border-collapse: collapse; margin: 6px 0; }
td, th { border-bottom: 1px solid #eee; padding: 2px 10px 2px 0; text-align: right; }
td:first-child, th:first-child { text-align: left; }
.empty { font-size: 18px; margin: 40px 0; }
.warn { color: #a04000; }
)";

// Must be given the same colour constant as the chart below it, since nothing else ties the key to
// the drawing.
std::string Key(const char* color, const std::string& label) {
    return std::string("<span class=\"key\" style=\"background:") + color + "\"></span>" + EscapeHtml(label);
}

void LogsTable(std::ostringstream& out, const std::vector<AnalyticsLog>& logs) {
    out << "<table><tr><th>log</th><th>sessions</th><th>events</th><th>levels finished</th><th>skipped "
           "lines</th></tr>\n";
    for (const AnalyticsLog& log : logs) {
        int finished = 0;
        // Counts completions, so a level finished twice adds 2.
        for (const auto& [n, level] : log.levels()) finished += level.completes;
        out << "<tr><td>" << EscapeHtml(log.source().empty() ? "(standard input)" : log.source());
        if (!log.found()) out << " <span class=\"warn\">(no analytics log)</span>";
        out << "</td><td>" << log.sessions() << "</td><td>" << log.events() << "</td><td>" << finished
            << "</td><td>" << log.SkippedCount() << "</td></tr>\n";
    }
    out << "</table>\n";
    // Kept out of the table so that messages of any length have the full width; they follow the
    // order of the rows.
    for (const AnalyticsLog& log : logs) {
        for (const std::string& warning : log.Warnings())
            out << "<p class=\"warn\">" << EscapeHtml(warning) << "</p>\n";
        for (const std::string& problem : log.problems())
            out << "<p class=\"warn\">" << EscapeHtml(problem) << "</p>\n";
    }
}

}  // namespace

// Each input character is looked at once, so the ampersand of a replacement is not escaped again.
// Running the result through a second time would do just that and show the entity itself, so text
// must come in plain. Both quote marks are covered, so the result fits inside attributes as well
// as between tags. Bytes of multi-byte UTF-8 characters pass through the default case unchanged.
std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string ReportPage(const std::vector<AnalyticsLog>& logs) {
    const Totals t = Sum(logs);
    const ItemTally items = AllItems(t);
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=960\">\n<title>Knit Shop report</title>\n<style>"
        << kStyle << "</style>\n</head>\n<body>\n<main>\n<h1>Knit Shop: the campaign in numbers</h1>\n";
    out << "<p class=\"sub\">From the analytics log of " << t.logs << (t.logs == 1 ? " save" : " saves");
    // The name is only given for a single log; with more, the table at the end of the page tells
    // them apart. The test also keeps front() from being called on an empty list.
    if (t.logs == 1) out << " (" << EscapeHtml(logs.front().source()) << ")";
    out << ".</p>\n";

    // This also covers an empty list of logs. The table is still written, because its warnings may
    // explain why nothing was counted.
    if (t.events == 0) {
        out << "<p class=\"empty\">The analytics log is empty: nothing has been played yet, so there is "
               "nothing to show.</p>\n";
        LogsTable(out, logs);
        out << "</main>\n</body>\n</html>\n";
        return out.str();
    }

    int levelsFinished = 0, levelsStarted = 0;
    for (const LevelTally& level : t.levels) levelsFinished += level.completes, levelsStarted += level.starts;
    out << "<div class=\"figures\">\n";
    Figure(out, std::to_string(t.sessions), "sessions");
    Figure(out, std::to_string(levelsFinished) + " / " + std::to_string(levelsStarted),
           "levels finished / started");
    Figure(out, std::to_string(items.completes) + " / " + std::to_string(items.starts),
           "items passed / started");
    Figure(out, Percent(FailRate(items.fails, items.completes)), "of finished items failed");
    Figure(out, std::to_string(items.retries), "item retries");
    // The label changes with the source, because the ledger also records income that the logged
    // rewards leave out, such as gold rush and the money bag.
    if (t.ledgerLogs > 0)
        Figure(out, std::to_string(t.ledger.Earned()), "coins earned (ledger)");
    else
        Figure(out, std::to_string(t.coins.Total()), "coins from logged rewards");
    out << "</div>\n";

    out << "<h2>Level funnel</h2>\n<p>" << Key(kStartsColor, "starts") << Key(kCompletesColor, "completes")
        << Key(kShareColor, "share of the logs that reached the level (right axis)") << "</p>\n";
    FunnelChart(out, t);

    // With one log the lowest, highest and median are the same, so the key does not speak of a
    // spread.
    const std::string across = t.logs > 1 ? "lowest to highest log, line: median" : "one log";
    out << "<h2>Items failed per level</h2>\n<p>" << Key(kFailBandColor, across)
        << " &middot; failed items of all items finished in the level</p>\n";
    BandChart(out, "Share of the items failed per level",
              LevelBands(logs,
                         [](const LevelTally& l, double& v) {
                             // A level with no finished item is left out, so it becomes a gap in
                             // the band and not a failure rate of 0 %. With 3 fails and 9 passes
                             // the figure is 0.25.
                             if (l.itemFails + l.itemPasses == 0) return false;
                             v = FailRate(l.itemFails, l.itemPasses);
                             return true;
                         }),
              1, {{0, "0 %"}, {0.5, "50 %"}, {1, "100 %"}}, kFailBandColor, kFailLineColor);

    out << "<h2>Average match per level</h2>\n";
    if (t.ledgerLogs == 0) {
        out << "<p class=\"note\">" << kNoLedger << "</p>\n";
    } else {
        // Chosen by the number of ledgers, because only those logs feed this band: two logs with
        // one ledger must read as one log.
        out << "<p>" << Key(kMatchBandColor, t.ledgerLogs > 1 ? across : std::string("one log"))
            << " &middot; the mean match of every finished attempt at the level's items, failed ones "
               "included "
               "(from the ledger)</p>\n";
        BandChart(out, "Average match per level", MatchBands(logs), 1,
                  {{0, "0 %"}, {0.5, "50 %"}, {1, "100 %"}}, kMatchBandColor, kMatchLineColor);
    }

    // The log's mean time: 240 seconds over 3 timed completions give 80. Completions without a
    // time are not in the divisor, and a level with none of them is a gap.
    const std::vector<Band> times = LevelBands(logs, [](const LevelTally& l, double& v) {
        if (l.timedCompletes == 0) return false;
        v = static_cast<double>(l.seconds) / l.timedCompletes;
        return true;
    });
    double slowest = 0;
    for (const Band& b : times) slowest = std::max(slowest, b.count ? b.high : 0.0);
    // The bands are worked out before the heading because the axis depends on them. A slowest time
    // of 80 seconds gives a top of 100, labelled "50 s" at the middle and "1:40 min" at the top.
    const double timeTop = NiceMax(slowest);
    out << "<h2>Time per level</h2>\n<p>" << Key(kTimeBandColor, across)
        << " &middot; from the level's start to its last item, on the log's clock</p>\n";
    BandChart(out, "Time from start to finish per level", times, timeTop,
              {{0, "0"}, {timeTop / 2, Duration(timeTop / 2)}, {timeTop, Duration(timeTop)}}, kTimeBandColor,
              kTimeLineColor);

    out << "<h2>Fail rate per item</h2>\n<p>" << Key(kItemColor, "failed attempts of all finished attempts")
        << "</p>\n";
    ItemChart(out, t);
    std::vector<int> worst;
    // Items with retries but no failures are listed too, though ItemChart draws no bar for them.
    for (int i = 0; i < ItemCount(); ++i)
        if (t.items[i].fails > 0 || t.items[i].retries > 0) worst.push_back(i);
    // Ranked by trouble in total and not by rate: 3 fails and 2 retries come before 4 fails and no
    // retry. The stable sort keeps equal items in number order, so the same logs always give the
    // same table.
    std::stable_sort(worst.begin(), worst.end(), [&](int a, int b) {
        const ItemTally &x = t.items[a], &y = t.items[b];
        return x.fails + x.retries > y.fails + y.retries;
    });
    if (worst.size() > 10) worst.resize(10);
    if (worst.empty()) {
        out << "<p>No item was failed or retried.</p>\n";
    } else {
        out << "<table><tr><th>item</th><th>starts</th><th>passes</th><th>fails</th><th>retries</th><th>fail "
               "rate</th></tr>\n";
        for (int i : worst) {
            const ItemTally& item = t.items[i];
            out << "<tr><td>item " << i << "</td><td>" << item.starts << "</td><td>" << item.completes
                << "</td><td>" << item.fails << "</td><td>" << item.retries << "</td><td>"
                << Percent(FailRate(item.fails, item.completes)) << "</td></tr>\n";
        }
        out << "</table>\n";
    }

    out << "<h2>Coins</h2>\n";
    CoinChart(out, t);
    if (t.ledgerLogs > 0) {
        out << "<p class=\"note\">From the ledger: every credit with its source, written when the coins "
               "are granted, and every purchase in the shop.";
        // Says how much of the data the bars cover, since a log without a ledger adds nothing to
        // them.
        if (t.ledgerLogs < t.logs)
            out << " " << t.logs - t.ledgerLogs << " of the " << t.logs
                << " saves have no ledger; their coins are not in these bars.";
        // The footnote for the starred row of CoinChart, so it must use the same test.
        if (NotInLedger(t) > 0)
            out << " * The wallets now less what the ledger accounts for: coins from before the save kept a "
                   "ledger, or still in the air when the game was closed.";
        out << "</p>\n";
    } else {
        out << "<p class=\"note\">" << kNoLedger
            << " The bars are the fixed rewards of the logged analytics events.";
        if (HasRestOfWallet(t))
            out << " * The wallet now less the logged rewards: what the tripled claims, the money bag and "
                   "gold "
                   "rushes brought, less what the shop took, as far as the log goes back to the save's first "
                   "session.";
        out << "</p>\n";
    }
    // Shown if at least one log knows either figure. The sums cover only the logs that do, and the
    // comma is written only when both parts are there.
    if (t.walletLogs > 0 || t.adsLogs > 0) {
        out << "<p>In the " << (t.logs == 1 ? "save" : "saves") << " now: ";
        if (t.walletLogs > 0) out << t.wallet << " coins in the wallet";
        if (t.walletLogs > 0 && t.adsLogs > 0) out << ", ";
        if (t.adsLogs > 0) out << t.ads << " rewarded videos paid out (all placements)";
        out << ".</p>\n";
    }

    out << "<h2>Rewarded videos by placement</h2>\n";
    if (t.ledgerLogs == 0) {
        out << "<p class=\"note\">" << kNoLedger << "</p>\n";
    } else {
        out << "<p>" << Key(kShownColor, "shown") << Key(kPaidColor, "paid out (watched to the end)")
            << "</p>\n";
        RewardedChart(out, t);
        // Bonus and challenge levels have no slot on the campaign's level axis, so their counts
        // are given in words.
        out << "<h2>Interstitials per level</h2>\n<p>" << Key(kInterstitialColor, "interstitials shown")
            << " &middot; counted for the level last started; " << t.ledger.bonusInterstitials
            << " more in bonus levels, " << t.ledger.challengeInterstitials << " in challenge levels</p>\n";
        InterstitialChart(out, t);
    }

    out << "<h2>Bonus and challenge levels, tools, sessions</h2>\n<table><tr><th></th><th>starts</th>"
           "<th>completes</th><th>fails</th></tr>\n";
    out << "<tr><td>bonus levels</td><td>" << t.bonus.starts << "</td><td>" << t.bonus.completes
        << "</td><td>" << t.bonus.fails << "</td></tr>\n";
    out << "<tr><td>challenge levels</td><td>" << t.challenges.starts << "</td><td>" << t.challenges.completes
        << "</td><td>" << t.challenges.fails << "</td></tr>\n</table>\n";
    out << "<table><tr><th>design event</th><th>count</th></tr>\n";
    if (t.design.empty()) out << "<tr><td>(none)</td><td>0</td></tr>\n";
    // The map is sorted by name, so the rows come in the same order on every run.
    for (const auto& [name, count] : t.design)
        out << "<tr><td>" << EscapeHtml(name == "KnitToolUsed" ? "KnitToolUsed (the unpick tool)" : name)
            << "</td><td>" << count << "</td></tr>\n";
    out << "</table>\n";
    out << "<h2>Logs</h2>\n";
    LogsTable(out, logs);
    out << "</main>\n</body>\n</html>\n";
    return out.str();
}

// Builds its own Totals in the same way as ReportPage, so the two agree for the same logs. The
// result is plain text, and nothing in it is escaped.
std::string ReportSummary(const std::vector<AnalyticsLog>& logs) {
    const Totals t = Sum(logs);
    const ItemTally items = AllItems(t);
    std::ostringstream out;
    out << "logs: " << t.logs << ", sessions: " << t.sessions << ", events: " << t.events
        << ", skipped lines: " << t.skipped << "\n";
    if (t.events == 0) {
        out << "the analytics log is empty\n";
        return out.str();
    }
    int levelsReached = 0, levelsStarted = 0, levelsFinished = 0;
    for (int n = 0; n < LevelCount(); ++n) {
        // Counts a level once if any log started it, so it can be compared with LevelCount(),
        // which the sum of starts cannot.
        if (t.reached[n] > 0) ++levelsReached;
        levelsStarted += t.levels[n].starts;
        levelsFinished += t.levels[n].completes;
    }
    out << "levels: " << levelsStarted << " started, " << levelsFinished << " finished, " << levelsReached
        << " of " << LevelCount() << " reached\n";
    out << "bonus levels: " << t.bonus.completes << " of " << t.bonus.starts
        << " finished; challenges: " << t.challenges.completes << " of " << t.challenges.starts
        << " passed\n";
    out << "items: " << items.starts << " started, " << items.completes << " passed, " << items.fails
        << " failed (" << Percent(FailRate(items.fails, items.completes)) << "), " << items.retries
        << " retries";
    int worst = -1;
    // Goes by fails alone, unlike the page's table, which adds retries. The strict comparison
    // keeps the lowest item number on a tie, and testing worst below 0 first keeps -1 from being
    // used as an index.
    for (int i = 0; i < ItemCount(); ++i)
        if (t.items[i].fails > 0 && (worst < 0 || t.items[i].fails > t.items[worst].fails)) worst = i;
    if (worst >= 0)
        out << "; most failed: item " << worst << " (" << t.items[worst].fails << " of "
            << t.items[worst].fails + t.items[worst].completes << ")";
    out << "\n";
    // Printed with or without a ledger. The ledger's line further down covers claims, bonus
    // stitches and challenges as well, so the two must not be added.
    out << "coins from logged rewards: " << t.coins.Total() << " (claims " << t.coins.claims
        << ", bonus stitches " << t.coins.bonusStitches << ", challenges " << t.coins.challenges << ")\n";
    if (t.ledgerLogs == 0) {
        out << "ledger: missing (no ledger.jsonl); average match, coins by source, shop, rewarded videos by "
               "placement and interstitials are not known\n";
        return out.str();
    }
    const LedgerTally& l = t.ledger;
    out << "ledger: " << l.lines << " lines in " << t.ledgerLogs << " of " << t.logs << " logs\n";
    // Merges sums and counts, so every attempt weighs the same, unlike the chart's one mean per
    // log. Two attempts with a sum of 1.8 and eight with 4.0 give 5.8 / 10, or 58 %, where the
    // mean of the two means would be 70 %. Bonus and challenge levels are included here but not in
    // the chart.
    LedgerTally::Matches all = l.bonusMatches;
    all += l.challengeMatches;
    for (const auto& [n, m] : l.matches) all += m;
    out << "average match: " << Percent(MeanMatch(all)) << " over " << all.count << " finished items\n";
    out << "coins earned: " << l.Earned() << " (claims " << l.earned[LedgerTally::Claim]
        << ", tripled claims " << l.earned[LedgerTally::RewardedClaim] << ", money bag "
        << l.earned[LedgerTally::MoneyBag] << ", gold rush " << l.earned[LedgerTally::GoldRush]
        << ", bonus stitches " << l.earned[LedgerTally::BonusStitches] << ", challenges "
        << l.earned[LedgerTally::Challenge] << "); spent in the shop: " << l.spent << " (" << l.purchases
        << " purchases)\n";
    int shown = 0, paid = 0;
    std::string placements;
    // One pass gathers the totals and the list in brackets, which has to be complete before the
    // line is written. A placement with 5 paid of 8 shown reads "5/8" after its name.
    for (int i = 0; i < LedgerTally::kPlacements; ++i) {
        shown += l.rewardedShown[i];
        paid += l.rewardedPaid[i];
        placements += std::string(i ? ", " : "") + LedgerTally::kPlacementNames[i] + " " +
                      std::to_string(l.rewardedPaid[i]) + "/" + std::to_string(l.rewardedShown[i]);
    }
    out << "rewarded videos: " << paid << " paid of " << shown << " shown (" << placements << ")\n";
    int most = -1;
    // The map runs in ascending level order and the comparison is strict, so the lowest level wins
    // a tie. most stays -1 when there are no entries; testing it first keeps at() from being
    // called with a missing key, and the closing text is then left out.
    for (const auto& [n, count] : l.interstitials)
        if (most < 0 || count > l.interstitials.at(most)) most = n;
    out << "interstitials: " << l.Interstitials();
    if (most >= 0) out << "; most in a level: level " << most << " (" << l.interstitials.at(most) << ")";
    out << "\n";
    return out.str();
}
