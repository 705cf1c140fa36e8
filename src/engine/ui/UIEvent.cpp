#include "engine/ui/UIEvent.h"

#include "engine/Scene.h"

void UIEvent::Invoke() const {
    if (entries.empty()) return;
    // A binding may change this list (or destroy the button, which the scene defers to the end of
    // the frame); run from a copy. The copy's buffer is kept, so a press allocates nothing; a
    // binding that raises this same event again copies into a list of its own.
    std::vector<Entry> nested;
    const bool outermost = !invoking;
    std::vector<Entry>& snapshot = outermost ? copy : nested;
    invoking = true;
    snapshot = entries;
    for (const Entry& e : snapshot) {
        if (e.target) {
            if (Component* target = e.handle.Get()) e.call(target);
        } else if (e.listener) {
            e.listener();
        }
    }
    if (outermost) {
        invoking = false;
        copy.clear();  // what the bindings hold goes now, as it went with the copy before
    }
}

void UIEvent::Added() {
    if (!invoking) copy.reserve(entries.size());  // not under the loop of an Invoke
}

void UIEvent::RemapReferences(const CloneMap& map) {
    for (Entry& e : entries) {
        if (!e.target) continue;
        e.target = map.Remap(e.target);
        e.handle = Ref<Component>(e.target);
    }
}
