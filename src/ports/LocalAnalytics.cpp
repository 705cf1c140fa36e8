/*
 * Turns each analytics call into one JSON object and passes it to Report, which emits it first and
 * then, if a file path is set, appends a timed copy to the log.
 */
#include "ports/LocalAnalytics.h"

#include "engine/Clock.h"
#include "ports/OutputEvents.h"

LocalAnalytics::LocalAnalytics(const std::string& dataDir)
    : file(ServiceFilePath(dataDir, "analytics.jsonl")) {}

void LocalAnalytics::Report(const nlohmann::ordered_json& event) {
    EmitOutput(event);
    if (file.path().empty()) return;
    nlohmann::ordered_json line = {{"time", FormatUtcTime(WallClockNow())}};
    // An ordered object keeps insertion order, so the time stays in front and the event's keys
    // follow in their own order.
    for (auto it = event.begin(); it != event.end(); ++it) line[it.key()] = it.value();
    file.Append(line);
}

void LocalAnalytics::Initialize() {
    Report({{"analytics", "init"}});
}

void LocalAnalytics::Progression(ProgressionStatus status, const std::string& name) {
    Report({{"analytics", "progression"}, {"status", ToString(status)}, {"name", name}});
}

void LocalAnalytics::Design(const std::string& name) {
    Report({{"analytics", "design"}, {"name", name}});
}
