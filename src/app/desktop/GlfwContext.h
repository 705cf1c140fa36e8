#pragma once
// A GLFW window with a current OpenGL ES 3.0 context, for the game's window and for tests and
// benchmarks that render offscreen (an invisible window).
struct GLFWwindow;

class GlfwContext {
  public:
    GlfwContext() = default;
    ~GlfwContext();
    GlfwContext(const GlfwContext&) = delete;
    GlfwContext& operator=(const GlfwContext&) = delete;

    /// Initialises GLFW and opens the window. False (logged) without a display or a GLES 3 context.
    bool Open(int width, int height, const char* title, bool visible);
    GLFWwindow* window() const { return handle; }

  private:
    GLFWwindow* handle = nullptr;
    bool initialised = false;
};
