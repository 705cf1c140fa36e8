#pragma once
// The return reminder: every time the game starts, one notification is scheduled a day ahead on the
// channel "channel_id". Earlier reminders stay pending; nothing is cancelled or rescheduled.
#include <string>

#include "engine/Component.h"

namespace Quillmoor {

class LocalNotificationManager : public ComponentBase<LocalNotificationManager> {
  public:
    std::string title = "We miss you <3";
    std::string body = "Knitting isn't the same without you!";

    /// Schedules the reminder (fire time: now plus 24 hours, from the platform's wall clock).
    void Awake() override;
};

}  // namespace Quillmoor
