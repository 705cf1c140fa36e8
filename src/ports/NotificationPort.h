#pragma once
// The local-notification service: schedule a notification on a channel for delivery at a fire time.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Clock.h"

struct NotificationChannel {
    enum class Importance { Low, Default, High };
    std::string id;
    std::string name;
    std::string description;
    Importance importance = Importance::Default;
};

/// One notification. Options left empty (or 0) take the service's defaults.
struct Notification {
    std::string title;
    std::string text;
    std::string smallIcon;  // "" = the service's default icon
    std::string largeIcon;  // "" = none
    std::string group;      // "" = none
    WallTime fireTime{};
    int repeatIntervalSeconds = 0;  // 0 = fires once
};

class NotificationPort {
  public:
    virtual ~NotificationPort() = default;
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    /// Schedules the notification; returns the service's identifier for it.
    virtual int SendNotification(const Notification& notification, const std::string& channelId) = 0;
};

/// The installed port (a local one without a file until another is installed).
NotificationPort& Notifications();
void SetNotifications(std::unique_ptr<NotificationPort> port);
