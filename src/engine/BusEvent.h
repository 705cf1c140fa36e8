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
// The snapshot's reference count is a plain integer, not std::shared_ptr's atomic one: the bus
// lives on the main thread only, and the two atomic operations per raise would cost more than
// the handlers themselves (see bench/bus.cpp).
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
    constexpr BusEvent() = default;
    ~BusEvent() { Replace(nullptr); }
    BusEvent(const BusEvent&) = delete;
    BusEvent& operator=(const BusEvent&) = delete;

    /// Appends receiver->method at the end of the list; a handler already present is added again.
    template <class R>
    void Subscribe(R* receiver, void (std::type_identity_t<R>::*method)(Args...)) {
        assert(receiver != nullptr && method != nullptr &&
               "BusEvent::Subscribe needs a receiver and a method");
        auto next = std::make_unique<Snapshot>();
        if (current) {
            next->handlers.reserve(current->handlers.size() + 1);
            next->handlers = current->handlers;
        }
        next->handlers.push_back(MakeHandler(receiver, method));
        Replace(next.release());
    }

    /// Removes the last handler equal to receiver->method (same receiver, same member function).
    /// Does nothing when there is none.
    template <class R>
    void Unsubscribe(R* receiver, void (std::type_identity_t<R>::*method)(Args...)) {
        if (!current || receiver == nullptr || method == nullptr) return;
        const Handler wanted = MakeHandler(receiver, method);
        const std::vector<Handler>& list = current->handlers;
        for (size_t i = list.size(); i-- > 0;) {
            if (list[i] == wanted) {
                ReplaceWithout([i, index = size_t{0}](const Handler&) mutable { return index++ == i; });
                return;
            }
        }
    }

    /// Removes every handler whose receiver is `receiver`. Does nothing (and allocates nothing)
    /// when there is none.
    void UnsubscribeAll(const void* receiver) {
        if (!current) return;
        for (const Handler& h : current->handlers) {
            if (h.receiver == receiver) {
                ReplaceWithout([receiver](const Handler& each) { return each.receiver == receiver; });
                return;
            }
        }
    }

    /// Calls every handler of the list as it is now, oldest subscription first.
    void Raise(Args... args) const {
        if (!current) return;
        // The raise holds its own reference, so the list it walks outlives any replacement made
        // by a handler (and is released even if a handler throws).
        const Hold hold(current);
        for (const Handler& h : hold.snapshot->handlers) h.invoke(h.receiver, h.method, args...);
    }

    size_t Count() const { return current ? current->handlers.size() : 0; }

    /// Empties the list (tests use it between cases).
    void Clear() { Replace(nullptr); }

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

    // An immutable handler list, shared by the event (one reference) and every raise walking it.
    struct Snapshot {
        mutable size_t refs = 1;
        std::vector<Handler> handlers;
    };

    struct Hold {
        explicit Hold(const Snapshot* s) : snapshot(s) { ++snapshot->refs; }
        ~Hold() { Release(snapshot); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        const Snapshot* snapshot;
    };

    static void Release(const Snapshot* s) {
        if (s && --s->refs == 0) delete s;
    }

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

    // Publishes `next` (null for an empty list) and drops the event's reference to the old list.
    void Replace(const Snapshot* next) {
        const Snapshot* old = current;
        current = next;
        Release(old);
    }

    // Publishes a copy of the current list without the handlers for which `drop` is true.
    template <class Drop>
    void ReplaceWithout(Drop drop) {
        std::vector<Handler> kept;
        kept.reserve(current->handlers.size());
        for (const Handler& h : current->handlers) {
            if (!drop(h)) kept.push_back(h);
        }
        if (kept.empty()) {
            Replace(nullptr);
            return;
        }
        auto* next = new Snapshot;
        next->handlers = std::move(kept);
        Replace(next);
    }

    const Snapshot* current = nullptr;
};
