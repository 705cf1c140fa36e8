#pragma once
// A backend runs the game on one kind of device: it owns the window or page, the GL context, the
// finger's input and the audio output, and knows nothing of the game. The app builds the game's
// scene and hands it over with the step that advances it (GameLoop); the backend paces the frames.
// app/desktop/ is the GLFW + OpenAL backend; a build without one links app/NoBackend.cpp.
//
// One frame of Run: the input heard since the last frame is queued on the finger, the finger
// delivers it to the scene (FingerInput::Deliver), loop.step(dt) advances the game, the scene is
// drawn. Losing or regaining the focus lifts a held finger and reaches the scene as a platform
// notice (FocusPause, Scene::ApplicationFocus); the device's back action (Escape) calls loop.back.
#include <functional>
#include <memory>
#include <string>

class Scene;

struct GameLoop {
    Scene* scene = nullptr;
    /// Advances the game by dt seconds of game time (Frame, ports/FrameLoop.h).
    std::function<void(float dt)> step;
    /// The device's back action.
    std::function<void()> back;
};

class Backend {
  public:
    virtual ~Backend() = default;
    /// Opens the window (width x height screen units at start, with that title) and its GL
    /// context. False, with a message logged, when it cannot.
    virtual bool Open(int width, int height, const std::string& title) = 0;
    /// Runs frames until the window is closed. After the first frame is shown it installs the
    /// device's audio output (kept until the backend is destroyed, so after the scene).
    virtual void Run(const GameLoop& loop) = 0;
    /// False when another copy of the game running on this device holds the save (a second tab
    /// of the page): this one then plays without keeping anything, so the other's progress is not
    /// overwritten by its own. Asked once at start, before the save is taken.
    virtual bool HoldsSave() { return true; }
    /// False while the device refuses to keep what the game saves (the browser's storage blocked,
    /// or full): the game goes on from memory, and the app says so (SaveNotice, which also asks
    /// the preference store whether its saves fail). Asked at start and after every frame; room
    /// made again lets the next save land.
    virtual bool KeepsSaves() { return true; }
    /// Renames the window (the page's title).
    virtual void SetTitle(const std::string& title) { (void)title; }

    // A run the app steps itself (the screenshot run), drawn without pacing.
    /// Draws the scene and shows it.
    virtual void Show(Scene& scene) = 0;
    /// Draws the scene and keeps the picture.
    virtual void Capture(Scene& scene) = 0;
    /// Writes the kept picture as a PNG; false (logged) when it cannot.
    virtual bool WriteCapture(const std::string& path) = 0;
};

/// The backend this build was made with, or null when it has none (headless only).
std::unique_ptr<Backend> MakeBackend();
