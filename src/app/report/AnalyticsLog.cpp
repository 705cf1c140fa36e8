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
    if (first == last || last - first > 6 || (*first == '0' && last - first > 1)) return -1;
    int value = -1;
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || value < 0 || static_cast<size_t>(value) >= limit) return -1;
    return value;
}

bool IsDigits(const std::string& text, size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

int Field(const std::string& text, size_t from, size_t count) {
    int value = 0;
    for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long long DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

long long ParseUtcSeconds(const std::string& text) {
    // 2026-12-22T10:00:02Z
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return -1;
    if (!IsDigits(text, 0, 4) || !IsDigits(text, 5, 2) || !IsDigits(text, 8, 2) || !IsDigits(text, 11, 2) ||
        !IsDigits(text, 14, 2) || !IsDigits(text, 17, 2))
        return -1;
    int year = Field(text, 0, 4), month = Field(text, 5, 2), day = Field(text, 8, 2);
    int hour = Field(text, 11, 2), minute = Field(text, 14, 2), second = Field(text, 17, 2);
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return -1;
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

Band BandOf(std::vector<double> values) {
    Band band;
    band.count = static_cast<int>(values.size());
    if (values.empty()) return band;
    std::sort(values.begin(), values.end());
    band.low = values.front();
    band.high = values.back();
    size_t half = values.size() / 2;
    band.mid = values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
    return band;
}

AnalyticsLog AnalyticsLog::ReadDataDir(const std::string& dataDir) {
    AnalyticsLog log(dataDir);
    const std::string current = ServiceFilePath(dataDir, "analytics.jsonl");
    for (const std::string& path : {current + ".1", current}) {
        // Looked at before it is opened: opening a FIFO would wait for a writer.
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) {
            if (errno != ENOENT && errno != ENOTDIR)
                log.fileProblems.push_back(path + ": " + std::strerror(errno));
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            log.fileProblems.push_back(path + ": not a regular file");
            continue;
        }
        if (st.st_size > kLargestFile) {
            log.fileProblems.push_back(path + ": too large to be an analytics log (" +
                                       std::to_string(st.st_size) + " bytes)");
            continue;
        }
        std::string text;
        int status = ReadServiceFile(path, &text);
        if (status == ENOENT || status == ENOTDIR) continue;
        if (status != 0) {
            log.fileProblems.push_back(path + ": " + std::strerror(status));
            continue;
        }
        log.ReadText(text, path);
    }
    // The save's own figures, read and never touched: a report must not change the save it reads.
    std::string prefs;
    struct stat st;
    if (::stat(PrefsFilePath(dataDir).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_size < kLargestFile && ReadServiceFile(PrefsFilePath(dataDir), &prefs) == 0) {
        const nlohmann::json store = nlohmann::json::parse(prefs, nullptr, false);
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
    ++filesRead;
    SkippedLines skippedHere;
    skippedHere.file = fileName;
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++number;
        ReadLine(text.substr(start, std::min(end - start, kLongestLine + 1)), number, skippedHere);
        start = end + 1;
    }
    if (skippedHere.count > 0) skippedLines.push_back(std::move(skippedHere));
}

void AnalyticsLog::ReadLine(const std::string& line, int number, SkippedLines& skippedHere) {
    auto skip = [&] {
        ++skippedHere.count;
        if (skippedHere.lines.size() < SkippedLines::kLinesKept) skippedHere.lines.push_back(number);
    };
    if (line.find_first_not_of(" \t\r") == std::string::npos) return;  // a blank line says nothing
    if (line.size() > kLongestLine) return skip();
    const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
    if (event.is_discarded() || !event.is_object()) return skip();
    auto text = [&](const char* key) -> const std::string* {
        auto it = event.find(key);
        return it != event.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
    };
    const std::string* kind = text("analytics");
    if (!kind) return skip();
    long long time = -1;
    if (event.contains("time")) {
        const std::string* stamp = text("time");
        if (!stamp || (time = ParseUtcSeconds(*stamp)) < 0) return skip();
    }
    const std::string* status = text("status");
    const std::string* name = text("name");
    if (!Count(*kind, status ? *status : std::string(), name ? *name : std::string(), time)) return skip();
    ++eventCount;
}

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
            if (openLevel == n && openLevelTime >= 0 && time >= openLevelTime) {
                ++level.timedCompletes;
                level.seconds += time - openLevelTime;
            }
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
    openItem = -1;
    return true;
}

int AnalyticsLog::SkippedCount() const {
    int count = 0;
    for (const SkippedLines& s : skippedLines) count += s.count;
    return count;
}

LogCoins AnalyticsLog::Coins() const {
    LogCoins coins;
    for (const auto& [n, level] : levelTallies)
        coins.claims += static_cast<long long>(level.completes) * kClaimCoins;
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
        if (s.count > static_cast<int>(s.lines.size())) lines += ", ...";
        warnings.push_back(s.file + " line " + std::to_string(s.lines.front()) +
                           ": not an analytics event of this game; " + std::to_string(s.count) +
                           (s.count == 1 ? " line" : " lines") + " skipped (" + lines + ")");
    }
    return warnings;
}
