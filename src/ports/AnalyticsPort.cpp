/*
 * Names progression statuses and owns the installed analytics port, which starts as a
 * LocalAnalytics built on first use.
 */
#include "ports/AnalyticsPort.h"

#include "ports/LocalAnalytics.h"

#include "engine/Clock.h"
#include "ports/OutputEvents.h"

const char* ToString(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    // Reached only by a value outside the enumeration.
    return "Start";
}

namespace {

std::unique_ptr<AnalyticsPort>& Installed() {
    static std::unique_ptr<AnalyticsPort> port = std::make_unique<LocalAnalytics>();
    return port;
}
}  // namespace

AnalyticsPort& Analytics() {
    return *Installed();
}

void SetAnalytics(std::unique_ptr<AnalyticsPort> port) {
    // The previous port is destroyed here, so references from Analytics() must not be kept across
    // this call.
    Installed() = port ? std::move(port) : std::make_unique<LocalAnalytics>();
}
