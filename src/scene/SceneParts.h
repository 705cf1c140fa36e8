#pragma once
// The parts of the game scene, each built by its own file under src/scene/. BuildGameScene calls
// them in this order under the inactive "Game" object; a part may look up objects made by earlier
// parts by name (SceneObject::FindChild / Scene::Find).
class Scene;
class SceneObject;

void BuildManagers(Scene& scene,
                   SceneObject& game);             // GameManager, ShopManager, AdsManager and other managers
void BuildStage(Scene& scene, SceneObject& game);  // camera, light, shop table
void BuildBoard(Scene& scene, SceneObject& game);  // board, stitch template, yarn balls, needles, unpick tool
void BuildCustomers(Scene& scene, SceneObject& game);  // customer controller and the customer models
void BuildInterface(Scene& scene, SceneObject& game);  // HUD, end screens, shop, settings, challenge panel
/// After every part exists: references from one part into another.
void WireScene(Scene& scene, SceneObject& game);
