#include "engine/ui/FocusPause.h"

#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/ui/FingerInput.h"

void FocusPause::Lost(Scene& scene, FingerInput& finger, const Vector2& cursor) {
    if (!hasFocus) return;
    hasFocus = false;
    if (finger.isDown()) finger.Release(cursor);
    scene.ApplicationFocus(false);
    // The player may not come back (a closed laptop, a killed session): what is not yet on disk
    // goes there now, and this waits for it.
    if (!Prefs().FilePath().empty()) Prefs().SaveIfDirty();
}

void FocusPause::Regained(Scene& scene) {
    if (hasFocus) return;
    hasFocus = true;
    scene.ApplicationFocus(true);
}
