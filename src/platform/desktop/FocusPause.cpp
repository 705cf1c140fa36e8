#include "platform/desktop/FocusPause.h"

#include "flow/GameManager.h"
#include "platform/FingerInput.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"

void FocusPause::Lost(Scene& scene, FingerInput& finger, const Vector2& cursor) {
    if (!hasFocus) return;
    hasFocus = false;
    if (finger.isDown()) finger.Release(cursor);
    if (GameManager* manager = scene.FindObjectOfType<GameManager>(true)) {
        pausedBefore = manager->isPaused;
        manager->isPaused = true;
    }
    // The player may not come back (a closed laptop, a killed session): what is not yet on disk
    // goes there now, and this waits for it.
    if (!Prefs().FilePath().empty()) Prefs().SaveIfDirty();
}

void FocusPause::Regained(Scene& scene) {
    if (hasFocus) return;
    hasFocus = true;
    if (GameManager* manager = scene.FindObjectOfType<GameManager>(true)) manager->isPaused = pausedBefore;
}
