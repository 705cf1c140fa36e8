#pragma once
// The answer to the runner's `dump` command: the game's state as one JSON object, one section per
// subsystem. Each section is built by its own function from the components it reads; a component
// that is not in the scene gives an empty section (coins: no entry), never a failure.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"

class Scene;
class SceneObject;

using DumpJson = nlohmann::ordered_json;

/// {"game":…,"coins":…,"shop":…,"board":…,"prefs":…,"ui":…,"customer":…,"notifications":…}
DumpJson BuildDump(Scene& scene);

namespace SimDump {
/// Scene::Find(name), remembered until the scene's tree changes or the object is renamed.
SceneObject* FindNamed(Scene& scene, const std::string& name);
/// Every field of GameManager by its name; few: only isPlaying, isPaused, currentLevel,
/// currentBonusLevel, currentLevelResult, isBonusLevel and isAutoLevel (in the same order).
DumpJson Game(Scene& scene, bool few = false);
/// The wallet; null when there is no shop manager.
DumpJson Coins(Scene& scene);
/// Skin selections and the three inventory flag lists.
DumpJson Shop(Scene& scene);
/// The current item: target and placed grids (unless left out), currentNode, totalNodes, cursor
/// and the yarn balls.
DumpJson Board(Scene& scene, bool withGrids = true);
/// What the ui entries of these touchable names say of them (shown, tappable), read from the
/// objects without describing them.
void Buttons(Scene& scene, const std::vector<std::string>& names,
             std::vector<SimDriver::ButtonState>& states);
/// The fields Game(few) and Board(without grids) give, as the play bot reads them.
void Glance(Scene& scene, SimDriver::Glance& glance);
/// The board's target and placed grids as Board gives them, copied into the callers' buffers.
void Grids(Scene& scene, std::vector<std::vector<int>>& target, std::vector<std::vector<int>>& placed);
/// The preference store as it would be read back now.
DumpJson Preferences();
/// The touchable names and the scene references of the interface managers.
DumpJson Ui(Scene& scene);
/// The current customer model: index, state and expression.
DumpJson Customer(Scene& scene);
/// The pending return reminders.
DumpJson Notifications(Scene& scene);

/// An interface object as {"active":…} plus text, fill, interactable and enabled where they apply.
DumpJson DescribeUiObject(const SceneObject& object);
}  // namespace SimDump
