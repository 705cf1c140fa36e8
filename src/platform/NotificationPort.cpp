/*
 * Keeps scheduled reminders in memory and mirrors them to a JSON file, behind a port that can be
 * swapped at run time. Construction loads the file; each send appends a reminder, emits an output
 * event and rewrites the file. Reminders whose fire time has passed are left out when loading,
 * listing and saving. An empty path turns the file off.
 */
#include "platform/NotificationPort.h"

#include <cerrno>
#include <cstring>

#include "platform/Log.h"
#include "platform/OutputEvents.h"
#include "platform/ServiceFiles.h"

namespace {
// Built on first use, so Notifications() has a port to return even before SetNotifications is
// called.
std::unique_ptr<NotificationPort>& Installed() {
    static std::unique_ptr<NotificationPort> port = std::make_unique<LocalNotifications>();
    return port;
}

nlohmann::ordered_json Describe(const LocalNotifications::Pending& p) {
    return {{"channel", p.channel},
            {"title", p.title},
            {"body", p.body},
            {"fireTime", FormatLocalTime(p.fireTime)}};
}
}  // namespace

NotificationPort& Notifications() {
    return *Installed();
}

void SetNotifications(std::unique_ptr<NotificationPort> port) {
    // Null installs a fresh local port, because Notifications() dereferences the pointer. The
    // previous port is destroyed here, so a reference taken from Notifications() must not be kept
    // across this call.
    Installed() = port ? std::move(port) : std::make_unique<LocalNotifications>();
}

LocalNotifications::LocalNotifications(const std::string& dataDir)
    : path(ServiceFilePath(dataDir, "notifications.json")) {
    Load();
}

// Registering a known id replaces that channel in place, so ids stay unique in the list.
void LocalNotifications::RegisterChannel(const NotificationChannel& channel) {
    for (NotificationChannel& c : registered) {
        if (c.id == channel.id) {
            c = channel;
            return;
        }
    }
    registered.push_back(channel);
}

int LocalNotifications::SendNotification(const Notification& notification, const std::string& channelId) {
    Pending p;
    p.id = nextId++;
    p.channel = channelId;
    p.title = notification.title;
    p.body = notification.text;
    p.fireTime = notification.fireTime;
    // A fire time already in the past is still stored and announced, but PendingReminders and Save
    // leave it out.
    pending.push_back(p);
    EmitOutput({{"notification", Describe(p)}});
    Save();
    return p.id;
}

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

void LocalNotifications::Load() {
    if (path.empty()) return;
    std::string text;
    int err = ReadServiceFile(path, &text);
    // A file that does not exist yet is a normal start, not a problem to report.
    if (err == ENOENT || err == ENOTDIR) return;
    std::string problem;
    nlohmann::json root;
    if (err != 0) {
        problem = std::string("unreadable (") + std::strerror(err) + ")";
    } else {
        root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (root.is_discarded() || !root.is_object() || !root.contains("pending") ||
            !root["pending"].is_array())
            problem = "not a list of pending reminders";
    }
    if (problem.empty()) {
        WallTime now = WallClockNow();
        for (const nlohmann::json& entry : root["pending"]) {
            if (!entry.is_object()) continue;
            // A missing or wrongly typed text becomes empty, while an entry without an integer id
            // and fire time is skipped.
            auto str = [&](const char* key) {
                auto it = entry.find(key);
                return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
            };
            auto fireUnix = entry.find("fireTimeUnix");
            auto id = entry.find("id");
            if (fireUnix == entry.end() || !fireUnix->is_number_integer() || id == entry.end() ||
                !id->is_number_integer()) {
                LogWarning("notifications: " + path + ": skipped an entry without id or fire time");
                continue;
            }
            Pending p;
            p.id = id->get<int>();
            p.channel = str("channel");
            p.title = str("title");
            p.body = str("body");
            p.fireTime = FromUnixSeconds(fireUnix->get<long long>());
            // Done for expired entries too, so that new reminders get ids above the ones read: a
            // stored id 7 makes nextId at least 8.
            if (p.id >= nextId) nextId = p.id + 1;
            if (p.fireTime > now) pending.push_back(p);  // due ones have been delivered
        }
        return;
    }
    std::string why;
    // Reached only when the file is unusable. Moving it away keeps the next Save from overwriting
    // it.
    std::string kept = MoveFileAside(path, &why);
    if (!kept.empty()) {
        LogWarning("notifications: " + path + " is " + problem + "; kept it as " + kept +
                   " and starting with none");
    } else {
        // The original is still at path, so saving stays off for the life of this port.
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
        // Load restores the time from fireTimeUnix; it does not parse the formatted fireTime.
        list.push_back({{"id", p.id},
                        {"channel", p.channel},
                        {"title", p.title},
                        {"body", p.body},
                        {"fireTime", FormatLocalTime(p.fireTime)},
                        {"fireTimeUnix", UnixSeconds(p.fireTime)}});
    }
    nlohmann::ordered_json root = {{"pending", list}};
    std::string error;
    // The replace handler substitutes invalid UTF-8 in titles and bodies, where the default one
    // would throw.
    if (WriteFileAtomically(
            path, root.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n", &error))
        return;
    // Each send tries to save again, so the warning is given once per port to avoid repeating it.
    if (!saveFailureReported) {
        saveFailureReported = true;
        LogWarning("notifications: cannot save " + path + ": " + error +
                   "; reminders are kept in memory only");
    }
}
