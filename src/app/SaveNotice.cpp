/*
 * Compares whether saves are refused now with the state last shown, and touches the title and
 * notice only when they differ.
 */
#include "app/SaveNotice.h"

#include "app/Backend.h"
#include "engine/PreferenceStore.h"
#include "scene/HudScene.h"

void SaveNotice::Update(Backend& backend, Scene& scene) {
    const bool refused = !backend.KeepsSaves() || Prefs().SaveFailing();
    if (refused == up) return;
    up = refused;
    backend.SetTitle(refused ? "Knit Shop (progress not kept)" : "Knit Shop");
    if (refused)
        BuildNotice(scene, "Not saved");
    else
        HideNotice(scene);
}
