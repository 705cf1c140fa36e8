#pragma once
// How an interface object looks to a script: the headless runner's dump lists every named element as
//   {"active":true,"enabled":true,"fill":0.5,"interactable":true,"text":"87% Match"}
// with only the members that apply: active (active in the scene) always; text when the object has a
// Text; fill when it has an Image with a fill method; enabled when it has an Image (the image's own
// enabled flag); interactable when it has a Button. The members come in the order of their names.
#include <nlohmann/json.hpp>

class SceneObject;

nlohmann::ordered_json DescribeUI(const SceneObject& object);

/// The two members a finger cares about, without building the description: active, and for an
/// object with a Button whether it takes taps (the description's "interactable").
struct UITouchState {
    bool active = false;
    bool hasButton = false;
    bool interactable = false;
};
UITouchState TouchStateOf(const SceneObject& object);
