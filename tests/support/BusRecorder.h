#pragma once
// The bus events raised while it lives, in the order they were raised, read from the bus's trace
// hook (so it needs no handler of its own and sees every event, payload included): "OnClientDone",
// "OnLevelStart 4". Given a list of names it keeps only those. One at a time; the hook it found is
// put back when it goes. Each event also keeps its payload as the trace writes it and the game time
// at which it was raised.
//
//     knit_test::BusRecorder events{{"OnNextItem", "OnClientDone", "OnSelectColor"}};
//     ...
//     EXPECT_EQ(events.Count("OnNextItem"), 1);
//     EXPECT_EQ(events.Count("OnSelectColor 2"), 1);
//     EXPECT_EQ(events.Payloads<int>("OnSelectColor"), std::vector<int>{2});
#include <cassert>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/BusSystem.h"
#include "engine/Time.h"

namespace knit_test {

class BusRecorder {
  public:
    explicit BusRecorder(std::set<std::string> only = {}) : kept(std::move(only)) {
        assert(!current && "one bus recorder at a time");
        current = this;
        previous = BusSystem::traceHook;
        BusSystem::traceHook = &Record;
    }
    ~BusRecorder() {
        BusSystem::traceHook = previous;
        current = nullptr;
    }
    BusRecorder(const BusRecorder&) = delete;
    BusRecorder& operator=(const BusRecorder&) = delete;

    struct Event {
        std::string name;
        nlohmann::json payload;  // null for an event without one
        float time = 0.0f;       // Time::time when it was raised
    };
    std::vector<Event> events;
    /// Each event as its name, with its payload after a space when it has one.
    std::vector<std::string> names;

    /// How many events called `name` were raised ("OnLevelStart"), or with the name and that payload
    /// as `names` writes them ("OnLevelStart 4").
    int Count(const std::string& name) const {
        int n = 0;
        for (size_t i = 0; i < events.size(); ++i) n += events[i].name == name || names[i] == name;
        return n;
    }
    /// The payloads of the events called `name`, in the order they were raised.
    template <class T>
    std::vector<T> Payloads(const std::string& name) const {
        std::vector<T> payloads;
        for (const Event& e : events)
            if (e.name == name) payloads.push_back(e.payload.get<T>());
        return payloads;
    }
    /// When each event called `name` was raised, in game time.
    std::vector<float> Times(const std::string& name) const {
        std::vector<float> times;
        for (const Event& e : events)
            if (e.name == name) times.push_back(e.time);
        return times;
    }
    /// `names`, forgotten as they are handed over: what was raised since the last Take or Clear.
    std::vector<std::string> Take() {
        std::vector<std::string> taken = std::move(names);
        Clear();
        return taken;
    }
    void Clear() {
        events.clear();
        names.clear();
    }

  private:
    static void Record(const char* eventName, const nlohmann::json* arg) {
        BusRecorder& self = *current;
        if (!self.kept.empty() && !self.kept.count(eventName)) return;
        self.events.push_back({eventName, arg ? *arg : nlohmann::json(), Time::time});
        self.names.push_back(arg ? std::string(eventName) + " " + arg->dump() : std::string(eventName));
    }

    std::set<std::string> kept;
    BusSystem::TraceHook previous = nullptr;
    static inline BusRecorder* current = nullptr;
};

}  // namespace knit_test
