// The web backend: the game in a browser tab. WebGL2 through the GL renderer, touch and mouse from
// html5.h as the finger, emscripten's OpenAL (Web Audio) for sound, localStorage for the saves,
// and the browser's animation frames pacing the frames. The page's entry point (app/PageMain.cpp)
// builds the game and hands it over, as the app does for the desktop window.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/Backend.h"
#include "app/web/LocalSaveStorage.h"
#include "app/web/LocalStorage.h"
#include "app/web/WebHaptics.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/SaveStorage.h"
#include "engine/Scene.h"
#include "engine/ui/FingerInput.h"
#include "engine/ui/FocusPause.h"
#include "ports/AudioPort.h"
#include "ports/HapticsPort.h"
#include "ports/LocalAudio.h"
#include "ports/openal/AudioDevice.h"
#include "ports/openal/OpenALAudio.h"
#include "render/GLRenderer.h"

namespace {

constexpr const char* kCanvas = "#canvas";
// A frame longer than this (a tab in the background, a slow phone) counts as this much game time.
constexpr float kMaxFrameStep = 1.0f / 15.0f;
// Beyond 2 a software-rendered phone spends its frames on pixels nobody sees.
constexpr double kMaxPixelRatio = 2.0;
// Where a finger the system took away (a cancelled touch, the page hidden) is lifted: over no
// button, so what it pressed lets go without a click; a held ball lets go as on any lift.
const Vector2 kNowhere{-1.0e6f, -1.0e6f};

// clang-format off
EM_JS(void, knit_page_started, (), {
    if (Module['onGameStarted']) Module['onGameStarted']();
});

EM_JS(void, knit_page_title, (const char* title), {
    document.title = UTF8ToString(title);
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

// Whether the browser draws WebGL in software (SwiftShader when it has no graphics chip it will use):
// there multisampling costs more than the game's frame itself. Read from a canvas of its own, as a
// canvas keeps the attributes of its first context.
EM_JS(int, knit_webgl_in_software, (), {
    try {
        var gl = document.createElement('canvas').getContext('webgl2');
        if (!gl) return 0;
        var info = gl.getExtension('WEBGL_debug_renderer_info');
        var name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
        var lose = gl.getExtension('WEBGL_lose_context');
        if (lose) lose.loseContext();
        return /SwiftShader|llvmpipe|softpipe|Software/i.test(name) ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

// The page asks for the save's lock before the game starts (index.html); without the Web Locks API
// (an old browser, an address that is not a secure context) every tab holds it, as before.
EM_JS(int, knit_page_holds_save, (), {
    return Module['saveHeld'] === false ? 0 : 1;
});

// The audio contexts the page made (see audio.js): suspended while the page is hidden.
EM_JS(void, knit_audio_hidden, (int hidden), {
    if (Module['setAudioHidden']) Module['setAudioHidden'](!!hidden);
});
// clang-format on

class WebBackend final : public Backend {
  public:
    ~WebBackend() override {
        if (speakers) SetAudio(nullptr);
    }

    bool Open(int width, int height, const std::string& title) override;
    void Run(const GameLoop& loop) override;
    bool HoldsSave() override { return knit_page_holds_save() != 0; }
    bool KeepsSaves() override { return !saves->refusing(); }
    void SetTitle(const std::string& title) override { knit_page_title(title.c_str()); }
    void Show(Scene& scene) override {
        FitCanvas();
        if (renderer) renderer->Render(scene);
    }
    void Capture(Scene& scene) override { Show(scene); }
    bool WriteCapture(const std::string& path) override {
        LogError("the page takes no screenshots (" + path + ")");
        return false;
    }

    void SaveNow() {
        Prefs().SaveIfDirty();
        Storage().Flush();
    }

  private:
    static void FrameThunk(void* self) { static_cast<WebBackend*>(self)->OnFrame(); }
    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* self);
    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* self);
    static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* event, void* self);
    static EM_BOOL OnContextLost(int type, const void* reserved, void* self);
    static EM_BOOL OnContextRestored(int type, const void* reserved, void* self);

    void OnFrame();
    bool MakeRenderer();
    void FitCanvas();
    Vector2 OnScreen(double cssX, double cssY);

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    std::unique_ptr<GLRenderer> renderer;  // null while the WebGL context is lost
    AudioDevice audio;
    bool speakers = false;
    LocalStorage localStorage;
    LocalSaveStorage* saves = nullptr;  // installed by Open, owned by Storage()
    FingerInput finger;
    FocusPause focus;
    GameLoop running;
    double lastFrameMs = 0.0;
    int framebufferWidth = 1, framebufferHeight = 1;
    double cssWidth = 0.0, cssHeight = 0.0;
    double insetTop = 0.0, insetBottom = 0.0;  // framebuffer pixels
    bool insetsRead = false;
    long fingerTouch = -1;  // the touch that is the finger, -1 when none
    bool mouseDown = false;
    bool started = false;
};

WebBackend* page = nullptr;

bool WebBackend::Open(int, int, const std::string& title) {
    page = this;
    knit_page_title(title.c_str());
    auto storage = std::make_unique<LocalSaveStorage>(localStorage);
    saves = storage.get();
    saves->Probe();
    SetSaveStorage(std::move(storage));
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    // Smooth edges where a graphics chip draws; in software they cost 1.8 times the frame
    // (knitting: 16-17 frames a second against 28-30 at a phone's pixel ratio of 2).
    attributes.antialias = knit_webgl_in_software() ? EM_FALSE : EM_TRUE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (context <= 0 || !MakeRenderer()) {
        LogError("WebGL 2 is not available: the game cannot be drawn");
        return false;
    }
    return true;
}

void WebBackend::Run(const GameLoop& loop) {
    running = loop;
    // After the app installed the local ports with its data directory: the page's pulses vibrate.
    SetHaptics(std::make_unique<WebHaptics>());
    emscripten_set_touchstart_callback(kCanvas, this, EM_FALSE, &OnTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_FALSE, &OnTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_FALSE, &OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_FALSE, &OnTouch);
    emscripten_set_mousedown_callback(kCanvas, this, EM_FALSE, &OnMouse);
    emscripten_set_mousemove_callback(kCanvas, this, EM_FALSE, &OnMouse);
    emscripten_set_mouseup_callback(kCanvas, this, EM_FALSE, &OnMouse);
    emscripten_set_mouseleave_callback(kCanvas, this, EM_FALSE, &OnMouse);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, &OnVisibility);
    emscripten_set_webglcontextlost_callback(kCanvas, this, EM_FALSE, &OnContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, this, EM_FALSE, &OnContextRestored);
    knit_page_listen();
    lastFrameMs = emscripten_get_now();
    // The browser calls the frames from now on; what the caller holds stays alive, as nothing
    // after this call runs.
    emscripten_set_main_loop_arg(&FrameThunk, this, 0, 1);
}

void WebBackend::OnFrame() {
    const double now = emscripten_get_now();
    const float dt = std::clamp(static_cast<float>((now - lastFrameMs) / 1000.0), 0.0f, kMaxFrameStep);
    lastFrameMs = now;
    Scene& scene = *running.scene;
    FitCanvas();
    finger.Deliver(scene);
    running.step(dt);
    if (renderer) renderer->Render(scene);
    if (!started && renderer) {
        started = true;
        // The speakers after the first frame, as on the desktop: until then the recorder keeps
        // what the scene set up and hands it over.
        if (audio.Open()) {
            auto output = std::make_unique<OpenALAudio>();
            if (const auto* recorder = dynamic_cast<const LocalAudio*>(&Audio())) recorder->HandOver(*output);
            SetAudio(std::move(output));
            speakers = true;
        }
        knit_page_started();
    }
}

// The backing store follows the canvas's size on the page (resizes, rotations), at the device's
// pixel ratio up to the cap (below 1 too); the interface keeps clear of the safe-area insets.
void WebBackend::FitCanvas() {
    double w = 1.0, h = 1.0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    w = std::max(w, 1.0);
    h = std::max(h, 1.0);
    // Below 1 (a browser zoomed out) the screen has fewer pixels than the page has CSS pixels: the
    // backing store takes the screen's, not more, which would be drawn for nothing and, on a large
    // window, go past what the browser draws (it then crops the picture).
    const double pixelRatio = emscripten_get_device_pixel_ratio();
    const double ratio =
        std::isfinite(pixelRatio) && pixelRatio > 0.0 ? std::min(pixelRatio, kMaxPixelRatio) : 1.0;
    const int fw = std::max(1, static_cast<int>(std::lround(w * ratio)));
    const int fh = std::max(1, static_cast<int>(std::lround(h * ratio)));
    const bool resized = w != cssWidth || h != cssHeight;
    cssWidth = w;
    cssHeight = h;
    if (fw != framebufferWidth || fh != framebufferHeight) {
        emscripten_set_canvas_element_size(kCanvas, fw, fh);
        framebufferWidth = fw;
        framebufferHeight = fh;
    }
    if (resized || !insetsRead) {
        insetTop = knit_safe_inset(1) * ratio;
        insetBottom = knit_safe_inset(0) * ratio;
        insetsRead = true;
    }
    if (renderer) {
        renderer->SetSafeInsets(static_cast<float>(insetTop), static_cast<float>(insetBottom));
        renderer->SetFramebufferSize(fw, fh);
    }
}

Vector2 WebBackend::OnScreen(double cssX, double cssY) {
    const float scale = static_cast<float>(framebufferWidth / cssWidth);
    return renderer
               ? renderer->view().WindowToScreen(Vector2(static_cast<float>(cssX), static_cast<float>(cssY)),
                                                 framebufferHeight, scale)
               : Vector2(-1.0f);
}

// The first finger down drives; other fingers are ignored until it lifts. Handling every touch
// keeps the page from scrolling or zooming and the browser from making mouse events of it; a
// cancelled one cannot be prevented (the browser says so in the console when asked to).
EM_BOOL WebBackend::OnTouch(int type, const EmscriptenTouchEvent* event, void* data) {
    auto* self = static_cast<WebBackend*>(data);
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        if (!touch.isChanged) continue;
        const Vector2 p = self->OnScreen(touch.targetX, touch.targetY);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (self->fingerTouch >= 0 || self->mouseDown) continue;
            self->fingerTouch = touch.identifier;
            self->finger.Press(p);
        } else if (touch.identifier == self->fingerTouch) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                self->finger.Move(p);
            } else {
                self->finger.Release(type == EMSCRIPTEN_EVENT_TOUCHCANCEL ? kNowhere : p);
                self->fingerTouch = -1;
            }
        }
    }
    return type == EMSCRIPTEN_EVENT_TOUCHCANCEL ? EM_FALSE : EM_TRUE;
}

EM_BOOL WebBackend::OnMouse(int type, const EmscriptenMouseEvent* event, void* data) {
    auto* self = static_cast<WebBackend*>(data);
    if (self->fingerTouch >= 0) return EM_TRUE;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (event->button != 0 || self->mouseDown) return EM_TRUE;
        self->mouseDown = true;
        self->finger.Press(self->OnScreen(event->targetX, event->targetY));
    } else if (self->mouseDown) {
        const Vector2 p = self->OnScreen(event->targetX, event->targetY);
        if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
            self->finger.Move(p);
        } else if (type != EMSCRIPTEN_EVENT_MOUSEUP || event->button == 0) {
            self->mouseDown = false;
            self->finger.Release(p);
        }
    }
    return EM_TRUE;
}

// Hidden: as a window that loses the focus (finger lifted, paused, saved), and silent. Shown: as the
// desktop when the focus comes back.
EM_BOOL WebBackend::OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* data) {
    auto* self = static_cast<WebBackend*>(data);
    if (!self->running.scene) return EM_FALSE;
    if (event->hidden) {
        self->focus.Lost(*self->running.scene, self->finger, kNowhere);
        self->fingerTouch = -1;
        self->mouseDown = false;
        self->SaveNow();
        knit_audio_hidden(1);
    } else {
        self->focus.Regained(*self->running.scene);
        self->lastFrameMs = emscripten_get_now();
        knit_audio_hidden(0);
    }
    return EM_FALSE;
}

bool WebBackend::MakeRenderer() {
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) return false;
    auto made = std::make_unique<GLRenderer>();
    if (!made->Initialize()) return false;
    renderer = std::move(made);
    insetsRead = false;
    FitCanvas();
    return true;
}

// A lost context is kept restorable (preventDefault); what the GPU held is gone, so the renderer
// goes with it and a new one uploads everything again once the context is back.
EM_BOOL WebBackend::OnContextLost(int, const void*, void* data) {
    static_cast<WebBackend*>(data)->renderer.reset();
    return EM_TRUE;
}

EM_BOOL WebBackend::OnContextRestored(int, const void*, void* data) {
    if (!static_cast<WebBackend*>(data)->MakeRenderer())
        LogError("the restored WebGL context cannot run the renderer");
    return EM_TRUE;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void knit_page_hide() {
    if (page) page->SaveNow();
}

std::unique_ptr<Backend> MakeBackend() {
    return std::make_unique<WebBackend>();
}
