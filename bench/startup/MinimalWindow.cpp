// The start-up benchmark's peer: the least a GLFW + OpenGL ES 3.0 program does to show a frame.
// It opens a 540 x 960 window, clears and presents frames until it is closed or killed, and, as
// the game does, writes one byte to the pipe KNIT_FIRST_FRAME_FD names once its first frame is
// presented.
#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>
#include <unistd.h>

#include <cstdlib>

int main() {
    if (!glfwInit()) return 1;
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    GLFWwindow* window = glfwCreateWindow(540, 960, "Minimal window", nullptr, nullptr);
    if (!window) return 1;
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    const char* fd = std::getenv("KNIT_FIRST_FRAME_FD");
    bool presented = false;
    while (!glfwWindowShouldClose(window)) {
        glClearColor(0.95f, 0.88f, 0.82f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glfwSwapBuffers(window);
        if (!presented && fd) {
            const char byte = '1';
            if (::write(std::atoi(fd), &byte, 1) != 1) return 1;
            ::close(std::atoi(fd));
        }
        presented = true;
        glfwWaitEventsTimeout(1.0 / 60.0);
    }
    glfwTerminate();
    return 0;
}
