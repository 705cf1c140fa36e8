#pragma once
// One frame of the game, the same for every target: the window's loop, the web page's main loop and
// the headless runner all call Frame. Only the pacing differs (vsync, requestAnimationFrame, a fixed
// step as fast as possible) and what happens around it (input before, drawing after).
#include "engine/FrameRenderer.h"

class Scene;
class FingerInput;

/// Advances the game by dt seconds of game time: starts new components, updates, routines, delayed
/// calls, tweens, then removes what was destroyed during the frame; then the services deliver their
/// notifications (UpdateServices). While a full-screen ad is shown the game's time stands still
/// (Scene::StepStopped) and only the services run, with dt.
void Frame(Scene& scene, float dt);

/// The frame of a build with a screen: the finger's presses and releases gathered since the last
/// frame go to the interface or the scene (when input is given), then Frame(scene, dt), then the
/// drawing (when renderer is given).
void Frame(Scene& scene, float dt, FingerInput* input, FrameRenderer* renderer);
