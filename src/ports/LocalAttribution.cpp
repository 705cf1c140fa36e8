/*
 * Counts each event and emits its name; with a file path set, the name is also appended with a UTC
 * time.
 */
#include "ports/LocalAttribution.h"

#include "engine/Clock.h"
#include "ports/OutputEvents.h"

LocalAttribution::LocalAttribution(const std::string& dataDir)
    : file(ServiceFilePath(dataDir, "attribution.jsonl")) {}

void LocalAttribution::TrackEvent(const AttributionEvent& event) {
    ++tracked;
    EmitOutput({{"attribution", event.name}});
    if (!file.path().empty())
        file.Append({{"time", FormatUtcTime(WallClockNow())}, {"attribution", event.name}});
}
