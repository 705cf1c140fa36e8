#pragma once
// The bus events raised while it lives, in the order they were raised, read from the bus's trace
// hook (so it needs no handler of its own and sees every event, payload included): "OnClientDone",
// "OnLevelStart 4". Given a list of names it keeps only those. One at a time; the hook it found is
// put back when it goes.
//
//     knit_test::BusRecorder events{{"OnNextItem", "OnClientDone"}};
//     ...
//     EXPECT_EQ(events.Count("OnNextItem"), 1);
#include <algorithm>
#include <cassert>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/BusSystem.h"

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

    /// Each event as its name, with its payload after a space when it has one.
    std::vector<std::string> names;

    int Count(const std::string& name) const {
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    void Clear() { names.clear(); }

  private:
    static void Record(const char* eventName, const nlohmann::json* arg) {
        BusRecorder& self = *current;
        if (!self.kept.empty() && !self.kept.count(eventName)) return;
        self.names.push_back(arg ? std::string(eventName) + " " + arg->dump() : std::string(eventName));
    }

    std::set<std::string> kept;
    BusSystem::TraceHook previous = nullptr;
    static inline BusRecorder* current = nullptr;
};

}  // namespace knit_test
