// The desktop backend: GLFW window, GLES 3.0 context, mouse as the finger, OpenAL output.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <string>

#include "platform/DataDir.h"
#include "platform/FingerInput.h"
#include "platform/Frame.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/desktop/AudioDevice.h"
#include "platform/desktop/GlfwContext.h"
#include "platform/desktop/Window.h"
#include "platform/desktop/WindowIcon.h"
#include "platform/gl/GLCapture.h"
#include "platform/gl/GLRenderer.h"
#include "scene/GameScene.h"

namespace {

// A frame longer than this (a dragged window, a breakpoint) counts as this much game time.
constexpr float kMaxFrameStep = 1.0f / 15.0f;

struct DesktopGame {
    GlfwContext context;  // first in, last out: everything below needs the GL context
    GLRenderer renderer;
    AudioDevice audio;
    FingerInput finger;
    Scene scene;
    bool focused = true;
};

DesktopGame* GameOf(GLFWwindow* window) {
    return static_cast<DesktopGame*>(glfwGetWindowUserPointer(window));
}

Vector2 CursorOnScreen(GLFWwindow* window, const GLRenderer& renderer) {
    double cx = 0, cy = 0;
    glfwGetCursorPos(window, &cx, &cy);
    int ww = 1, wh = 1, fw = 1, fh = 1;
    glfwGetWindowSize(window, &ww, &wh);
    glfwGetFramebufferSize(window, &fw, &fh);
    const float scale = ww > 0 ? static_cast<float>(fw) / static_cast<float>(ww) : 1.0f;
    return renderer.view().WindowToScreen(Vector2(static_cast<float>(cx), static_cast<float>(cy)), fh, scale);
}

void OnMouseButton(GLFWwindow* window, int button, int action, int /*mods*/) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    DesktopGame* game = GameOf(window);
    const Vector2 p = CursorOnScreen(window, game->renderer);
    if (action == GLFW_PRESS)
        game->finger.Press(p);
    else if (action == GLFW_RELEASE)
        game->finger.Release(p);
}

void OnFocus(GLFWwindow* window, int focused) {
    GameOf(window)->focused = focused == GLFW_TRUE;
}

void SetIcon(GLFWwindow* window) {
    Texture small = MakeWindowIcon(32), large = MakeWindowIcon(64);
    GLFWimage images[2] = {{small.width, small.height, small.pixels.data()},
                           {large.width, large.height, large.pixels.data()}};
    glfwSetWindowIcon(window, 2, images);
}

void OpenPreferences(const WindowOptions& options) {
    const std::string dir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    if (dir.empty()) {
        LogWarning("no data directory: progress is not saved");
        return;
    }
    std::string error;
    if (!EnsureDirectory(dir, &error)) {
        LogWarning("cannot create the data directory " + dir + ": " + error + "; progress is not saved");
        return;
    }
    Prefs().Open(PrefsFilePath(dir));
}

void RenderFrame(DesktopGame& game, float dt) {
    int fw = 1, fh = 1;
    glfwGetFramebufferSize(game.context.window(), &fw, &fh);
    game.renderer.SetFramebufferSize(fw, fh);
    Frame(game.scene, dt, &game.finger, &game.renderer);
}

}  // namespace

int RunWindow(const WindowOptions& options) {
    Random::InitState(options.seed);
    OpenPreferences(options);

    DesktopGame game;
    if (!game.context.Open(std::max(options.width, 1), std::max(options.height, 1), "Knit Shop", true))
        return 1;
    GLFWwindow* window = game.context.window();
    glfwSetWindowUserPointer(window, &game);
    glfwSetMouseButtonCallback(window, &OnMouseButton);
    glfwSetWindowFocusCallback(window, &OnFocus);
    glfwSetWindowSizeLimits(window, 90, 160, GLFW_DONT_CARE, GLFW_DONT_CARE);
    SetIcon(window);
    glfwSwapInterval(1);
    if (!game.renderer.Initialize()) return 1;
    game.audio.Open();

    BuildGameScene(game.scene);

    int status = 0;
    if (!options.screenshotPath.empty()) {
        // One second of the game at the fixed step, then the last frame to a file.
        for (int i = 0; i < 60; ++i) {
            glfwPollEvents();
            RenderFrame(game, kFixedFrameStep);
            if (i + 1 < 60) glfwSwapBuffers(window);
        }
        int fw = 1, fh = 1;
        glfwGetFramebufferSize(window, &fw, &fh);
        if (!WritePng(options.screenshotPath, ReadFramebuffer(0, 0, fw, fh))) status = 1;
    } else {
        double last = glfwGetTime();
        while (!glfwWindowShouldClose(window)) {
            glfwPollEvents();
            const double now = glfwGetTime();
            const float dt = std::clamp(static_cast<float>(now - last), 0.0f, kMaxFrameStep);
            last = now;
            RenderFrame(game, dt);
            glfwSwapBuffers(window);
        }
    }
    Prefs().SaveIfDirty();
    return status;
}
