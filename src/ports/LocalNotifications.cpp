/*
 * Keeps scheduled reminders in memory and, given a data directory, mirrors them to a JSON file.
 * The constructor loads the file once; after that memory is the authority, and each
 * SendNotification reports the reminder and rewrites the whole file from the list. Past reminders
 * are filtered out against the wall clock wherever the list is read, listed or saved, not by a
 * timer. An unusable file is moved aside, and if that fails saving stays off for the life of the
 * object.
 */
#include "ports/LocalNotifications.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include "engine/Log.h"
#include "engine/ServiceFiles.h"
#include "ports/OutputEvents.h"

namespace {

// Identifiers from 1; the largest leaves room for the next one.
constexpr long long kMaxId = INT_MAX - 1;

// Fire times a WallTime can hold (about 292 years either side of 1970).
constexpr long long kMaxFireSeconds =
    std::chrono::duration_cast<std::chrono::seconds>(WallTime::duration::max()).count() - 1;

// Reads one stored reminder into *p; "" when it is sound, else what is wrong with it.
std::string ReadEntry(const nlohmann::json& entry, LocalNotifications::Pending* p) {
    // Fills *p only after the checks have passed, so a rejected entry leaves it at its defaults.
    if (!entry.is_object()) return "not an object";
    auto id = entry.find("id");
    auto fire = entry.find("fireTimeUnix");
    if (id == entry.end() || fire == entry.end()) return "no id or no fire time";
    // The parser stores non-negative integers as unsigned, so they are compared unsigned:
    // 18446744073709551615 read as signed would become -1 and pass as a fire time. That needs hi
    // to be non-negative. Fractions and strings such as "5" fail.
    auto inRange = [](const nlohmann::json& v, long long lo, long long hi) {
        if (v.is_number_unsigned()) {
            std::uint64_t n = v.get<std::uint64_t>();
            return n <= static_cast<std::uint64_t>(hi) && (lo <= 0 || n >= static_cast<std::uint64_t>(lo));
        }
        if (!v.is_number_integer()) return false;
        long long n = v.get<long long>();
        return n >= lo && n <= hi;
    };
    auto shown = [](const nlohmann::json& v) {
        // Printing a list or an object walks it on the stack: one nested deeply enough (a hostile
        // file) would end the game at every start. Its kind says enough.
        if (v.is_structured()) return std::string("(an ") + v.type_name() + ")";
        std::string text = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return text.size() > 40 ? text.substr(0, 40) + "..." : text;
    };
    if (!inRange(*id, 1, kMaxId))
        return "id " + shown(*id) + " is not a whole number from 1 to " + std::to_string(kMaxId);
    if (!inRange(*fire, -kMaxFireSeconds, kMaxFireSeconds))
        return "fireTimeUnix " + shown(*fire) + " is not a whole number of seconds within " +
               std::to_string(kMaxFireSeconds) + " of 1970";
    // A missing or non-string text becomes empty, so only the id and the fire time can get an
    // entry rejected.
    auto str = [&](const char* key) {
        auto it = entry.find(key);
        return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // The range checks above guarantee that the id fits an int and the seconds fit a WallTime.
    p->id = static_cast<int>(id->get<long long>());
    p->channel = str("channel");
    p->title = str("title");
    p->body = str("body");
    p->fireTime = FromUnixSeconds(fire->get<long long>());
    return "";
}

// Shared by the output event and PendingJson, so both show a reminder alike. The saved form has
// the id and Unix time as well.
nlohmann::ordered_json Describe(const LocalNotifications::Pending& p) {
    return {{"channel", p.channel},
            {"title", p.title},
            {"body", p.body},
            {"fireTime", FormatLocalTime(p.fireTime)}};
}
}  // namespace

// Loading here sets nextId past the stored ids before the first reminder can be scheduled.
LocalNotifications::LocalNotifications(const std::string& dataDir)
    : path(ServiceFilePath(dataDir, "notifications.json")) {
    Load();
}

// A channel with a known id is replaced in place and keeps its position; a new one goes to the
// end.
void LocalNotifications::RegisterChannel(const NotificationChannel& channel) {
    for (NotificationChannel& c : registered) {
        if (c.id == channel.id) {
            c = channel;
            return;
        }
    }
    registered.push_back(channel);
}

// Returns the id whether or not the save succeeds. A reminder whose fire time has already passed
// still gets an id and is reported, but is neither listed nor saved.
int LocalNotifications::SendNotification(const Notification& notification, const std::string& channelId) {
    Pending p;
    p.id = nextId;
    // Stops at INT_MAX, because incrementing beyond it would overflow.
    if (nextId < INT_MAX) ++nextId;
    p.channel = channelId;
    p.title = notification.title;
    p.body = notification.text;
    p.fireTime = notification.fireTime;
    pending.push_back(p);
    EmitOutput({{"notification", Describe(p)}});
    Save();
    return p.id;
}

// Reminders that have come due stay in the vector and are only skipped here. One due exactly now
// counts as delivered, as it does in Load and Save.
std::vector<LocalNotifications::Pending> LocalNotifications::PendingReminders() const {
    std::vector<Pending> out;
    WallTime now = WallClockNow();
    for (const Pending& p : pending)
        if (p.fireTime > now) out.push_back(p);
    return out;
}

nlohmann::ordered_json LocalNotifications::PendingJson() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Pending& p : PendingReminders()) list.push_back(Describe(p));
    return list;
}

// Bad entries are dropped one by one and the rest kept; only a file that can't be read or has the
// wrong overall shape is given up as a whole.
void LocalNotifications::Load() {
    if (path.empty()) return;
    std::string text;
    int err = Storage().Read(path, &text);
    // No file yet is the normal first start, so nothing is logged.
    if (err == ENOENT || err == ENOTDIR) return;
    std::string problem;
    nlohmann::json root;
    if (err != 0) {
        problem = DescribeReadFailure(path, err);
    } else {
        // With exceptions off, malformed text gives a discarded value, which the next test
        // catches.
        root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (root.is_discarded() || !root.is_object() || !root.contains("pending") ||
            !root["pending"].is_array())
            problem = "not a list of pending reminders";
    }
    if (problem.empty()) {
        WallTime now = WallClockNow();
        int dropped = 0;
        std::string reasons;
        size_t index = 0;
        for (const nlohmann::json& entry : root["pending"]) {
            ++index;
            Pending p;
            std::string bad = ReadEntry(entry, &p);
            if (!bad.empty()) {
                // Only the first three reasons are spelled out: with five bad entries the warning
                // counts 5, names three and ends in "...".
                if (++dropped <= 3)
                    reasons +=
                        (reasons.empty() ? "" : "; ") + ("entry " + std::to_string(index) + ": " + bad);
                continue;
            }
            // Done before the due check, so expired reminders count too: a stored id 7 that fired
            // yesterday still makes the next id 8. Since ids stop at kMaxId, adding 1 can't
            // overflow.
            if (p.id >= nextId) nextId = p.id + 1;
            if (p.fireTime > now) pending.push_back(p);  // due ones have been delivered
        }
        if (dropped > 0) {
            // The next save leaves them out: keep the file as it was.
            std::string kept = Storage().KeepCopy(path, text);
            LogWarning("notifications: " + path + ": dropped " + std::to_string(dropped) +
                       (dropped == 1 ? " entry (" : " entries (") + reasons + (dropped > 3 ? "; ..." : "") +
                       ")" +
                       (kept.empty() ? "; no copy of the file could be kept"
                                     : "; the file as it was is kept as " + kept));
        }
        return;
    }
    std::string why;
    std::string kept = Storage().MoveAside(path, &why, nullptr);
    if (!kept.empty()) {
        LogWarning("notifications: " + path + " is " + problem + "; kept it as " + kept +
                   " and starting with none");
    } else {
        // Without this the next Save would overwrite the file that could not be moved.
        saveBlocked = true;
        LogError("notifications: " + path + " is " + problem + " and could not be moved aside (" + why +
                 "); leaving it untouched and keeping reminders in memory only");
    }
}

void LocalNotifications::Save() {
    if (path.empty() || saveBlocked) return;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    WallTime now = WallClockNow();
    for (const Pending& p : pending) {
        if (p.fireTime <= now) continue;
        // Only fireTimeUnix is read back by ReadEntry; the local fireTime beside it is ignored on
        // load.
        list.push_back({{"id", p.id},
                        {"channel", p.channel},
                        {"title", p.title},
                        {"body", p.body},
                        {"fireTime", FormatLocalTime(p.fireTime)},
                        {"fireTimeUnix", UnixSeconds(p.fireTime)}});
    }
    nlohmann::ordered_json root = {{"pending", list}};
    // Once a start: waited for, so a reminder is on disk before the game goes on.
    const WriteOutcome outcome = Storage().Write(
        path, root.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
    if (outcome.landed()) return;
    // The flag silences repeated warnings only. Later saves still try to write the full list, so
    // one that succeeds also stores what earlier ones could not, unless it has come due.
    if (!saveFailureReported) {
        saveFailureReported = true;
        LogWarning("notifications: cannot save " + path + ": " + outcome.error +
                   "; reminders are kept in memory only");
    }
}
