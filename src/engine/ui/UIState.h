#pragma once
// How an interface object looks to a script: the headless runner's dump lists every named element as
//   {"active":true,"text":"87% Match","fill":0.5,"interactable":true,"enabled":true}
// with only the members that apply: active (active in the scene) always; text when the object has a
// Text; fill when it has an Image with a fill method; enabled when it has an Image (the image's own
// enabled flag); interactable when it has a Button.
#include <nlohmann/json.hpp>

class SceneObject;

nlohmann::json DescribeUI(const SceneObject& object);
