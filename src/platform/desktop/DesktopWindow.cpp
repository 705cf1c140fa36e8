// The desktop backend: GLFW window, GLES 3.0 context, mouse as the finger, OpenAL output.
#include <GLFW/glfw3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/AudioPort.h"
#include "platform/Button.h"
#include "platform/FingerInput.h"
#include "platform/FrameLoop.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/WindowOptions.h"
#include "platform/desktop/AudioDevice.h"
#include "platform/desktop/FocusPause.h"
#include "platform/desktop/GlfwContext.h"
#include "platform/desktop/OpenALAudio.h"
#include "platform/desktop/WindowIcon.h"
#include "platform/gl/GLCapture.h"
#include "platform/gl/GLRenderer.h"
#include "platform/headless/SimRunner.h"
#include "scene/GameScene.h"

namespace {

// A frame longer than this (a dragged window, a breakpoint) counts as this much game time.
constexpr float kMaxFrameStep = 1.0f / 15.0f;

// While the device is open the game plays through OpenAL; the recording port (silent here) comes
// back before the device closes. The speakers come after the first frame: until then the recorder
// keeps what the scene set up (the music loop, volumes) and hands it over.
struct SpeakersInstalled {
    void Install(AudioDevice& device) {
        if (!device.isOpen()) return;
        auto speakers = std::make_unique<OpenALAudio>();
        if (const auto* recorder = dynamic_cast<const LocalAudio*>(&Audio())) recorder->HandOver(*speakers);
        SetAudio(std::move(speakers));
        installed = true;
    }
    ~SpeakersInstalled() {
        if (installed) SetAudio(nullptr);
    }
    bool installed = false;
};

struct DesktopGame {
    GlfwContext context;  // first in, last out: everything below needs the GL context
    GLRenderer renderer;
    AudioDevice audio;
    SpeakersInstalled speakers;  // after the device: goes before it closes, after the scene
    FingerInput finger;
    Scene scene;
    FocusPause focus;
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
    DesktopGame* game = GameOf(window);
    if (focused)
        game->focus.Regained(game->scene);
    else
        game->focus.Lost(game->scene, game->finger, CursorOnScreen(window, game->renderer));
}

void OnCursor(GLFWwindow* window, double /*x*/, double /*y*/) {
    DesktopGame* game = GameOf(window);
    if (game->finger.isDown()) game->finger.Move(CursorOnScreen(window, game->renderer));
}

// Escape does what a tap on the settings button does, or, while the settings panel is open, what a
// tap on its close button does.
void OnKey(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/) {
    if (key != GLFW_KEY_ESCAPE || action != GLFW_PRESS) return;
    DesktopGame* game = GameOf(window);
    for (const char* name : {"settingsCloseButton", "settingsButton"}) {
        SceneObject* object = game->scene.Find(name);
        Button* button = object ? object->GetComponent<Button>() : nullptr;
        if (button && button->IsInteractive()) {
            button->Click();
            return;
        }
    }
}

void SetIcon(GLFWwindow* window) {
    Texture small = MakeWindowIcon(32), large = MakeWindowIcon(64);
    GLFWimage images[2] = {{small.width, small.height, small.pixels.data()},
                           {large.width, large.height, large.pixels.data()}};
    glfwSetWindowIcon(window, 2, images);
}

// KNIT_FIRST_FRAME_FD=N names a pipe of the start-up benchmark: it gets one byte once the first frame
// has been presented, and is closed.
void ReportFirstFrame() {
    const char* value = std::getenv("KNIT_FIRST_FRAME_FD");
    if (!value || !*value) return;
    char* end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    if (*end != '\0' || fd <= 2 || fd > 1024) return;
    const char byte = '1';
    if (::write(static_cast<int>(fd), &byte, 1) != 1) LogWarning("KNIT_FIRST_FRAME_FD: the pipe is closed");
    ::close(static_cast<int>(fd));
}

void SetFramebufferSize(DesktopGame& game) {
    int fw = 1, fh = 1;
    glfwGetFramebufferSize(game.context.window(), &fw, &fh);
    game.renderer.SetFramebufferSize(fw, fh);
}

// The screenshot run: a sim script (without one: one second of the game) played in the window, drawn every
// few frames so that it can be watched, and the last frame saved when the script ends. Its status is the
// runner's (2 for a bad script, 3 for an `until` that ran out), or 1 when the picture cannot be written.
int RunScreenshot(DesktopGame& game, const WindowOptions& options) {
    GLFWwindow* window = game.context.window();
    glfwSwapInterval(0);
    SimOptions sim;
    sim.seed = options.seed;
    if (!options.dataDir.empty()) sim.dataDir = options.dataDir;
    if (!options.scriptPath.empty()) sim.scriptPath = options.scriptPath;
    int frame = 0;
    sim.afterFrame = [&](Scene& scene) {
        if (frame++ % 4 != 0) return;
        glfwPollEvents();
        SetFramebufferSize(game);
        game.renderer.Render(scene);
        glfwSwapBuffers(window);
    };
    PixelImage picture;
    sim.atEnd = [&](Scene& scene) {
        SetFramebufferSize(game);
        game.renderer.Render(scene);
        int fw = 1, fh = 1;
        glfwGetFramebufferSize(window, &fw, &fh);
        picture = ReadFramebuffer(0, 0, fw, fh);
    };
    // Without a script: one second of the game.
    std::istringstream oneSecond("wait 1\n");
    int status = RunSim(sim, options.scriptPath.empty() ? static_cast<std::istream&>(oneSecond) : std::cin,
                        std::cout, std::cerr);
    if (status == kSimOk && !WritePng(options.screenshotPath, picture)) status = 1;
    return status;
}

}  // namespace

int RunWindow(const WindowOptions& options) {
    DesktopGame game;
    const std::string title = options.notice.empty() ? "Knit Shop" : "Knit Shop: " + options.notice;
    if (!game.context.Open(std::max(options.width, 1), std::max(options.height, 1), title.c_str(), true))
        return 1;
    GLFWwindow* window = game.context.window();
    glfwSetWindowUserPointer(window, &game);
    glfwSetWindowSizeLimits(window, 90, 160, GLFW_DONT_CARE, GLFW_DONT_CARE);
    SetIcon(window);
    if (!game.renderer.Initialize()) return 1;
    // The screenshot run plays a sim script, which keeps the headless runner's recording port.
    if (!options.screenshotPath.empty()) return RunScreenshot(game, options);

    glfwSetMouseButtonCallback(window, &OnMouseButton);
    glfwSetWindowFocusCallback(window, &OnFocus);
    glfwSetCursorPosCallback(window, &OnCursor);
    glfwSetKeyCallback(window, &OnKey);
    glfwSwapInterval(1);
    BuildGameScene(game.scene);
    double last = glfwGetTime();
    bool presented = false;
    while (!glfwWindowShouldClose(window)) {
        // At most 60 frames a second, also where the swap does not wait for the display (Xvfb):
        // the rest of the time waits for input.
        const double wait = last + kFrameStep - glfwGetTime();
        if (wait > 0.0)
            glfwWaitEventsTimeout(wait);
        else
            glfwPollEvents();
        const double now = glfwGetTime();
        const float dt = std::clamp(static_cast<float>(now - last), 0.0f, kMaxFrameStep);
        last = now;
        SetFramebufferSize(game);
        Frame(game.scene, dt, &game.finger, &game.renderer);
        glfwSwapBuffers(window);
        if (!presented) {
            // What the first frame does not need: the audio device, and the music it plays.
            presented = true;
            ReportFirstFrame();
            if (game.audio.Open()) game.speakers.Install(game.audio);
        }
    }
    // The app saves again after RunWindow returns; saving here too keeps a closed window's progress
    // whoever started it.
    Prefs().SaveIfDirty();
    return 0;
}
