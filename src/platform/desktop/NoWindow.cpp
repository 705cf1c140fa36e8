// RunWindow of a build without GLFW, GLES 3 or OpenAL: the headless runner still works.
#include "platform/Log.h"
#include "platform/WindowOptions.h"

int RunWindow(const WindowOptions& /*options*/) {
    LogError("this build of Knit Shop has no window (GLFW, GLES 3 or OpenAL were missing when it was built)");
    return 1;
}
