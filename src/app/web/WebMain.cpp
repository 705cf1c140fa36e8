// The page program: the game in a browser tab. WebGL2 through the GL renderer, touch and mouse from
// html5.h as the finger, emscripten's OpenAL (Web Audio) for sound, localStorage for the saves, and
// the browser's animation frames driving the same Frame as every other build.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "app/web/BrowserStorage.h"
#include "app/web/LocalStorage.h"
#if KNIT_PAGE_TEST_HOOK
#include "app/web/PageHook.h"
#endif
#include "app/web/WebHaptics.h"
#include "ports/AppData.h"
#include "ports/AudioPort.h"
#include "engine/ui/FingerInput.h"
#include "ports/FrameLoop.h"
#include "ports/HapticsPort.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "app/desktop/AudioDevice.h"
#include "engine/ui/FocusPause.h"
#include "app/desktop/OpenALAudio.h"
#include "render/GLRenderer.h"
#include "scene/GameScene.h"

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kDataDir = "/data";
// A frame longer than this (a tab in the background, a slow phone) counts as this much game time.
constexpr float kMaxFrameStep = 1.0f / 15.0f;
// Beyond 2 a software-rendered phone spends its frames on pixels nobody sees.
constexpr double kMaxPixelRatio = 2.0;

struct PageGame {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    std::unique_ptr<GLRenderer> renderer;  // null while the WebGL context is lost
    AudioDevice audio;
    bool speakers = false;
    LocalStorage storage;
    BrowserStorage files{storage, kDataDir};
    FingerInput finger;
    Scene scene;
    FocusPause focus;
#if KNIT_PAGE_TEST_HOOK
    PageHook hook{scene};
#endif
    double lastFrameMs = 0.0;
    int framebufferWidth = 1, framebufferHeight = 1;
    double cssWidth = 1.0, cssHeight = 1.0;
    double insetTop = 0.0, insetBottom = 0.0;  // framebuffer pixels
    bool insetsRead = false;
    long fingerTouch = -1;  // the touch that is the finger, -1 when none
    bool mouseDown = false;
    Vector2 lastPoint{0.0f};
    bool ready = false;
    std::string answer;  // the test hook's last answer, read by the page before the next call
};

PageGame* game = nullptr;

// clang-format off
EM_JS(void, knit_page_started, (), {
    if (Module['onGameStarted']) Module['onGameStarted']();
});

EM_JS(void, knit_page_listen, (), {
    addEventListener('pagehide', function() { Module['_knit_page_hide'](); });
});

// The safe-area insets (notch, home bar) in CSS pixels, as the page's probe element is padded by
// env(safe-area-inset-*).
EM_JS(double, knit_safe_inset, (int top), {
    var probe = document.getElementById('safe');
    if (!probe) return 0;
    var style = getComputedStyle(probe);
    return parseFloat(top ? style.paddingTop : style.paddingBottom) || 0;
});

// The audio contexts the page made (see audio.js): suspended while the page is hidden.
EM_JS(void, knit_audio_hidden, (int hidden), {
    if (Module['setAudioHidden']) Module['setAudioHidden'](!!hidden);
});
// clang-format on

Vector2 OnScreen(double cssX, double cssY) {
    const float scale = static_cast<float>(game->framebufferWidth / std::max(game->cssWidth, 1.0));
    game->lastPoint = game->renderer ? game->renderer->view().WindowToScreen(
                                           Vector2(static_cast<float>(cssX), static_cast<float>(cssY)),
                                           game->framebufferHeight, scale)
                                     : Vector2(-1.0f);
    return game->lastPoint;
}

// The backing store follows the canvas's size on the page (resizes, rotations), at the device's
// pixel ratio up to the cap.
void FitCanvas() {
    double w = 1.0, h = 1.0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    const double ratio = std::min(std::max(emscripten_get_device_pixel_ratio(), 1.0), kMaxPixelRatio);
    const int fw = std::max(1, static_cast<int>(std::lround(w * ratio)));
    const int fh = std::max(1, static_cast<int>(std::lround(h * ratio)));
    const bool resized = std::max(w, 1.0) != game->cssWidth || std::max(h, 1.0) != game->cssHeight;
    game->cssWidth = std::max(w, 1.0);
    game->cssHeight = std::max(h, 1.0);
    if (fw != game->framebufferWidth || fh != game->framebufferHeight) {
        emscripten_set_canvas_element_size(kCanvas, fw, fh);
        game->framebufferWidth = fw;
        game->framebufferHeight = fh;
    }
    if (resized || !game->insetsRead) {
        game->insetTop = knit_safe_inset(1) * ratio;
        game->insetBottom = knit_safe_inset(0) * ratio;
        game->insetsRead = true;
    }
    if (game->renderer) {
        game->renderer->SetSafeInsets(static_cast<float>(game->insetTop),
                                      static_cast<float>(game->insetBottom));
        game->renderer->SetFramebufferSize(fw, fh);
    }
}

void OnFrame() {
    const double now = emscripten_get_now();
    const float dt = std::clamp(static_cast<float>((now - game->lastFrameMs) / 1000.0), 0.0f, kMaxFrameStep);
    game->lastFrameMs = now;
    FitCanvas();
    Frame(game->scene, dt, &game->finger, game->renderer.get());
    game->files.Flush();
    if (!game->ready && game->renderer) {
        game->ready = true;
        knit_page_started();
    }
}

// The first finger down drives; other fingers are ignored until it lifts. Handling every touch
// keeps the page from scrolling or zooming and the browser from making mouse events of it.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void*) {
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        if (!touch.isChanged) continue;
        const Vector2 p = OnScreen(touch.targetX, touch.targetY);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (game->fingerTouch >= 0 || game->mouseDown) continue;
            game->fingerTouch = touch.identifier;
            game->finger.Press(p);
        } else if (touch.identifier == game->fingerTouch) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                game->finger.Move(p);
            } else {
                game->finger.Release(p);
                game->fingerTouch = -1;
            }
        }
    }
    return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void*) {
    if (game->fingerTouch >= 0) return EM_TRUE;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (event->button != 0 || game->mouseDown) return EM_TRUE;
        game->mouseDown = true;
        game->finger.Press(OnScreen(event->targetX, event->targetY));
    } else if (game->mouseDown) {
        const Vector2 p = OnScreen(event->targetX, event->targetY);
        if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
            game->finger.Move(p);
        } else if (type == EMSCRIPTEN_EVENT_MOUSEUP ? event->button == 0 : true) {
            game->mouseDown = false;
            game->finger.Release(p);
        }
    }
    return EM_TRUE;
}

void SaveNow() {
    Prefs().SaveIfDirty();
    game->files.Flush();
}

// Hidden: paused as a window that loses the focus, saved, silent. Shown: as the desktop on focus.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (event->hidden) {
        game->focus.Lost(game->scene, game->finger, game->lastPoint);
        game->fingerTouch = -1;
        game->mouseDown = false;
        SaveNow();
        knit_audio_hidden(1);
    } else {
        game->focus.Regained(game->scene);
        game->lastFrameMs = emscripten_get_now();
        knit_audio_hidden(0);
    }
    return EM_FALSE;
}

bool MakeRenderer() {
    if (emscripten_webgl_make_context_current(game->context) != EMSCRIPTEN_RESULT_SUCCESS) return false;
    auto renderer = std::make_unique<GLRenderer>();
    if (!renderer->Initialize()) return false;
    game->renderer = std::move(renderer);
    game->insetsRead = false;
    FitCanvas();
    return true;
}

// A lost context is kept restorable (preventDefault); what the GPU held is gone, so the renderer
// goes with it and a new one uploads everything again once the context is back.
EM_BOOL OnContextLost(int, const void*, void*) {
    game->renderer.reset();
    return EM_TRUE;
}

EM_BOOL OnContextRestored(int, const void*, void*) {
    if (!MakeRenderer()) LogError("the restored WebGL context cannot run the renderer");
    return EM_TRUE;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void knit_page_hide() {
    if (game) SaveNow();
}

#if KNIT_PAGE_TEST_HOOK
EMSCRIPTEN_KEEPALIVE const char* knit_hook_dump() {
    game->answer = game->hook.Dump().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return game->answer.c_str();
}

// Where the named object is on the page, as "[x,y]" in CSS pixels of the canvas, or "null".
EMSCRIPTEN_KEEPALIVE const char* knit_hook_where(const char* name) {
    const std::optional<Vector2> point = game->hook.ScreenPoint(name ? name : "");
    if (!point || !game->renderer) {
        game->answer = "null";
    } else {
        const Vector2 fb = game->renderer->view().ScreenToFramebuffer(*point);
        const double scale = game->framebufferWidth / game->cssWidth;
        game->answer = "[" + std::to_string(fb.x / scale) + "," +
                       std::to_string((game->framebufferHeight - fb.y) / scale) + "]";
    }
    return game->answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* knit_hook_command(const char* line) {
    const nlohmann::ordered_json lines = game->hook.Command(line ? line : "");
    SaveNow();
    game->answer = lines.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return game->answer.c_str();
}
#endif
}

int main() {
    // The font subset is part of the download (embedded at /fonts).
    setenv("KNIT_FONT_DIR", "/fonts", 1);
    game = new PageGame;

    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.antialias = EM_TRUE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    game->context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (game->context <= 0 || !MakeRenderer()) {
        LogError("WebGL 2 is not available: the game cannot be drawn");
        return 1;
    }

    game->files.Restore();
    std::string problem;
    if (!UseDataDir(kDataDir, &problem))
        LogWarning("no data directory (" + problem + "); progress is not kept after this session");
    Random::InitState(static_cast<uint64_t>(std::time(nullptr)));
    if (game->audio.Open()) {
        SetAudio(std::make_unique<OpenALAudio>());
        game->speakers = true;
    }
    SetHaptics(std::make_unique<WebHaptics>());

    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, &OnTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, &OnTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, &OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, &OnTouch);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, &OnMouse);
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_FALSE, &OnMouse);
    emscripten_set_mouseup_callback(kCanvas, nullptr, EM_FALSE, &OnMouse);
    emscripten_set_mouseleave_callback(kCanvas, nullptr, EM_FALSE, &OnMouse);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibility);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, &OnContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_FALSE, &OnContextRestored);
    knit_page_listen();

    BuildGameScene(game->scene);
    game->lastFrameMs = emscripten_get_now();
    emscripten_set_main_loop(&OnFrame, 0, 0);
    return 0;
}
