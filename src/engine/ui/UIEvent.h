#pragma once
// The bindings of a button control (click, press, release): a list of calls run in the order they
// were added.
//
// Two kinds of binding:
// - AddCall(component, &T::Operation): an operation of a component. When the button is copied with
//   its object (Scene::Instantiate), a call to a component inside the copied tree is pointed at the
//   copy's component, so each copied cell calls its own operation. A call whose component has been
//   destroyed is skipped (also when another component has since been made at its address).
// - AddListener(function): any callable, copied as it is (it keeps pointing where it pointed).
// Bindings may be added or removed while the event runs; the run uses the list as it was.
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

class UIEvent {
  public:
    using Listener = std::function<void()>;

    UIEvent() = default;
    // A copy (a button's copy) takes the bindings, not what an Invoke under way holds.
    UIEvent(const UIEvent& other) : entries(other.entries) { Added(); }
    UIEvent& operator=(const UIEvent& other) {
        entries = other.entries;
        Added();
        return *this;
    }

    void AddListener(Listener listener) {
        entries.push_back({nullptr, {}, std::move(listener), nullptr});
        Added();
    }

    template <class T>
    void AddCall(T* target, void (T::*operation)()) {
        static_assert(std::is_base_of_v<Component, T>, "AddCall binds an operation of a component");
        entries.push_back({target, Ref<Component>(target), nullptr,
                           [operation](Component* c) { (static_cast<T*>(c)->*operation)(); }});
        Added();
    }

    void RemoveAllListeners() { entries.clear(); }
    int count() const { return static_cast<int>(entries.size()); }

    /// Runs every binding.
    void Invoke() const;

    /// For the copy of a button: calls into the template's tree go to the copy's components.
    void RemapReferences(const CloneMap& map);

  private:
    struct Entry {
        Component* target;                     // the component of a call, else nullptr
        Ref<Component> handle;                 // the same, checked before the call
        Listener listener;                     // a plain listener
        std::function<void(Component*)> call;  // the operation of a call
    };
    /// Makes room in Invoke's copy for every binding, so that a press allocates nothing.
    void Added();

    std::vector<Entry> entries;
    mutable std::vector<Entry> copy;  // Invoke's copy of entries, its buffer kept
    mutable bool invoking = false;
};
