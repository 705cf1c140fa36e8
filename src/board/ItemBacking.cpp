/*
 * Fits one shared box under each item as it starts, sized from the board's grid, and on either end
 * event hides it and returns it to its waiting place.
 */
#include "board/ItemBacking.h"

#include "board/Pattern.h"
#include "core/BusSystem.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

void ItemBacking::OnEnable() {
    subs.Add(BusSystem::OnLevelPatternInit, this, &ItemBacking::HandleItemInit);
    subs.Add(BusSystem::OnClientCanSkip, this, &ItemBacking::Hide);
    subs.Add(BusSystem::OnClientDone, this, &ItemBacking::Hide);
}

void ItemBacking::HandleItemInit() {
    if (!scene() || !backing || !board || !board->thisT) return;
    const Vector2 grid = board->GetMatrixData();
    const Vector2 spacing = board->objDistance;
    // With no rows or columns the centre would fall at a negative offset, so the box is left as it
    // was.
    if (grid.x < 1.0f || grid.y < 1.0f) return;
    // Stitch (x, y) lies at (x * spacing.x, 0, y * spacing.y) of its holder.
    Transform* t = backing->transform();
    t->SetParent(board->thisT, false);
    t->SetLocalPosition(
        Vector3((grid.x - 1.0f) * spacing.x * 0.5f, -depth, (grid.y - 1.0f) * spacing.y * 0.5f));
    t->SetLocalEulerAngles(Vector3(0.0f));
    // With 5 rows at spacing 0.2 and margin 0.5, the centre is x = 0.4 and the length 1.0, half a
    // spacing past each end stitch.
    t->SetLocalScale(Vector3((grid.x - 1.0f + 2.0f * margin) * spacing.x, 0.01f,
                             (grid.y - 1.0f + 2.0f * margin) * spacing.y));
    backing->SetActive(true);
}

void ItemBacking::Hide() {
    if (!scene() || !backing) return;
    backing->SetActive(false);
    if (home) backing->transform()->SetParent(home, false);
}
