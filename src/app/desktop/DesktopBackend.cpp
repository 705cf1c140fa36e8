// The desktop backend: GLFW window, GLES 3.0 context, mouse as the finger, OpenAL output.
#include <GLFW/glfw3.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Backend.h"
#include "app/desktop/GlfwContext.h"
#include "app/desktop/WindowIcon.h"
#include "engine/FrameRenderer.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/FingerInput.h"
#include "engine/ui/FocusPause.h"
#include "ports/AudioPort.h"
#include "ports/LocalAudio.h"
#include "ports/openal/AudioDevice.h"
#include "ports/openal/OpenALAudio.h"
#include "render/GLCapture.h"
#include "render/GLRenderer.h"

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

// Ctrl-C in the terminal that started the game (SIGINT), the terminal closed (SIGHUP) or the session
// or a shutdown ending it (SIGTERM) close the game as its window's close button does: the loop ends
// and what the game saves when it is closed is saved. While the loop runs only; a second signal
// during that last save ends the process as before. One ignored at the start stays ignored.
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void RequestStop(int) {
    stopRequested = 1;
}

class StopSignals {
  public:
    StopSignals() {
        struct sigaction action {};
        action.sa_handler = &RequestStop;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < kCount; ++i) {
            // One the game was started with ignored (nohup ignores SIGHUP) stays ignored.
            installed[i] = ::sigaction(kSignals[i], nullptr, &previous[i]) == 0 &&
                           previous[i].sa_handler != SIG_IGN &&
                           ::sigaction(kSignals[i], &action, nullptr) == 0;
        }
    }
    ~StopSignals() {
        for (size_t i = 0; i < kCount; ++i)
            if (installed[i]) ::sigaction(kSignals[i], &previous[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    static constexpr size_t kCount = sizeof kSignals / sizeof kSignals[0];
    struct sigaction previous[kCount] {};
    bool installed[kCount] = {};
};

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

class DesktopBackend final : public Backend {
  public:
    bool Open(int width, int height, const std::string& title) override;
    void Run(const GameLoop& loop) override;
    void Show(Scene& scene) override;
    void Capture(Scene& scene) override;
    bool WriteCapture(const std::string& path) override { return WritePng(path, picture); }
    void SetTitle(const std::string& title) override {
        if (context.window()) glfwSetWindowTitle(context.window(), title.c_str());
    }

  private:
    static DesktopBackend* Of(GLFWwindow* window) {
        return static_cast<DesktopBackend*>(glfwGetWindowUserPointer(window));
    }
    static void OnMouseButton(GLFWwindow* window, int button, int action, int mods);
    static void OnFocus(GLFWwindow* window, int focused);
    static void OnCursor(GLFWwindow* window, double x, double y);
    static void OnScroll(GLFWwindow* window, double x, double y);
    static void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);

    Vector2 CursorOnScreen() const;
    void SetFramebufferSize();
    void SetIcon();  // once, after the first frame

    GlfwContext context;  // first in, last out: everything below needs the GL context
    GLRenderer renderer;
    AudioDevice audio;
    SpeakersInstalled speakers;  // after the device: goes before it closes (the app's scene is gone by then)
    FingerInput finger;
    FocusPause focus;
    const GameLoop* running = nullptr;
    PixelImage picture;
    bool iconSet = false;
};

Vector2 DesktopBackend::CursorOnScreen() const {
    GLFWwindow* window = context.window();
    double cx = 0, cy = 0;
    glfwGetCursorPos(window, &cx, &cy);
    int ww = 1, wh = 1, fw = 1, fh = 1;
    glfwGetWindowSize(window, &ww, &wh);
    glfwGetFramebufferSize(window, &fw, &fh);
    const float scale = ww > 0 ? static_cast<float>(fw) / static_cast<float>(ww) : 1.0f;
    return renderer.view().WindowToScreen(Vector2(static_cast<float>(cx), static_cast<float>(cy)), fh, scale);
}

void DesktopBackend::OnMouseButton(GLFWwindow* window, int button, int action, int /*mods*/) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    DesktopBackend* self = Of(window);
    const Vector2 p = self->CursorOnScreen();
    if (action == GLFW_PRESS)
        self->finger.Press(p);
    else if (action == GLFW_RELEASE)
        self->finger.Release(p);
}

void DesktopBackend::OnScroll(GLFWwindow* window, double /*x*/, double y) {
    DesktopBackend* self = Of(window);
    self->finger.Wheel(self->CursorOnScreen(), static_cast<float>(y));
}

void DesktopBackend::OnFocus(GLFWwindow* window, int focused) {
    DesktopBackend* self = Of(window);
    if (!self->running) return;
    if (focused)
        self->focus.Regained(*self->running->scene);
    else
        self->focus.Lost(*self->running->scene, self->finger, self->CursorOnScreen());
}

void DesktopBackend::OnCursor(GLFWwindow* window, double /*x*/, double /*y*/) {
    DesktopBackend* self = Of(window);
    if (self->finger.isDown()) self->finger.Move(self->CursorOnScreen());
}

void DesktopBackend::OnKey(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/) {
    if (key != GLFW_KEY_ESCAPE || action != GLFW_PRESS) return;
    DesktopBackend* self = Of(window);
    if (self->running && self->running->back) self->running->back();
}

void DesktopBackend::SetFramebufferSize() {
    int fw = 1, fh = 1;
    glfwGetFramebufferSize(context.window(), &fw, &fh);
    renderer.SetFramebufferSize(fw, fh);
}

bool DesktopBackend::Open(int width, int height, const std::string& title) {
    if (!context.Open(std::max(width, 1), std::max(height, 1), title.c_str(), true)) return false;
    GLFWwindow* window = context.window();
    glfwSetWindowUserPointer(window, this);
    glfwSetWindowSizeLimits(window, 90, 160, GLFW_DONT_CARE, GLFW_DONT_CARE);
    return renderer.Initialize();
}

void DesktopBackend::SetIcon() {
    if (iconSet) return;
    iconSet = true;
    Texture small = MakeWindowIcon(32), large = MakeWindowIcon(64);
    GLFWimage images[2] = {{small.width, small.height, small.pixels.data()},
                           {large.width, large.height, large.pixels.data()}};
    glfwSetWindowIcon(context.window(), 2, images);
}

void DesktopBackend::Run(const GameLoop& loop) {
    GLFWwindow* window = context.window();
    running = &loop;
    glfwSetMouseButtonCallback(window, &OnMouseButton);
    glfwSetWindowFocusCallback(window, &OnFocus);
    glfwSetCursorPosCallback(window, &OnCursor);
    glfwSetScrollCallback(window, &OnScroll);
    glfwSetKeyCallback(window, &OnKey);
    glfwSwapInterval(1);
    // The first frame is drawn at once, one frame step after a frame that never was.
    double last = glfwGetTime() - kFrameStep;
    bool presented = false;
    const StopSignals signals;
    while (!glfwWindowShouldClose(window) && !stopRequested) {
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
        SetFramebufferSize();
        finger.Deliver(*loop.scene);
        loop.step(dt);
        renderer.Render(*loop.scene);
        glfwSwapBuffers(window);
        if (!presented) {
            // What the first frame does not need: the audio device, and the music it plays; the
            // window's icon.
            presented = true;
            ReportFirstFrame();
            if (audio.Open()) speakers.Install(audio);
            SetIcon();
        }
    }
    running = nullptr;
}

void DesktopBackend::Show(Scene& scene) {
    glfwSwapInterval(0);
    glfwPollEvents();
    SetFramebufferSize();
    renderer.Render(scene);
    glfwSwapBuffers(context.window());
    SetIcon();
}

void DesktopBackend::Capture(Scene& scene) {
    SetFramebufferSize();
    renderer.Render(scene);
    int fw = 1, fh = 1;
    glfwGetFramebufferSize(context.window(), &fw, &fh);
    picture = ReadFramebuffer(0, 0, fw, fh);
}

}  // namespace

std::unique_ptr<Backend> MakeBackend() {
    return std::make_unique<DesktopBackend>();
}
