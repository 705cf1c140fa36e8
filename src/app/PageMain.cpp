// The web page's entry point: the game built as the app builds it for a window and handed to the
// web backend (app/web), which runs it in the browser's frames. In the page's test build (?test in
// the address loads it) the page's test hook reaches the game through the exports below.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "app/Backend.h"
#include "app/SaveNotice.h"
#include "engine/Log.h"
#include "engine/PortraitView.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"
#include "engine/SaveStorage.h"
#include "engine/Scene.h"
#include "ports/AppData.h"
#include "ports/FrameLoop.h"
#include "ports/Services.h"
#include "scene/GameScene.h"
#include "scene/HudScene.h"
#if KNIT_PAGE_TEST_HOOK
#include "app/PageHook.h"
#include "engine/Time.h"
#endif

namespace {

// Where the saved files live: a name only, as the web backend's storage keeps them in the browser
// (the page has no file system).
constexpr const char* kDataDir = "/data";

#if KNIT_PAGE_TEST_HOOK
PageHook* hook = nullptr;
std::string answer;  // the hook's last answer, read by the page before its next call
#endif

}  // namespace

#if KNIT_PAGE_TEST_HOOK
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* knit_hook_dump() {
    answer = hook->Dump().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return answer.c_str();
}

// A line and a name come with their length in bytes: a NUL in them is theirs, as in a script line.
EMSCRIPTEN_KEEPALIVE const char* knit_hook_command(const char* line, int length) {
    const nlohmann::ordered_json lines = hook->Command(
        line && length > 0 ? std::string_view(line, static_cast<size_t>(length)) : std::string_view());
    Prefs().SaveIfDirty();
    Storage().Flush();
    answer = lines.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return answer.c_str();
}

// The frame the hook's answers are stamped with, for an answer the page makes itself (a line too
// long to hand over).
EMSCRIPTEN_KEEPALIVE int knit_hook_frame() {
    return Time::frameCount;
}

// Where the named object is on the page, as "[x,y]" in CSS pixels of the canvas, or "null".
EMSCRIPTEN_KEEPALIVE const char* knit_hook_where(const char* name, int length) {
    const std::optional<Vector2> point = hook->ScreenPoint(
        name && length > 0 ? std::string(name, static_cast<size_t>(length)) : std::string());
    int fw = 1, fh = 1;
    double cssWidth = 1.0, cssHeight = 1.0;
    emscripten_get_canvas_element_size("#canvas", &fw, &fh);
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    if (!point || fw <= 0 || cssWidth <= 0.0) {
        answer = "null";
    } else {
        const Vector2 at = PortraitView::Fit(fw, fh).ScreenToFramebuffer(*point);
        const double scale = fw / cssWidth;
        answer = "[" + std::to_string(at.x / scale) + "," + std::to_string((fh - at.y) / scale) + "]";
    }
    return answer.c_str();
}
}
#endif

int main() {
    std::unique_ptr<Backend> backend = MakeBackend();
    // A second tab plays from memory, as a second window does: the save stays the first one's.
    const bool holdsSave = backend && backend->HoldsSave();
    if (!backend || !backend->Open(540, 960, holdsSave ? "Knit Shop" : "Knit Shop (progress not kept)"))
        return 1;
    if (holdsSave) {
        TakeStoredDataDir(kDataDir);
    } else {
        LogWarning("the save is open in another tab of Knit Shop; this tab keeps no progress");
        InstallLocalServices("");
    }
    Random::InitState(static_cast<uint64_t>(std::time(nullptr)));
    // The page lives as long as the tab: the game is never torn down.
    Scene* scene = new Scene;
    BuildGameScene(*scene);
    if (!holdsSave) BuildNotice(*scene, "Save in use");
#if KNIT_PAGE_TEST_HOOK
    hook = new PageHook(*scene);
#endif
    Backend* page = backend.release();
    // A browser that does not keep the saves (site data blocked, a private window without room,
    // storage full) is said as a window's failing disk is, for as long as it lasts.
    SaveNotice* saves = new SaveNotice;
    if (holdsSave) saves->Update(*page, *scene);
    GameLoop loop;
    loop.scene = scene;
    loop.step = [scene, page, saves, holdsSave](float dt) {
        Frame(*scene, dt);
        if (holdsSave) saves->Update(*page, *scene);
    };
    loop.back = [] {};
    page->Run(loop);
    return 0;
}
