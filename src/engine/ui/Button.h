#pragma once
// A touchable control. The input (UIInput) and the headless runner drive it:
//   Press()    a finger went down on it              -> onPress
//   Release()  that finger was lifted                -> onRelease
//   Click()    a whole tap: press and release on it  -> onPress, onRelease, then onClick
// (the runner's `press NAME`, `release NAME` and `click NAME`). UIInput calls Press and Release and
// adds the click itself when the finger is lifted over the same button. A button that is hidden
// (its object inactive in the scene or the component disabled) or not interactable does nothing and
// returns false; a binding that hides the button stops the rest of a tap.
//
// The target graphic (by default the Image on the same object) is tinted while pressed and dimmed
// while the button is not interactable; its own colour is left to the game. A button on a panel
// that has just opened (TouchGuard) ignores touches for the guard's moments.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/UIEvent.h"

class Image;

class Button : public ComponentBase<Button> {
  public:
    UIEvent onClick;
    UIEvent onPress;
    UIEvent onRelease;

    Ref<Image> targetGraphic;
    Color pressedTint{0.8f, 0.8f, 0.8f, 1.0f};
    Color disabledTint{0.75f, 0.75f, 0.75f, 0.5f};

    bool interactable() const { return interactableFlag; }
    void SetInteractable(bool value);
    /// Shown, enabled and interactable, and no panel it is on has just opened (TouchGuard): a touch
    /// would act on it.
    bool IsInteractive() const;
    /// Between a Press and the following Release.
    bool isPressed() const { return pressed; }

    bool Press();
    bool Release();
    bool Click();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    friend class UIInput;
    /// The click part of a tap (UIInput, after a release over the same button).
    bool FireClick();
    void ApplyTint();

    bool interactableFlag = true;
    bool pressed = false;
};
