/*
 * Holds the one installed notification port, created as a file-less local port on first use.
 */
#include "ports/NotificationPort.h"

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

std::unique_ptr<NotificationPort>& Installed() {
    static std::unique_ptr<NotificationPort> port = std::make_unique<LocalNotifications>();
    return port;
}
}  // namespace

NotificationPort& Notifications() {
    return *Installed();
}

void SetNotifications(std::unique_ptr<NotificationPort> port) {
    // The old port is destroyed here, so references obtained earlier from Notifications() must not
    // be used afterwards. Null installs a fresh default port.
    Installed() = port ? std::move(port) : std::make_unique<LocalNotifications>();
}
