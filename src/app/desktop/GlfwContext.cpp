/*
 * Opens a GLFW window with an OpenGL ES 3.0 context, makes that context current on the calling
 * thread and releases what was acquired on destruction. Open records its progress in initialised
 * and handle, so the destructor undoes just the steps that succeeded.
 */
#include "app/desktop/GlfwContext.h"

#include <GLFW/glfw3.h>

#include <string>

#include "engine/Log.h"

namespace {

void ReportGlfwError(int code, const char* text) {
    LogWarning(std::string("GLFW: ") + (text ? text : "unknown error") + " (" + std::to_string(code) + ")");
}

}  // namespace

GlfwContext::~GlfwContext() {
    // The window goes first, because no window may be used after glfwTerminate.
    if (handle) glfwDestroyWindow(handle);
    if (initialised) glfwTerminate();
}

bool GlfwContext::Open(int width, int height, const char* title, bool visible) {
    // Set before glfwInit, which GLFW allows, so that a failed initialisation is reported too.
    glfwSetErrorCallback(&ReportGlfwError);
    if (!glfwInit()) {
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
    return true;
}
