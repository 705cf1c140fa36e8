#pragma once
/// Desktop and headless form. Nothing pops up; every scheduled notification is reported as
/// {"notification":{"channel":"channel_id","title":"…","body":"…","fireTime":"2026-12-24T10:00:00"}}
/// (fire time in local time) and kept as pending until its fire time passes. Given a data
/// directory, the pending ones live in <dataDir>/notifications.json, replaced atomically on each
/// change:
///   {"pending":[{"id":1,"channel":"channel_id","title":"…","body":"…",
///                "fireTime":"2026-12-24T10:00:00","fireTimeUnix":1798106400}]}
/// Reminders whose fire time has passed when the file is read count as delivered and are dropped.
/// A file that is not of this form is moved aside (<file>.corrupt-<time>) with a warning; a file that
/// cannot be written is logged once and the reminders stay in memory.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ports/NotificationPort.h"

class LocalNotifications : public NotificationPort {
  public:
    struct Pending {
        int id = 0;
        std::string channel;
        std::string title;
        std::string body;
        WallTime fireTime{};
    };

    LocalNotifications() = default;
    explicit LocalNotifications(const std::string& dataDir);

    void RegisterChannel(const NotificationChannel& channel) override;
    int SendNotification(const Notification& notification, const std::string& channelId) override;

    /// Reminders not yet due, in the order they were scheduled.
    std::vector<Pending> PendingReminders() const;
    /// The same as JSON for the headless runner's dump: [{"channel":…,"title":…,"body":…,"fireTime":…}].
    nlohmann::ordered_json PendingJson() const;
    const std::vector<NotificationChannel>& channels() const { return registered; }
    const std::string& filePath() const { return path; }

  private:
    void Load();
    void Save();

    std::string path;
    std::vector<Pending> pending;
    std::vector<NotificationChannel> registered;
    int nextId = 1;
    bool saveFailureReported = false;
    bool saveBlocked = false;  // an unreadable file that could not be moved aside is left alone
};
