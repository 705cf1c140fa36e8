#pragma once
// The attribution service: the game tracks events, each identified by a token the service issued.
// An event carries its name too (the game's constant, e.g. "TUTORIAL_PASS"), which is what the local
// port reports: tokens are handed to a real service only, never printed, logged or kept in files.
#include <memory>
#include <string>

#include "engine/ServiceFiles.h"

struct AttributionEvent {
    std::string name;   // the game's name for it: "TUTORIAL_PASS", "REWARDED_10", ...
    std::string token;  // the service's six-character token
};

class AttributionPort {
  public:
    virtual ~AttributionPort() = default;
    virtual void TrackEvent(const AttributionEvent& event) = 0;
};

/// The installed attribution port (a local one until another is installed).
AttributionPort& Attribution();
void SetAttribution(std::unique_ptr<AttributionPort> port);
