/*
 * Installs the set of local ports, finds them again by type, and passes game time on. Ownership
 * goes to the setters; LocalServices carries only plain pointers to whatever is installed.
 */
#include "ports/Services.h"

#include <memory>

#include "ports/AdNetworkPort.h"
#include "ports/AnalyticsPort.h"
#include "ports/AttributionPort.h"
#include "ports/AudioPort.h"
#include "ports/HapticsPort.h"
#include "ports/LocalAdNetwork.h"
#include "ports/LocalAnalytics.h"
#include "ports/LocalAttribution.h"
#include "ports/LocalAudio.h"
#include "ports/LocalHaptics.h"
#include "ports/LocalNotifications.h"
#include "ports/NotificationPort.h"

LocalServices InstallLocalServices(const std::string& dataDir) {
    SetAdNetwork(std::make_unique<LocalAdNetwork>());
    SetAnalytics(std::make_unique<LocalAnalytics>(dataDir));
    SetAttribution(std::make_unique<LocalAttribution>(dataDir));
    SetAudio(std::make_unique<LocalAudio>());
    SetHaptics(std::make_unique<LocalHaptics>());
    SetNotifications(std::make_unique<LocalNotifications>(dataDir));
    NotificationChannel reminders;
    reminders.id = "channel_id";
    reminders.name = "Reminders";
    reminders.description = "A reminder to come back to the shop";
    reminders.importance = NotificationChannel::Importance::Default;
    // Must follow SetNotifications: each port keeps its own channels, so registering earlier would
    // put this one on the port about to be replaced.
    Notifications().RegisterChannel(reminders);
    return InstalledLocalServices();
}

// A pointer is null where the installed port is of another type, so callers must check it.
// Replacing the notification port leaves an earlier notifications pointer dangling; fetch the set
// again after a change.
LocalServices InstalledLocalServices() {
    LocalServices s;
    s.ads = dynamic_cast<LocalAdNetwork*>(&AdNetwork());
    s.analytics = dynamic_cast<LocalAnalytics*>(&Analytics());
    s.attribution = dynamic_cast<LocalAttribution*>(&Attribution());
    s.audio = dynamic_cast<LocalAudio*>(&Audio());
    s.haptics = dynamic_cast<LocalHaptics*>(&Haptics());
    s.notifications = dynamic_cast<LocalNotifications*>(&Notifications());
    return s;
}

void UpdateServices(float deltaTime) {
    AdNetwork().Update(deltaTime);
}
