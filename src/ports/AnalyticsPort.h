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

/// Reports on the output channel: {"analytics":"init"}, {"analytics":"progression","status":"Start",
/// "name":"Level_0"}, {"analytics":"design","name":"KnitToolUsed"}.
/// Given a data directory, it also appends each event as one JSON line to <dataDir>/analytics.jsonl,
/// the same object with the wall-clock time in front: {"time":"2026-12-23T10:00:00Z","analytics":...}.
/// A file that cannot be written is logged once; the events are still reported.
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
