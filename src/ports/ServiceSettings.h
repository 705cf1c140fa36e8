#pragma once
// The outside services' keys and identifiers, all in one place. The values here are placeholders:
// a release build replaces this file's source with its own (the real values never go into the
// repository, the logs or the output channel).
#include <string>

/// The attribution service's event tokens (six characters each, issued by the service). Only the
/// attribution port ever sees a token; everything the game prints names the event instead.
struct AttributionTokens {
    std::string TUTORIAL_PASS;
    std::string LEVEL_2;
    std::string LEVEL_10;
    std::string LEVEL_25;
    std::string REWARDED_1;
    std::string REWARDED_10;
    std::string REWARDED_25;
};

struct ServiceSettings {
    /// The ad-mediation network's application key (read by a real network's start-up, unused offline).
    std::string adNetworkAppKey;
    AttributionTokens attributionTokens;
};

/// The settings the game is built with.
const ServiceSettings& GetServiceSettings();
