#pragma once
// The flying money bag (MoneyBagScene.cpp): a low-poly sack with a coin mark that drifts across the
// top of the game view. Built once every other part exists: it is wired into the board (which
// shows and resets it) and into the interface (whose reward coins start at its position).
class Scene;
class SceneObject;

namespace MoneyBagLayout {
/// Distance of the bag's flight plane in front of the camera, in scene units.
inline constexpr float kPlaneDistance = 3.0f;
/// Scene units per local unit of the bag's flight: the flight from x -4.03 to 4 spans more than
/// the view's width, so the bag comes in from beyond the left edge and leaves beyond the right.
inline constexpr float kPlaneScale = 0.225f;
/// The flight plane's centre sits this far above the view's centre (scene units; below it when
/// negative), so that the bag bobs over the item, clear of the bars at the top of the screen.
inline constexpr float kPlaneLift = -0.6f;
}  // namespace MoneyBagLayout

/// The "moneyBag" object with its MoneyFly and collider, hidden, under a flight frame that hangs
/// in front of the camera; sets the board's coinFly and the interface's money-bag reference.
void BuildMoneyBag(Scene& scene, SceneObject& game);
