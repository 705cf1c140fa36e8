#pragma once
// The outside services as one set: installing their local forms with the data directory, and the
// per-frame call that lets them deliver their notifications on the main thread.
#include <string>

class LocalAdNetwork;
class LocalAnalytics;
class LocalAttribution;
class LocalAudio;
class LocalHaptics;
class LocalNotifications;

/// The local ports in use; a member is null when another implementation is installed.
struct LocalServices {
    LocalAdNetwork* ads = nullptr;
    LocalAnalytics* analytics = nullptr;
    LocalAttribution* attribution = nullptr;
    LocalAudio* audio = nullptr;
    LocalHaptics* haptics = nullptr;
    LocalNotifications* notifications = nullptr;
};

/// Installs fresh local ports (ad network, analytics, attribution, audio, haptics, notifications) that
/// keep their files in dataDir ("" keeps none), and registers the reminder channel "channel_id".
/// Call once at start, before the scene is built (the reminder is scheduled while it is built).
LocalServices InstallLocalServices(const std::string& dataDir);
/// The local ports currently installed (for the headless runner's commands and dump).
LocalServices InstalledLocalServices();

/// Once per frame, after the scene's step, with the frame's game time.
void UpdateServices(float deltaTime);
