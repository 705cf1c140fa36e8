// A build without GLFW, GLES 3 or OpenAL: no window, the headless runner still works.
#include "app/Backend.h"

std::unique_ptr<Backend> MakeBackend() {
    return nullptr;
}
