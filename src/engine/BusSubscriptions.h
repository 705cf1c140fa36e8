#pragma once
// The bus subscriptions of one component, made in its OnEnable:
//
//     subs.Add(BusSystem::OnKnitPlaced, this, &UIManager::HandleKnitPlaced);
//
// Add subscribes at once, so handlers keep the order in which they were added. The component
// releases the whole set after its OnDisable (which also runs before it is destroyed), so there is
// no list of unsubscriptions to keep in step by hand.
#include <cassert>
#include <cstring>
#include <type_traits>
#include <vector>

#include "engine/BusEvent.h"

class BusSubscriptions {
  public:
    BusSubscriptions() = default;
    ~BusSubscriptions() { Clear(); }
    BusSubscriptions(const BusSubscriptions&) = delete;
    BusSubscriptions& operator=(const BusSubscriptions&) = delete;

    template <class R, class... Args>
    void Add(BusEvent<Args...>& event, R* receiver, void (std::type_identity_t<R>::*method)(Args...)) {
        using Method = void (R::*)(Args...);
        static_assert(sizeof(Method) <= sizeof(Entry::method), "member function pointer too large");
        event.Subscribe(receiver, method);
        Entry entry;
        entry.event = &event;
        entry.receiver = receiver;
        std::memcpy(entry.method, &method, sizeof(Method));
        entry.remove = [](const Entry& e) {
            Method m;
            std::memcpy(&m, e.method, sizeof(Method));
            static_cast<BusEvent<Args...>*>(e.event)->Unsubscribe(static_cast<R*>(e.receiver), m);
        };
        entries.push_back(entry);
    }

    /// Unsubscribes every handler added, the latest first.
    void Clear() {
        while (!entries.empty()) {
            const Entry e = entries.back();
            entries.pop_back();
            e.remove(e);
        }
    }

    size_t size() const { return entries.size(); }

  private:
    struct Entry {
        void* event = nullptr;
        void* receiver = nullptr;
        alignas(void*) unsigned char method[2 * sizeof(void*)] = {};
        void (*remove)(const Entry&) = nullptr;
    };
    std::vector<Entry> entries;
};
