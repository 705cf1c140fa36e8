/*
 * Turns touches into events and keeps the target graphic's tint in step with the button's state.
 * Press, Release and FireClick each test IsInteractive first and return false when refused. Press
 * and Release update state and tint before invoking their event, so a binding sees the new state.
 * Click chains all three and returns true once the press was taken, even if a binding cut the rest
 * short.
 */
#include "engine/ui/Button.h"

#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/TouchGuard.h"
#include "engine/ui/Image.h"

bool Button::IsInteractive() const {
    return isActiveAndEnabled() && interactableFlag && !TouchGuard::Guards(sceneObject());
}

void Button::SetInteractable(bool value) {
    interactableFlag = value;
    // Release refuses from here on, so a held press must end now; onRelease is not invoked.
    if (!value) pressed = false;
    ApplyTint();
}

bool Button::Press() {
    if (!IsInteractive()) return false;
    pressed = true;
    ApplyTint();
    onPress.Invoke();
    return true;
}

bool Button::Release() {
    if (!IsInteractive()) return false;
    pressed = false;
    ApplyTint();
    onRelease.Invoke();
    return true;
}

bool Button::FireClick() {
    if (!IsInteractive()) return false;
    onClick.Invoke();
    return true;
}

bool Button::Click() {
    if (!Press()) return false;
    const bool inScene = scene() != nullptr;
    const Ref<Button> self(this);
    // A binding may destroy the button's object (deferred) or hide it; stop when it is gone.
    if (!Release()) return true;
    if (inScene && !self) return true;
    FireClick();
    return true;
}

void Button::Awake() {
    if (!targetGraphic) targetGraphic = sceneObject()->GetComponent<Image>();
}

void Button::OnEnable() {
    ApplyTint();
}

void Button::OnDisable() {
    pressed = false;
    ApplyTint();
}

void Button::RemapReferences(const CloneMap& map) {
    targetGraphic.Remap(map);
    onClick.RemapReferences(map);
    onPress.RemapReferences(map);
    onRelease.RemapReferences(map);
}

void Button::ApplyTint() {
    if (!targetGraphic) return;
    targetGraphic->tint = !interactableFlag ? disabledTint : pressed ? pressedTint : Color(1.0f);
}
