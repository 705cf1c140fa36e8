#include "engine/ui/UIEvent.h"

#include "engine/Scene.h"

void UIEvent::Invoke() const {
    if (entries.empty()) return;
    // A binding may change this list (or destroy the button); run from a copy.
    std::vector<Entry> snapshot = entries;
    for (const Entry& e : snapshot) {
        if (e.target) {
            if (Component* target = e.handle.Get()) e.call(target);
        } else if (e.listener) {
            e.listener();
        }
    }
}

void UIEvent::RemapReferences(const CloneMap& map) {
    for (Entry& e : entries) {
        if (!e.target) continue;
        e.target = map.Remap(e.target);
        e.handle = Ref<Component>(e.target);
    }
}
