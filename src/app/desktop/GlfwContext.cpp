#include "app/desktop/GlfwContext.h"

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__) && defined(__linux__)
#include <dlfcn.h>
#include <link.h>

#include <vector>
#endif

#include "engine/Log.h"

namespace {

void ReportGlfwError(int code, const char* text) {
    LogWarning(std::string("GLFW: ") + (text ? text : "unknown error") + " (" + std::to_string(code) + ")");
}

// Under the address sanitizer: the GL driver and the X libraries that GLFW loaded stay loaded when
// it closes them. The leak check runs at exit, after glfwTerminate; it scans only the globals of
// loaded libraries, so what a closed driver still held there would be reported as leaked, from
// frames it can no longer name.
void KeepLoadedLibrariesForTheLeakCheck() {
#if defined(__SANITIZE_ADDRESS__) && defined(__linux__)
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && info->dlpi_name[0])
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            return 0;
        },
        &names);
    // Outside the walk, which holds the loader's lock.
    for (const std::string& name : names) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

// glfwInit opens X's input method for typed text. Xlib's own (the one used unless the user runs an
// input method server) first reads the locale's whole compose table: about 50 million instructions,
// more than the rest of the start of a window, for the dead keys and compose sequences of text
// input, which the game has none of. Unless the user names a compose file, it is given an empty one
// while GLFW starts; the environment is as it was afterwards.
bool InitWithoutComposeTable() {
    const bool named = std::getenv("XCOMPOSEFILE") != nullptr;
    const bool emptied = !named && ::setenv("XCOMPOSEFILE", "/dev/null", 0) == 0;
    const bool ok = glfwInit() == GLFW_TRUE;
    if (emptied) ::unsetenv("XCOMPOSEFILE");
    return ok;
}

}  // namespace

GlfwContext::~GlfwContext() {
    // The window goes first, because no window may be used after glfwTerminate.
    if (handle) glfwDestroyWindow(handle);
    if (initialised) glfwTerminate();
}

bool GlfwContext::Open(int width, int height, const char* title, bool visible) {
    glfwSetErrorCallback(&ReportGlfwError);
    if (!InitWithoutComposeTable()) {
        LogError("cannot open a window: no display");
        return false;
    }
    initialised = true;
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
    handle = glfwCreateWindow(width, height, title, nullptr, nullptr);
    if (!handle) {
        LogError("cannot open a window with an OpenGL ES 3.0 context");
        return false;
    }
    glfwMakeContextCurrent(handle);
    KeepLoadedLibrariesForTheLeakCheck();
    return true;
}
