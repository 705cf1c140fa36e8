#pragma once
// Small helpers on engine types.
#include <cstddef>

class Transform;
class UIRect;

class ExtensionMethods {
  public:
    ExtensionMethods() = delete;

    /// Destroys every child object of the transform. The engine's destroy is deferred: the children
    /// go at the end of the frame, so searches later in the same frame still find them.
    static void RemoveAllChildren(Transform* transform);
    /// The same for an interface element (the children of its object).
    static void RemoveAllChildren(UIRect* rect);
    /// Nothing to remove (keeps a plain nullptr unambiguous between the two overloads).
    static void RemoveAllChildren(std::nullptr_t) {}
};
