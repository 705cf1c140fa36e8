#pragma once
// The page's test hook (window.knitshop with ?test in the address): the runner's dump and its
// interface commands carried out on the live game, between two frames of the page. Commands that
// run frames (wait, frames, until) have no meaning in a page that runs in real time and answer
// with an error line, as does a name that is not in the scene.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/Math.h"

#include "app/SimInput.h"

class Scene;

class PageHook {
  public:
    explicit PageHook(Scene& scene) : scene(scene), input(scene) {}

    /// What `dump` prints under "dump".
    nlohmann::ordered_json Dump();
    /// Runs one script line; returns the output objects it produced, each with its frame first,
    /// as the runner prints them (an error as {"frame":N,"error":"..."}).
    nlohmann::ordered_json Command(std::string_view line);

    /// Where a finger would touch the named object, on the reference screen: the centre of an
    /// interface element, or where the main camera sees a scene object's origin. Empty when no
    /// active object has that name. (Tests of the page touch what they find here.)
    std::optional<Vector2> ScreenPoint(const std::string& name);

  private:
    Scene& scene;
    SimInput input;  // what a press reached, for its release
};
