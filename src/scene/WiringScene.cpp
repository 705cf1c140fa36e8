#include "board/BoardWindows.h"
#include "engine/Scene.h"
#include "engine/ui/UIRect.h"
#include "scene/MoneyBagScene.h"
#include "scene/SceneParts.h"
#include "ui/UIManager.h"

void WireScene(Scene& scene, SceneObject& game) {
    BuildMoneyBag(scene, game);
    // The knitting window keeps above the first-play hint while it is shown.
    auto* windows = scene.FindObjectOfType<BoardWindows>(true);
    auto* ui = scene.FindObjectOfType<UIManager>(true);
    if (windows && ui && ui->tutorialHand) windows->hint = ui->tutorialHand->GetComponent<UIRect>();
}
