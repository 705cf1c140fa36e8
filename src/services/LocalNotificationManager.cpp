/*
 * Each Awake hands the notification port a new reminder built from the current title and body, due
 * 24 hours later.
 */
#include "services/LocalNotificationManager.h"

#include <chrono>

#include "engine/Clock.h"
#include "ports/NotificationPort.h"

namespace Quillmoor {

void LocalNotificationManager::Awake() {
    Notification reminder;
    reminder.title = title;
    reminder.text = body;
    reminder.fireTime = WallClockNow() + std::chrono::hours(24);
    Notifications().SendNotification(reminder, "channel_id");
}

}  // namespace Quillmoor
