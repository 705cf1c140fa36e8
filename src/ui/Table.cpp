/*
 * Repaints the table's material when the bus announces a new skin or colour, and keeps
 * ShopManager::tableColor equal to the colour it sets. Start applies the skin without waiting for
 * an event and records the colour the material already has. An index out of range or a missing
 * renderer leaves the look as it is.
 */
#include "ui/Table.h"

#include "content/PatternManager.h"
#include "core/BusSystem.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/SceneObject.h"
#include "flow/GameManager.h"
#include "meta/ShopManager.h"

void Table::OnEnable() {
    subs.Add(BusSystem::OnTableMaterialUpdated, this, &Table::UpdateTableMaterial);
    subs.Add(BusSystem::OnTableColorUpdate, this, &Table::UpdateTableColor);
}

void Table::Start() {
    UpdateTableMaterial();
    if (Material* material = OwnMaterial()) ShopManager::Instance()->tableColor = material->color;
}

Material* Table::OwnMaterial() {
    MeshRenderer* renderer = sceneObject()->GetComponent<MeshRenderer>();
    return renderer ? renderer->material() : nullptr;
}

void Table::UpdateTableMaterial() {
    const ShopManager* shop = ShopManager::Instance();
    const int selected = shop->selectedBackground;
    if (selected < 0 || selected >= static_cast<int>(shop->bgSkinMaterial.size())) return;
    if (Material* material = OwnMaterial()) material->mainTexture = shop->bgSkinMaterial[selected];
}

void Table::UpdateTableColor() {
    const int level = GameManager::Instance()->currentLevel;
    const auto& levels = PatternManager::tableColorLevelIndex;
    if (level < 0 || level >= static_cast<int>(levels.size())) return;
    // Two lookups, each checked: if levels[3] is 5, level 3 gets tableColorList[5].
    const int index = levels[level];
    if (index < 0 || index >= static_cast<int>(PatternManager::tableColorList.size())) return;
    if (Material* material = OwnMaterial()) {
        material->color = PatternManager::tableColorList[index];
        ShopManager::Instance()->tableColor = material->color;
    }
}
