#pragma once
// The analytics service: initialise, progression events (a status and a progression name) and
// design events (a name). The game talks to whatever port is installed; the local port that ships
// reports every event on the output channel (the headless runner prints it) and may append it to a
// log file in the data directory.
#include <memory>
#include <string>

#include "engine/ServiceFiles.h"

enum class ProgressionStatus { Start, Complete, Fail };
const char* ToString(ProgressionStatus status);

class AnalyticsPort {
  public:
    virtual ~AnalyticsPort() = default;
    virtual void Initialize() = 0;
    virtual void Progression(ProgressionStatus status, const std::string& name) = 0;
    virtual void Design(const std::string& name) = 0;
};

/// The installed analytics port (a local one until another is installed).
AnalyticsPort& Analytics();
void SetAnalytics(std::unique_ptr<AnalyticsPort> port);
