/*
 * Turns the event list into the bus's working code: each raiser, the per-receiver removal and the
 * full reset are macro expansions of the same list, so they cannot drift apart. A payload is
 * converted to JSON through the ToJson overload for its type, and only while a hook is set, so
 * untraced raises skip that work.
 */
#include "core/BusSystem.h"

#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace {

// A float as the double with the same shortest decimal form, so that a traced 0.8f reads 0.8
// rather than 0.800000011920929.
double TraceNumber(float value) {
    char text[32];
    // Nine significant digits are enough to bring any finite float back exactly. 0.8f already
    // matches at six, where the text is "0.8".
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) return std::strtod(text, nullptr);
    }
    // Reached by NaN, which never compares equal to itself.
    return static_cast<double>(value);
}

nlohmann::json ToJson(bool value) {
    return value;
}
nlohmann::json ToJson(int value) {
    return value;
}
nlohmann::json ToJson(float value) {
    return TraceNumber(value);
}
nlohmann::json ToJson(const std::vector<int>& list) {
    return list;
}
nlohmann::json ToJson(const IntGrid& grid) {
    return grid;
}
nlohmann::json ToJson(const ShopPurchase& p) {
    return {{"category", p.category}, {"item", p.item}, {"coins", p.coins}};
}
nlohmann::json ToJson(Vector3 v) {
    return nlohmann::json::array({TraceNumber(v.x), TraceNumber(v.y), TraceNumber(v.z)});
}

void Trace(const char* eventName) {
    BusSystem::traceHook(eventName, nullptr);
}
void Trace(const char* eventName, const nlohmann::json& arg) {
    BusSystem::traceHook(eventName, &arg);
}

}  // namespace

// For an event without payload the optional parts vanish, which selects the one-argument Trace; a
// new payload type needs its own ToJson overload.
#define KNIT_BUS_DEFINE_RAISER(event, raiser, ...)                  \
    void BusSystem::raiser(__VA_ARGS__ __VA_OPT__(payload)) {       \
        if (traceHook) Trace(#event __VA_OPT__(, ToJson(payload))); \
        event.Raise(__VA_OPT__(payload));                           \
    }
KNIT_BUS_EVENTS(KNIT_BUS_DEFINE_RAISER)
#undef KNIT_BUS_DEFINE_RAISER

void BusSystem::UnsubscribeAll(const void* receiver) {
#define KNIT_BUS_UNSUBSCRIBE(event, ...) event.UnsubscribeAll(receiver);
    KNIT_BUS_EVENTS(KNIT_BUS_UNSUBSCRIBE)
#undef KNIT_BUS_UNSUBSCRIBE
}

void BusSystem::ClearAll() {
#define KNIT_BUS_CLEAR(event, ...) event.Clear();
    KNIT_BUS_EVENTS(KNIT_BUS_CLEAR)
#undef KNIT_BUS_CLEAR
}
