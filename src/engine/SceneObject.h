#pragma once
// A node of the scene: a name, a transform, components and children. Objects are created, copied and
// destroyed through their Scene; destruction takes effect at the end of the frame.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"

class Scene;

class SceneObject {
  public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    std::string name;

    Transform* transform() { return &xform; }
    const Transform* transform() const { return &xform; }
    Scene* scene() const { return owningScene; }
    /// The id the scene gave this object when it was made; never reused (see engine/Ref.h).
    uint32_t instanceId() const { return id; }

    bool activeSelf() const { return activeSelfFlag; }
    /// Active itself and every ancestor active.
    bool activeInHierarchy() const { return activeInHierarchyFlag; }
    void SetActive(bool value);
    /// Destroy was called; the object goes at the end of the frame.
    bool isDestroyPending() const { return destroyPending; }

    SceneObject* parent() const { return parentObject; }
    int childCount() const { return static_cast<int>(childList.size()); }
    SceneObject* GetChild(int index) const { return childList[static_cast<size_t>(index)].get(); }
    /// Makes room for `count` children, for a parent that takes many in play (the flying coins').
    void ReserveChildren(int count) { childList.reserve(static_cast<size_t>(count)); }
    /// A descendant by name: "Arm" finds a direct child, "Arm/Hand" walks a path.
    SceneObject* FindChild(std::string_view path) const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        AttachComponent(std::move(component));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : componentList)
            if (auto* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }

    /// This object's component or the first one found depth-first below it.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchyFlag) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : childList)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchyFlag) return;
        for (const auto& c : componentList)
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        for (const auto& child : childList) child->GetComponentsInChildren<T>(out, includeInactive);
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return componentList; }

    /// Calls ReceiveMessage(method) on every component of this object.
    void SendMessage(std::string_view method);

  private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    SceneObject(Scene* scene, std::string name);

    void AttachComponent(std::unique_ptr<Component> component);
    void RefreshActive();
    void ActivateComponents();
    void DeactivateComponents();

    std::string_view NameView() const { return name; }

    Scene* owningScene;
    uint32_t id = 0;
    Transform xform{this};
    SceneObject* parentObject = nullptr;
    std::vector<std::unique_ptr<SceneObject>> childList;
    std::vector<std::unique_ptr<Component>> componentList;
    bool activeSelfFlag = true;
    bool activeInHierarchyFlag = false;
    bool destroyPending = false;
};
