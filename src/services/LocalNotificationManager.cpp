#include "services/LocalNotificationManager.h"

#include <chrono>

#include "platform/Clock.h"
#include "platform/NotificationPort.h"

namespace Quillmoor {

void LocalNotificationManager::Awake() {
    Notification reminder;
    reminder.title = title;
    reminder.text = body;
    reminder.fireTime = WallClockNow() + std::chrono::hours(24);
    Notifications().SendNotification(reminder, "channel_id");
}

}  // namespace Quillmoor
