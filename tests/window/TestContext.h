#pragma once
// One invisible GLES 3.0 window for every drawing test of the binary, opened on first use and kept
// until the process ends (GLFW's init and terminate are process-wide, so tests never close it).
#include "app/desktop/GlfwContext.h"

namespace teststage {

/// The shared context, current on this thread; null when no display or context can be had.
inline GlfwContext* SharedContext() {
    static GlfwContext* context = [] {
        auto* c = new GlfwContext();
        if (!c->Open(64, 64, "Knit Shop tests", false)) {
            delete c;
            return static_cast<GlfwContext*>(nullptr);
        }
        return c;
    }();
    return context;
}

}  // namespace teststage
