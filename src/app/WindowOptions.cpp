#include "app/WindowOptions.h"

#include <iostream>
#include <sstream>

#include "app/BackAction.h"
#include "app/Backend.h"
#include "app/SaveNotice.h"
#include "app/SimRunner.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "ports/FrameLoop.h"
#include "scene/GameScene.h"
#include "scene/HudScene.h"

namespace {

// The screenshot run: a sim script (without one: one second of the game) played in the window, drawn every
// few frames so that it can be watched, and the last frame saved when the script ends. Its status is the
// runner's (2 for a bad script, 3 for an `until` that ran out), or 1 when the picture cannot be written.
int RunScreenshot(Backend& backend, const WindowOptions& options) {
    SimOptions sim;
    sim.seed = options.seed;
    if (!options.dataDir.empty()) sim.dataDir = options.dataDir;
    if (!options.scriptPath.empty()) sim.scriptPath = options.scriptPath;
    int frame = 0;
    // Saves that fail are said on the picture too, as the window says them.
    SaveNotice saves;
    sim.afterFrame = [&](Scene& scene) {
        saves.Update(backend, scene);
        if (frame++ % 4 == 0) backend.Show(scene);
    };
    sim.atEnd = [&](Scene& scene) { backend.Capture(scene); };
    // Without a script: one second of the game.
    std::istringstream oneSecond("wait 1\n");
    int status = RunSim(sim, options.scriptPath.empty() ? static_cast<std::istream&>(oneSecond) : std::cin,
                        std::cout, std::cerr);
    if (status == kSimOk && !backend.WriteCapture(options.screenshotPath)) status = 1;
    return status;
}

}  // namespace

int RunWindow(const WindowOptions& options) {
    std::unique_ptr<Backend> backend = MakeBackend();
    if (!backend) {
        LogError(
            "this build of Knit Shop has no window (GLFW, GLES 3 or OpenAL were missing when it was built)");
        return 1;
    }
    const std::string title = options.notice.empty() ? "Knit Shop" : "Knit Shop (progress not kept)";
    if (!backend->Open(options.width, options.height, title)) return 1;
    // The screenshot run plays a sim script, which keeps the headless runner's recording port.
    if (!options.screenshotPath.empty()) return RunScreenshot(*backend, options);
    {
        // The scene goes before the backend: its sounds and meshes are released while the audio
        // output and the GL context are still there.
        Scene scene;
        BuildGameScene(scene);
        if (!options.notice.empty()) BuildNotice(scene, options.notice);
        // A window that keeps its progress says so when its saves start failing (a disk that
        // fills mid-game), until one lands again.
        SaveNotice saves;
        Backend& window = *backend;
        const bool keeps = options.notice.empty();
        GameLoop loop;
        loop.scene = &scene;
        loop.step = [&scene, &saves, &window, keeps](float dt) {
            Frame(scene, dt);
            if (keeps) saves.Update(window, scene);
        };
        loop.back = [&scene] { BackAction(scene); };
        backend->Run(loop);
        // The app saves again after RunWindow returns; saving here too keeps a closed window's
        // progress whoever started it.
        scene.ApplicationQuit();
        Prefs().SaveIfDirty();
    }
    return 0;
}
