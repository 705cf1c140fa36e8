// The managers: process-wide components that hold state and talk to services. They are built
// first, so they wake and enable before the board and the customers.
#include "engine/Scene.h"
#include "flow/GameManager.h"
#include "scene/SceneParts.h"
#include "scene/SettingsScene.h"
#include "scene/ShopScene.h"
#include "services/AdsManager.h"
#include "services/Ledger.h"
#include "services/LocalNotificationManager.h"

namespace {

// Levels (0-based) whose finish unlocks challenge levels: every third level from level 2.
const std::vector<int> kChallengeUnlockLevels = {2, 5, 8, 11, 14, 17, 20, 23, 26, 29, 32, 35, 38};

void BuildGameManager(Scene& scene, SceneObject& game) {
    SceneObject* object = scene.CreateObject("GameManager", game.transform());
    GameManager* manager = object->AddComponent<GameManager>();
    manager->challengeLevelsToUnlock = kChallengeUnlockLevels;
    // The stitch template (nodeGO), the board, the camera animator and the end containers are set
    // by the parts that build them.
}

void BuildAdsManager(Scene& scene, SceneObject& game) {
    scene.CreateObject("AdsManager", game.transform())->AddComponent<AdsManager>();
}

// The local record of coins, ads and matches that the designer's report reads.
void BuildLedger(Scene& scene, SceneObject& game) {
    scene.CreateObject("Ledger", game.transform())->AddComponent<Ledger>();
}

// Schedules the return reminder as the scene comes alive.
void BuildReminder(Scene& scene, SceneObject& game) {
    scene.CreateObject("LocalNotificationManager", game.transform())
        ->AddComponent<Quillmoor::LocalNotificationManager>();
}

}  // namespace

void BuildManagers(Scene& scene, SceneObject& game) {
    // The game manager comes first: it must be enabled before the customer flow.
    BuildGameManager(scene, game);
    BuildShopManager(scene, game);
    BuildAdsManager(scene, game);
    BuildLedger(scene, game);
    BuildReminder(scene, game);
    BuildAudioManager(scene, game);
}
