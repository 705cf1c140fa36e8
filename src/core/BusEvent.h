#pragma once
// One typed event slot of the bus: an ordered list of (receiver, member function) handlers.
//
// The list is a shared, immutable snapshot. Subscribe and Unsubscribe build a new list and swap it
// in; Raise takes the current snapshot once and walks it, so a handler may subscribe or unsubscribe
// anything while a raise is under way and only later raises see the change. Raising allocates
// nothing, and an event without handlers costs one null check (an empty list is stored as null).
// Nested raises simply run inside the handler that raised them. Nothing is caught: a handler that
// throws leaves the raise, and the lists are untouched by it.
//
// Lifetime: the event keeps raw receiver pointers. A component removes its handlers when it is
// disabled, and its destructor calls UnsubscribeAll(this) as a safety net, with the same pointer it
// subscribed with.
#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

template <class... Args>
class BusEvent {
  public:
    /// Appends receiver->method at the end of the list; a handler already present is added again.
    template <class R>
    void Subscribe(R* receiver, void (std::type_identity_t<R>::*method)(Args...)) {
        assert(receiver != nullptr && method != nullptr &&
               "BusEvent::Subscribe needs a receiver and a method");
        const Handler added = MakeHandler(receiver, method);
        auto next = handlers ? std::make_shared<std::vector<Handler>>(*handlers)
                             : std::make_shared<std::vector<Handler>>();
        next->push_back(added);
        handlers = std::move(next);
    }

    /// Removes the last handler equal to receiver->method (same receiver, same member function).
    /// Does nothing when there is none.
    template <class R>
    void Unsubscribe(R* receiver, void (std::type_identity_t<R>::*method)(Args...)) {
        if (!handlers || receiver == nullptr || method == nullptr) return;
        const Handler wanted = MakeHandler(receiver, method);
        const std::vector<Handler>& current = *handlers;
        for (size_t i = current.size(); i-- > 0;) {
            if (current[i] == wanted) {
                RemoveAt(i);
                return;
            }
        }
    }

    /// Removes every handler whose receiver is `receiver`. Does nothing (and allocates nothing)
    /// when there is none.
    void UnsubscribeAll(const void* receiver) {
        if (!handlers) return;
        const std::vector<Handler>& current = *handlers;
        size_t kept = 0;
        for (const Handler& h : current) kept += h.receiver != receiver ? 1 : 0;
        if (kept == current.size()) return;
        if (kept == 0) {
            handlers.reset();
            return;
        }
        auto next = std::make_shared<std::vector<Handler>>();
        next->reserve(kept);
        for (const Handler& h : current) {
            if (h.receiver != receiver) next->push_back(h);
        }
        handlers = std::move(next);
    }

    /// Calls every handler of the list as it is now, oldest subscription first.
    void Raise(Args... args) const {
        if (!handlers) return;
        // Holding the snapshot keeps it alive even if a handler replaces the list.
        const std::shared_ptr<const std::vector<Handler>> snapshot = handlers;
        for (const Handler& h : *snapshot) h.invoke(h.receiver, h.method, args...);
    }

    size_t Count() const { return handlers ? handlers->size() : 0; }

    /// Empties the list (tests use it between cases).
    void Clear() { handlers.reset(); }

  private:
    // Room for a pointer to member function on the Itanium-style ABIs we build for (g++ and
    // clang on x86-64, em++ on wasm32): a code pointer and a this-adjustment.
    struct MethodBits {
        alignas(void*) unsigned char bytes[2 * sizeof(void*)];
    };
    using Invoker = void (*)(void* receiver, const MethodBits& method, Args... args);

    struct Handler {
        void* receiver;
        Invoker invoke;  // one instantiation per receiver type, so equal invokers mean equal types
        MethodBits method;

        bool operator==(const Handler& other) const {
            return receiver == other.receiver && invoke == other.invoke &&
                   std::memcmp(method.bytes, other.method.bytes, sizeof method.bytes) == 0;
        }
    };

    template <class R>
    static void Invoke(void* receiver, const MethodBits& bits, Args... args) {
        void (R::*method)(Args...);
        std::memcpy(&method, bits.bytes, sizeof method);
        (static_cast<R*>(receiver)->*method)(args...);
    }

    template <class R>
    static Handler MakeHandler(R* receiver, void (std::type_identity_t<R>::*method)(Args...)) {
        static_assert(sizeof method <= sizeof(MethodBits), "pointer to member function does not fit");
        Handler h{static_cast<void*>(receiver), &Invoke<R>, {}};
        std::memcpy(h.method.bytes, &method, sizeof method);
        return h;
    }

    void RemoveAt(size_t index) {
        const std::vector<Handler>& current = *handlers;
        if (current.size() == 1) {
            handlers.reset();
            return;
        }
        auto next = std::make_shared<std::vector<Handler>>();
        next->reserve(current.size() - 1);
        for (size_t i = 0; i < current.size(); ++i) {
            if (i != index) next->push_back(current[i]);
        }
        handlers = std::move(next);
    }

    std::shared_ptr<const std::vector<Handler>> handlers;
};
