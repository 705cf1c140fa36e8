#pragma once
/// Reports on the output channel: {"analytics":"init"}, {"analytics":"progression","status":"Start",
/// "name":"Level_0"}, {"analytics":"design","name":"KnitToolUsed"}.
/// Given a data directory, it also appends each event as one JSON line to <dataDir>/analytics.jsonl,
/// the same object with the wall-clock time in front: {"time":"2026-12-23T10:00:00Z","analytics":...}.
/// A file that cannot be written is logged once; the events are still reported.
#include <memory>
#include <string>

#include "engine/JsonLinesFile.h"
#include "ports/AnalyticsPort.h"

class LocalAnalytics : public AnalyticsPort {
  public:
    LocalAnalytics() = default;
    explicit LocalAnalytics(const std::string& dataDir);
    void Initialize() override;
    void Progression(ProgressionStatus status, const std::string& name) override;
    void Design(const std::string& name) override;

    /// The log file ("" when none is kept).
    const std::string& filePath() const { return file.path(); }

  private:
    void Report(const nlohmann::ordered_json& event);
    JsonLinesFile file;
};
