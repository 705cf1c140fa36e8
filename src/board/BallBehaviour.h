#pragma once
// One yarn ball on the table. A finger on its collider chooses the ball's colour and starts knitting
// (OnSelectColor, then OnChangeInputState(true)); lifting the finger stops knitting. While the
// needles knit with its colour the ball spins, 2 degrees per frame about its own forward axis.
//
// Every ball hears every ball's press (OnChangeInputState) and starts its spin; only the ball whose
// colour is selected keeps spinning, the others stop on their first step.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"

class ColorSymbol;
class MeshRenderer;

class BallBehaviour : public ComponentBase<BallBehaviour> {
  public:
    /// Degrees the selected ball turns each frame while knitting.
    static constexpr float kSpinDegreesPerFrame = 2.0f;

    /// The colour number the ball carries (1, 2, 3 for the three balls; a scene setting).
    int myIndex = 0;
    /// The spin started by the last press, so that a release can stop it.
    RoutineHandle rotateCoroutine;
    /// The ball's own renderer, found when the component is enabled.
    MeshRenderer* thisMesh = nullptr;
    /// The colour-assist symbol on the ball (may be absent): a sibling of the ball, so that it
    /// does not spin with it, kept at symbolOffset from the ball's place.
    ColorSymbol* symbol = nullptr;
    Vector3 symbolOffset{0.0f};

    void OnEnable() override;
    void OnFingerDown() override;
    void OnFingerUp() override;

    /// Handler of OnChangeInputState: a press starts the spin, a release stops it.
    void HandleInputState(bool hold);
    /// Dyes the ball (its renderer's own colour; the shared material is left alone).
    void HandleMaterialColor(Color color);
    /// Chooses this ball's colour without starting a hold or a spin.
    void ForceSelectThis();

    Routine BallRotate();

  private:
    /// Playing and not paused: touches count.
    static bool AcceptsTouch();
};
