/*
 * Keeps one global, non-owning overlay pointer; clear it before destroying the overlay.
 */
#include "engine/ui/UIOverlay.h"

namespace {
UIOverlay* current = nullptr;
}

UIOverlay* CurrentUIOverlay() {
    return current;
}

void SetUIOverlay(UIOverlay* overlay) {
    current = overlay;
}
