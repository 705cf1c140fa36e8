#pragma once
// Small helpers on engine types.
class Transform;

class ExtensionMethods {
  public:
    ExtensionMethods() = delete;

    /// Destroys every child object of the transform. The engine's destroy is deferred: the children
    /// go at the end of the frame, so searches later in the same frame still find them.
    static void RemoveAllChildren(Transform* transform);
    // The overload for a UI rectangle transform comes with the UI toolkit and does the same.
};
