#pragma once
// A finger on a named thing, as the runner's press, release and click commands deliver it: an
// interface button gets the toolkit's press and release (which do nothing on a hidden or
// non-interactable button, as on a screen); any other object gets the scene's finger down and up,
// which reach its components only while it is active. While the offline network shows a
// full-screen ad, a press or a tap reaches nothing (as in the window); a release still lifts the
// finger from what it held.
class Scene;
class SceneObject;

namespace SimInput {
void Press(Scene& scene, SceneObject& object);
void Release(Scene& scene, SceneObject& object);
/// Press and release in the same frame: a tap.
void Click(Scene& scene, SceneObject& object);
}  // namespace SimInput
