/*
 * Turns the game's analytics and ledger logs, one JSON object per line, into tallies per level,
 * item, bonus and challenge. ReadDataDir reads the files and hands their text to ReadText or
 * ReadLedgerText; both go through ReadLines, which gives each usable line to CountEvent or
 * CountLedgerLine. Names and numbers are checked against the PatternManager lists, so those must
 * be filled before anything is read. Event lines must arrive oldest first, because the open level,
 * its start time and the open item carry over from one line, and one file, to the next. Refused
 * lines are kept for Warnings, and files that cannot be read go to fileProblems.
 */
#include "app/report/AnalyticsLog.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <istream>
#include <nlohmann/json.hpp>

#include "content/PatternManager.h"
#include "engine/DataDir.h"
#include "engine/ServiceFiles.h"

namespace {

// The game's lines are about a hundred bytes; anything far longer is not one of them, and is not
// worth handing to the JSON parser.
constexpr size_t kLongestLine = 4096;
// The log rotates at 1 MB; a file many times that size is not the game's log.
constexpr long long kLargestFile = 256LL << 20;

// The level of every item index, from the wish lists (-1 for an item no customer asks for).
const std::vector<int>& ItemLevels() {
    // Built once, on the first call, so later changes to the pattern or wish lists are not seen.
    // An item wished for on several levels keeps the lowest: one listed on levels 2 and 5 gets 2.
    static const std::vector<int> levels = [] {
        std::vector<int> of(PatternManager::patternList.size(), -1);
        for (size_t level = 0; level < PatternManager::clientWishList.size(); ++level)
            for (int item : PatternManager::clientWishList[level])
                if (item >= 0 && static_cast<size_t>(item) < of.size() && of[item] < 0)
                    of[item] = static_cast<int>(level);
        return of;
    }();
    return levels;
}

// Any nonzero cell counts as one stitch whatever its value; an empty grid gives 0.
int StitchCount(const IntGrid& grid) {
    int count = 0;
    for (const auto& row : grid)
        count += static_cast<int>(std::count_if(row.begin(), row.end(), [](int c) { return c != 0; }));
    return count;
}

// "Item_12" with prefix "Item_": 12; -1 when the rest is not a plain decimal number below limit.
int NumberAfter(const std::string& name, const char* prefix, size_t limit) {
    size_t length = std::strlen(prefix);
    if (name.compare(0, length, prefix) != 0) return -1;
    const char* first = name.data() + length;
    const char* last = name.data() + name.size();
    // At most six digits, so the value fits an int, and no leading zero, so each number has a
    // single spelling: "Item_0" passes, "Item_012" does not.
    if (first == last || last - first > 6 || (*first == '0' && last - first > 1)) return -1;
    int value = -1;
    auto [end, ec] = std::from_chars(first, last, value);
    // from_chars accepts a minus sign, hence the test for a negative value; `end != last` refuses
    // trailing text such as "Item_12b".
    if (ec != std::errc() || end != last || value < 0 || static_cast<size_t>(value) >= limit) return -1;
    return value;
}

// The caller must have checked that the text reaches from + count; nothing here tests the length.
bool IsDigits(const std::string& text, size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// Expects characters that IsDigits has passed; anything else would give a meaningless number.
int Field(const std::string& text, size_t from, size_t count) {
    int value = 0;
    for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long long DaysFromCivil(int y, int m, int d) {
    // The year is made to start in March, so that the leap day falls at its end; January and
    // February belong to the year before. 1970-01-01 becomes y = 1969, era 4, yoe 369.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // The day counted from 1 March, which is 0; 1 January is (153 * 10 + 2) / 5 = 306.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years of 146097 days. For 1970-01-01, doe is 134685 + 92 - 3 + 306 = 135080,
    // and 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

}  // namespace

long long ParseUtcSeconds(const std::string& text) {
    // 2026-12-22T10:00:02Z
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return -1;
    // Has to come before the fields are read, since Field trusts its characters to be digits.
    if (!IsDigits(text, 0, 4) || !IsDigits(text, 5, 2) || !IsDigits(text, 8, 2) || !IsDigits(text, 11, 2) ||
        !IsDigits(text, 14, 2) || !IsDigits(text, 17, 2))
        return -1;
    int year = Field(text, 0, 4), month = Field(text, 5, 2), day = Field(text, 8, 2);
    int hour = Field(text, 11, 2), minute = Field(text, 14, 2), second = Field(text, 17, 2);
    // A second of 60 is let through for leap seconds; it gives the same result as the first second
    // of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return -1;
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

// Takes its own copy because it sorts the values. With no values the band keeps its defaults and a
// count of 0.
Band BandOf(std::vector<double> values) {
    Band band;
    band.count = static_cast<int>(values.size());
    if (values.empty()) return band;
    std::sort(values.begin(), values.end());
    band.low = values.front();
    band.high = values.back();
    size_t half = values.size() / 2;
    // An even count has no middle value, so the two around the middle are averaged: 1, 2, 3, 4
    // gives half = 2 and (2 + 3) / 2 = 2.5.
    band.mid = values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
    return band;
}

AnalyticsLog AnalyticsLog::ReadDataDir(const std::string& dataDir) {
    AnalyticsLog log(dataDir);
    const auto readFiles = [&](const char* name,
                               void (AnalyticsLog::*read)(const std::string&, const std::string&)) {
        const std::string current = ServiceFilePath(dataDir, name);
        // The rotated file holds the older lines and goes first, so a level started before the
        // rotation is still open when its completion turns up in the current file.
        for (const std::string& path : {current + ".1", current}) {
            // Looked at before it is opened: opening a FIFO would wait for a writer.
            struct stat st;
            if (::stat(path.c_str(), &st) != 0) {
                // A missing file is normal, for example when the log has not rotated yet, and is
                // not reported.
                if (errno != ENOENT && errno != ENOTDIR)
                    log.fileProblems.push_back(path + ": " + std::strerror(errno));
                continue;
            }
            if (!S_ISREG(st.st_mode)) {
                log.fileProblems.push_back(path + ": not a regular file");
                continue;
            }
            if (st.st_size > kLargestFile) {
                log.fileProblems.push_back(path + ": too large to be one of the game's logs (" +
                                           std::to_string(st.st_size) + " bytes)");
                continue;
            }
            std::string text;
            // The file can change between the stat and this read, so the size limit is passed on
            // again and a file that has gone by now is again no problem.
            int status = ReadServiceFile(path, &text, kLargestFile);
            if (status == ENOENT || status == ENOTDIR) continue;
            if (status != 0) {
                log.fileProblems.push_back(path + ": " + std::strerror(status));
                continue;
            }
            (log.*read)(text, path);
        }
    };
    readFiles("analytics.jsonl", &AnalyticsLog::ReadText);
    readFiles("ledger.jsonl", &AnalyticsLog::ReadLedgerText);
    // The save's own figures, read and never touched: a report must not change the save it reads.
    std::string prefs;
    struct stat st;
    // A save that is missing or cannot be read adds no file problem; walletCoins and adsViewed
    // then keep their initial values.
    if (::stat(PrefsFilePath(dataDir).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_size < kLargestFile && ReadServiceFile(PrefsFilePath(dataDir), &prefs, kLargestFile) == 0) {
        const nlohmann::json store = nlohmann::json::parse(prefs, nullptr, false);
        // Gives -1 for a key that is missing, negative or not an integer, and for a store that did
        // not parse: with exceptions turned off, parse returns a discarded value, which is not an
        // object.
        auto number = [&](const char* key) -> long long {
            if (!store.is_object()) return -1;
            auto it = store.find(key);
            return it != store.end() && it->is_number_integer() && it->get<long long>() >= 0
                       ? it->get<long long>()
                       : -1;
        };
        log.walletCoins = number("Coins");
        log.adsViewed = number("AdsViewed");
    }
    return log;
}

void AnalyticsLog::Read(std::istream& in, const std::string& fileName) {
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ReadText(text, fileName);
}

void AnalyticsLog::ReadText(const std::string& text, const std::string& fileName) {
    // Counts each text handed over, even one that is empty or has no usable line.
    ++filesRead;
    ReadLines(text, fileName, "an analytics event", &AnalyticsLog::CountEvent);
}

void AnalyticsLog::ReadLedgerText(const std::string& text, const std::string& fileName) {
    ++ledgerFilesRead;
    ReadLines(text, fileName, "a ledger line", &AnalyticsLog::CountLedgerLine);
}

// Splits the text into lines and offers each one to `count`, which returns false for a line it
// does not accept. Blank lines are passed over but still numbered, so the numbers reported match
// those an editor shows.
void AnalyticsLog::ReadLines(const std::string& text, const std::string& fileName, const char* notA,
                             bool (AnalyticsLog::*count)(const std::string& line)) {
    SkippedLines skippedHere;
    skippedHere.file = fileName;
    skippedHere.notA = notA;
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its newline.
        if (end == std::string::npos) end = text.size();
        ++number;
        // Copies at most one character more than the limit: enough for an overlong line to fail
        // the size test below without copying all of it. `start` still moves past the whole line.
        const std::string line = text.substr(start, std::min(end - start, kLongestLine + 1));
        start = end + 1;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;  // a blank line says nothing
        if (line.size() <= kLongestLine && (this->*count)(line)) continue;
        ++skippedHere.count;
        // Only the first kLinesKept numbers are stored, so a large foreign file cannot grow the
        // list; the count goes on.
        if (skippedHere.lines.size() < SkippedLines::kLinesKept) skippedHere.lines.push_back(number);
    }
    if (skippedHere.count > 0) skippedLines.push_back(std::move(skippedHere));
}

namespace {

// A line's object and its time ("time" is optional but must be a UTC time when there); false when
// the line is not a JSON object or its time is bad.
bool ParseLine(const std::string& line, nlohmann::json& object, long long& time) {
    object = nlohmann::json::parse(line, nullptr, false);
    if (object.is_discarded() || !object.is_object()) return false;
    // -1 stands for a line without a time, which is accepted. A time that is there but does not
    // parse makes the line bad.
    time = -1;
    auto it = object.find("time");
    if (it == object.end()) return true;
    return it->is_string() && (time = ParseUtcSeconds(it->get_ref<const std::string&>())) >= 0;
}

// The pointer leads into the object, so it is valid only while the object lives unchanged.
const std::string* TextOf(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// An integer from least to most, or -1 when the value is none.
long long IntOf(const nlohmann::json& object, const char* key, long long least, long long most) {
    // A number written with a fraction, such as 5.0, is not an integer here and gives -1. Callers
    // pass a `least` of 0 or more, so that -1 cannot be mistaken for a value.
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return -1;
    const long long value = it->get<long long>();
    return value >= least && value <= most ? value : -1;
}

// The index of text in names, or -1.
template <size_t N>
int IndexOf(const std::string* text, const char* const (&names)[N]) {
    for (size_t i = 0; text && i < N; ++i)
        if (*text == names[i]) return static_cast<int>(i);
    return -1;
}

// The order matters: CountLedgerLine uses the index to pick from `levels` and to tell the kinds of
// interstitial apart.
constexpr const char* kLevelKinds[] = {"level", "bonus", "challenge"};
constexpr const char* kCategories[] = {"needles", "patterns", "backgrounds"};
// No credit or purchase of the game comes near this.
constexpr long long kMostCoins = 1000000;

}  // namespace

// A name's position is its index in `earned`. Fewer names than kSources would leave null pointers,
// which IndexOf must not compare with.
const char* const LedgerTally::kSourceNames[kSources] = {"claim",    "rewardedClaim", "moneyBag",
                                                         "goldRush", "bonusStitches", "challenge"};
const char* const LedgerTally::kPlacementNames[kPlacements] = {"Shop", "EndCoins", "GameCoinFly", "Challenge",
                                                               "GiftBox"};

// Checks every field a record needs before it changes the tally, so a refused line leaves nothing
// half counted. The time has to be valid when present but is not used further.
bool AnalyticsLog::CountLedgerLine(const std::string& line) {
    nlohmann::json entry;
    long long time;
    if (!ParseLine(line, entry, time)) return false;
    const std::string* record = TextOf(entry, "ledger");
    if (!record) return false;
    LedgerTally& t = ledgerTally;
    // The level a credit or an ad belongs to: its kind (0 level, 1 bonus, 2 challenge) and number.
    int kind = IndexOf(TextOf(entry, "kind"), kLevelKinds);
    const size_t levels[] = {PatternManager::clientWishList.size(),
                             PatternManager::bonusLevelsPatternList.size(),
                             PatternManager::challengeLevelsPatternList.size()};
    // An empty list makes the upper bound -1, so no level number is accepted for that kind.
    const long long level =
        kind < 0 ? -1 : IntOf(entry, "level", 0, static_cast<long long>(levels[kind]) - 1);
    const bool hasLevel = kind >= 0 && level >= 0;

    if (*record == "credit") {
        const int source = IndexOf(TextOf(entry, "source"), LedgerTally::kSourceNames);
        const long long coins = IntOf(entry, "coins", 0, kMostCoins);
        if (source < 0 || coins < 0 || !hasLevel) return false;
        t.earned[source] += coins;
    } else if (*record == "spend") {
        // A purchase belongs to no level, so kind and level are not required; category and item
        // are checked but not tallied.
        const long long coins = IntOf(entry, "coins", 0, kMostCoins);
        if (coins < 0 || IndexOf(TextOf(entry, "category"), kCategories) < 0 ||
            IntOf(entry, "item", 0, 99) < 0)
            return false;
        t.spent += coins;
        ++t.purchases;
    } else if (*record == "ad") {
        const std::string* format = TextOf(entry, "format");
        if (!format || !hasLevel) return false;
        // Interstitials are counted per level for ordinary levels, but as one total each for bonus
        // levels and challenges.
        if (*format == "interstitial") {
            (kind == 0   ? t.interstitials[static_cast<int>(level)]
             : kind == 1 ? t.bonusInterstitials
                         : t.challengeInterstitials) += 1;
        } else {
            const int placement = IndexOf(TextOf(entry, "placement"), LedgerTally::kPlacementNames);
            auto paid = entry.find("paid");
            if (*format != "rewarded" || placement < 0 || paid == entry.end() || !paid->is_boolean())
                return false;
            // Shown counts each rewarded ad and paid only those that gave the reward, so paid
            // never exceeds shown.
            ++t.rewardedShown[placement];
            if (paid->get<bool>()) ++t.rewardedPaid[placement];
        }
    } else if (*record == "item") {
        // One number covers three ranges: items from 0, bonus levels from 1000 and challenges from
        // 10000. So 1003 is bonus level 3 and 10002 is challenge 2. The item range is tested
        // first.
        const long long number = IntOf(entry, "analyticsLevel", 0, 10000 + 999);
        auto match = entry.find("match");
        auto passed = entry.find("passed");
        if (number < 0 || match == entry.end() || !match->is_number() || passed == entry.end() ||
            !passed->is_boolean())
            return false;
        const double value = match->get<double>();
        if (!(value >= 0.0 && value <= 1.0)) return false;
        LedgerTally::Matches* matches = nullptr;
        if (number < static_cast<long long>(PatternManager::patternList.size())) {
            if (ItemLevels()[number] >= 0) matches = &t.matches[ItemLevels()[number]];
        } else if (number >= 10000 &&
                   number <
                       10000 + static_cast<long long>(PatternManager::challengeLevelsPatternList.size())) {
            matches = &t.challengeMatches;
        } else if (number >= 1000 &&
                   number < 1000 + static_cast<long long>(PatternManager::bonusLevelsPatternList.size())) {
            matches = &t.bonusMatches;
        }
        // Reached with null for a number outside the three ranges, and for an item that is on no
        // wish list.
        if (!matches) return false;
        ++matches->count;
        matches->sum += value;
    } else {
        return false;
    }
    ++t.lines;
    return true;
}

bool AnalyticsLog::CountEvent(const std::string& line) {
    nlohmann::json event;
    long long time;
    if (!ParseLine(line, event, time)) return false;
    const std::string* kind = TextOf(event, "analytics");
    if (!kind) return false;
    const std::string* status = TextOf(event, "status");
    const std::string* name = TextOf(event, "name");
    // A missing status or name is passed as an empty string, and Count decides whether that kind
    // of event can do without it.
    if (!Count(*kind, status ? *status : std::string(), name ? *name : std::string(), time)) return false;
    ++eventCount;
    return true;
}

// Forgets what was open, so a level or item left unfinished in one session is neither timed nor
// counted as a retry in the next.
void AnalyticsLog::StartSession() {
    ++sessionCount;
    openLevel = -1;
    openLevelTime = -1;
    openItem = -1;
}

bool AnalyticsLog::Count(const std::string& kind, const std::string& status, const std::string& name,
                         long long time) {
    if (kind == "init") {
        StartSession();
        return true;
    }
    if (kind == "design") {
        // The length limit keeps arbitrary long text from becoming a key of designCounts.
        if (name.empty() || name.size() > 64) return false;
        ++designCounts[name];
        return true;
    }
    if (kind != "progression") return false;
    const bool start = status == "Start", complete = status == "Complete", fail = status == "Fail";
    if (!start && !complete && !fail) return false;

    int n;
    if ((n = NumberAfter(name, "Level_", PatternManager::clientWishList.size())) >= 0) {
        if (fail) return false;  // a level never fails, its items do
        LevelTally& level = levelTallies[n];
        if (start) {
            ++level.starts;
            openLevel = n;
            openLevelTime = time;
        } else {
            ++level.completes;
            // Timed only when this level is the open one and both events had a time. A missing
            // time is -1 and fails these tests. A start at 100 and a completion at 160 add 60
            // seconds.
            if (openLevel == n && openLevelTime >= 0 && time >= openLevelTime) {
                ++level.timedCompletes;
                level.seconds += time - openLevelTime;
            }
            // Cleared even when the completion was not timed, so a second one without a new start
            // counts but adds no time.
            openLevel = -1;
        }
        return true;
    }
    if ((n = NumberAfter(name, "Item_", PatternManager::patternList.size())) >= 0) {
        ItemTally& item = itemTallies[n];
        const int levelNumber = ItemLevels()[n];
        LevelTally* level = levelNumber >= 0 ? &levelTallies[levelNumber] : nullptr;
        if (start) {
            ++item.starts;
            // An item stays open after a failure, so starting it again is a retry. Start, Fail,
            // Start, Complete gives 2 starts, 1 fail, 1 retry and 1 completion.
            if (openItem == n) {
                ++item.retries;
                if (level) ++level->retries;
            }
            openItem = n;
        } else if (complete) {
            ++item.completes;
            if (level) ++level->itemPasses;
            openItem = -1;
        } else {
            ++item.fails;
            if (level) ++level->itemFails;
        }
        return true;
    }
    std::map<int, SpecialTally>* special = nullptr;
    if ((n = NumberAfter(name, "Bonus_", PatternManager::bonusLevelsPatternList.size())) >= 0)
        special = &bonusTallies;
    else if ((n = NumberAfter(name, "Challenge_", PatternManager::challengeLevelsPatternList.size())) >= 0)
        special = &challengeTallies;
    if (!special) return false;
    SpecialTally& tally = (*special)[n];
    (start ? tally.starts : complete ? tally.completes : tally.fails) += 1;
    // Any bonus or challenge event closes the open item, so that item's next start is not a retry.
    // The open level and its time are left alone.
    openItem = -1;
    return true;
}

int AnalyticsLog::SkippedCount() const {
    int count = 0;
    for (const SkippedLines& s : skippedLines) count += s.count;
    return count;
}

// Works out the coins from the completions in the analytics events alone; the ledger's credits are
// not used, so the two can be compared.
LogCoins AnalyticsLog::Coins() const {
    LogCoins coins;
    for (const auto& [n, level] : levelTallies)
        coins.claims += static_cast<long long>(level.completes) * kClaimCoins;
    // A bonus level yields one coin per stitch of its pattern: 3 completions of a 40-stitch
    // pattern give 120. The index is in range because Count accepted only numbers within the list.
    for (const auto& [n, bonus] : bonusTallies)
        coins.bonusStitches +=
            static_cast<long long>(bonus.completes) * StitchCount(PatternManager::bonusLevelsPatternList[n]);
    for (const auto& [n, challenge] : challengeTallies)
        coins.challenges += static_cast<long long>(challenge.completes) * kChallengeCoins;
    return coins;
}

std::vector<std::string> AnalyticsLog::Warnings() const {
    std::vector<std::string> warnings;
    for (const SkippedLines& s : skippedLines) {
        std::string lines;
        for (int line : s.lines) lines += (lines.empty() ? "" : ", ") + std::to_string(line);
        // The dots show that more lines were skipped than were kept: 12 skipped with 3, 4 and 9
        // kept reads "3, 4, 9, ...".
        if (s.count > static_cast<int>(s.lines.size())) lines += ", ...";
        // front() needs at least one stored number. ReadLines adds an entry only when it skipped
        // something, which holds as long as kLinesKept is not 0.
        warnings.push_back(s.file + " line " + std::to_string(s.lines.front()) + ": not " + s.notA +
                           " of this game; " + std::to_string(s.count) + (s.count == 1 ? " line" : " lines") +
                           " skipped (" + lines + ")");
    }
    return warnings;
}
