#pragma once
/// Reports {"attribution":"TUTORIAL_PASS"} on the output channel and, given a data directory,
/// appends {"time":"...Z","attribution":"TUTORIAL_PASS"} as one line to <dataDir>/attribution.jsonl.
/// The token is dropped.
#include <memory>
#include <string>

#include "engine/JsonLinesFile.h"
#include "ports/AttributionPort.h"

class LocalAttribution : public AttributionPort {
  public:
    LocalAttribution() = default;
    explicit LocalAttribution(const std::string& dataDir);
    void TrackEvent(const AttributionEvent& event) override;
    int trackedCount() const { return tracked; }
    const std::string& filePath() const { return file.path(); }

  private:
    JsonLinesFile file;
    int tracked = 0;
};
