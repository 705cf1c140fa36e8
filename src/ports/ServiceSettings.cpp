/*
 * Builds the settings on the first call and gives every caller a reference to that same constant
 * object.
 */
#include "ports/ServiceSettings.h"

const ServiceSettings& GetServiceSettings() {
    // Placeholders: the offline services accept anything.
    static const ServiceSettings settings = [] {
        // Filling a local copy inside the lambda lets the shared object itself be const.
        ServiceSettings s;
        s.adNetworkAppKey = "offline";
        s.attributionTokens.TUTORIAL_PASS = "tok001";
        s.attributionTokens.LEVEL_2 = "tok002";
        s.attributionTokens.LEVEL_10 = "tok010";
        s.attributionTokens.LEVEL_25 = "tok025";
        s.attributionTokens.REWARDED_1 = "tkr001";
        s.attributionTokens.REWARDED_10 = "tkr010";
        s.attributionTokens.REWARDED_25 = "tkr025";
        return s;
    }();
    return settings;
}
