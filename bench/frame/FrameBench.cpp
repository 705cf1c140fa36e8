// Frame time of the window build: one Frame (scene update, services) plus drawing and glFinish,
// offscreen at 540 x 960.
//   BM_GameLargestItem: the game scene itself, knitting its largest item (the 229-stitch challenge
//     pattern) with one hold of the first ball, restarted whenever it is done.
//   BM_KnitLargestItem, BM_StitchPool500: stand-in scenes of the same sizes at four stitch details
//     (229 stitches with a translucent target stitch each and the rest of the 500-stitch pool idle,
//     one stitch recoloured per frame; and the whole pool shown at once), under a small HUD.
//   xvfb-run -a -s "-screen 0 540x960x24" build/release/bench/bench_frame
// BM_GameLargestItem/draw:1 draws, after each game frame, the floor of a frame (one textured
// full-screen quad, FloorQuad) and prints it beside the game's: floor_ms, and vs_floor the ratio.
// Under a software renderer the renderer keeps the backdrop (the table and the board's plate) in
// a buffer of its own while it and the camera hold still, and copies it in: on a shared 15-core
// machine under a load of 30 to 40, medians of five runs each, alternating with the build before:
// LP_NUM_THREADS=1 2.11 ms against a floor of 3.43 ms (0.61x; 1.51x before, 5.61 against 3.70
// ms), LP_NUM_THREADS=2 2.38 against 3.03 ms (0.82x; 1.41x before); 14 draw calls, 1.9k
// triangles, 4 meshes left out as hidden behind the table. tools/frame-instructions.sh counts
// 14.7 million instructions a frame on one thread against 19.7 million for the floor (0.74x);
// with KNIT_BENCH_BACKDROP=drawn (the backdrop drawn every frame, as on a graphics chip or while
// the camera moves) 43.9 million (2.23x; 45.7 million, 2.32x, before the customer standing
// behind the table was left out). Drawn into the window's own framebuffer instead of an
// offscreen one, Mesa converts the copy through a shader (the window's format differs) and the
// frame is 40.0 million kept against 47.2 drawn.
// Before the backdrop was kept, three runs each: LP_NUM_THREADS=1 4.1-4.7 ms against a floor of
// 2.4-2.8 ms (1.68-1.69x; 1.60-1.73x before the table's depth writes went, 1.78-1.89x before the
// interface's plain programs), LP_NUM_THREADS=2 4.1-4.4 against 2.8-3.0 ms (1.36-1.56x; 1.41-1.59x
// and 1.44-1.78x before); 20 draw calls, 2.8k triangles; 45.4 million instructions (2.31x; 46.7
// million, 2.38x, before the table's depth writes went and the textured surfaces' clamp; 51.7
// million, 2.63x, before the interface's plain programs). Where they went (the difference when a
// part is hidden): the table 19.6 million, about one floor (textured and lit per vertex; 3.0 of
// it the texture's sampling, 0.6 the sheen added per pixel; with nearest sampling 3.8 less, drawn
// without the depth test 3.2 more); the interface 5.2 million (the ad banner's strip 2.2, the
// HUD's canvases 2.9); the yarn balls 6.2 million (their bands 2.9); the customer standing behind
// the table, hidden by it, 2.5 million (now left out); the needles and the strand 2.4 million;
// the renderer's own side of the calls (collecting, sorting, the GL calls with the vertices they
// shade) 3.1 million. Nineteen in twenty instructions are spent in glFinish, rasterising and
// shading.
// The game's stitch in the stand-ins (stitch:3) on 2 threads: the
// largest item 5.6-8.3 ms and the whole pool 5.1-8.8 ms from run to run, the empty frame
// (BM_EmptyTable) 1.1-1.8 ms. Counters: cpu_ms is the work of all threads per game frame, uploads
// what was sent to GL again in the last frame, hidden the meshes left out behind a solid, and
// backdrop_copied 1 when the last frame copied the kept backdrop in.
// Before the item's targets were painted on the board: 86.3 million instructions (4.4x), 242 instances
// and 8.9k triangles. Before the ad overlay change: 11.7-12.3, 7.0-7.5 and 4.3-4.5 ms (4 to 15 threads), 74.5
// million instructions. Before the fill pass (one texture sample where there was a branch per mode in the
// interface, untextured surfaces finished per vertex, no mipmaps for the table's tiles, stitches of
// half spheres): 18.9, 11.6 and 5.3 ms, 14.4k triangles, 99.4 million instructions. Before the first
// pass (48-triangle stitches, view culling, opaque knitted stitches, one-sided mirrored meshes):
// 27.1, 17.4 and 8.3 ms with 26 calls and 21.6k triangles.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <vector>

#include "board/Pattern.h"
#include "content/PatternManager.h"
#include "core/BusSystem.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIRect.h"
#include "flow/GameManager.h"
#include "ports/AppData.h"
#include "ports/FrameLoop.h"
#include "ports/OutputEvents.h"
#include "render/GLCapture.h"
#include "render/GLRenderer.h"
#include "render/GLShader.h"
#include "scene/BoardScene.h"
#include "scene/GameScene.h"
#include "scene/Primitives.h"
#include "scene/SkinAssets.h"
#include "window/StitchScene.h"
#include "window/TestContext.h"

namespace {

using namespace teststage;

// CPU time of every thread of the process (the software renderer's workers included), in ms.
double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void AddHud(Scene& scene) {
    UICanvas* canvas = UICanvas::Create(scene, "Canvas", nullptr);
    for (int i = 0; i < 6; ++i) {
        UIRect* panel = UIRect::Create(scene, "panel", canvas->sceneObject());
        panel->Place({0.0f, 0.0f}, {40.0f + 170.0f * i, 1700.0f}, {150.0f, 150.0f});
        Image* image = panel->sceneObject()->AddComponent<Image>();
        image->color = Color(1.0f, 0.85f, 0.9f, 0.9f);
        image->cornerRadius = 40.0f;
        Text* label = panel->sceneObject()->AddComponent<Text>();
        label->text = std::to_string(i * 120) + "%";
        label->fontSize = 44.0f;
    }
    UIRect* bar = UIRect::Create(scene, "bar", canvas->sceneObject());
    bar->Place({0.0f, 0.0f}, {90.0f, 200.0f}, {900.0f, 60.0f});
    Image* fill = bar->sceneObject()->AddComponent<Image>();
    fill->fillMethod = Image::FillMethod::Horizontal;
    fill->fillAmount = 0.6f;
    fill->cornerRadius = 30.0f;
}

// The stitch of the given detail: 0 two plain bars (24 triangles), 1 and 2 rounded bars (216 and
// 600 triangles), 3 the stitch the game draws (the shop's first stitch skin, 24 triangles), stood
// up to face the camera and grown to the grid's pitch as the board spaces it.
MeshPtr BenchStitch(int detail) {
    if (detail < 3) return StitchMesh(detail);
    const MeshPtr played = SkinAssets::StitchMesh(0);
    auto mesh = std::make_shared<Mesh>();
    const float grow = 0.2f / BoardLayout::kStitchSize.x;
    glm::mat4 m = glm::scale(glm::mat4(1.0f), Vector3(grow));
    m = glm::rotate(m, glm::radians(-90.0f), Vector3(1, 0, 0));  // its face (board -y) towards +z
    Primitives::Append(*mesh, *played, m);
    mesh->Finish();
    return mesh;
}

struct Stage {
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    std::unique_ptr<GLRenderer> renderer = std::make_unique<GLRenderer>();
    std::unique_ptr<GLRenderTarget> target = std::make_unique<GLRenderTarget>();
    StitchGrid grid;
};

bool Prepare(benchmark::State& state, Stage& stage) {
    if (!SharedContext()) {
        state.SkipWithError("no display or no OpenGL ES 3.0 context (run under xvfb-run)");
        return false;
    }
    Time::Reset();
    stage.scene->MakeCurrent();
    if (!stage.renderer->Initialize() || !stage.target->Create(540, 960)) {
        state.SkipWithError("the renderer cannot start");
        return false;
    }
    stage.renderer->SetFramebufferSize(540, 960);
    AddCamera(*stage.scene, Vector3(0, 0, 6))->backgroundColor = Color(0.95f, 0.88f, 0.82f, 1.0f);
    AddHud(*stage.scene);
    return true;
}

// KNIT_BENCH_SHOT=file.png keeps the last frame of each benchmark run, to see what was measured.
void Run(benchmark::State& state, Stage& stage, int knitCount) {
    stage.target->Bind();
    int next = 0;
    for (auto _ : state) {
        // The stitch engine recolours one stitch per step.
        stage.grid.stitches[static_cast<size_t>(next)]->SetColor(Color(0.3f, 0.8f, 0.4f, 1.0f));
        next = (next + 1) % knitCount;
        Frame(*stage.scene, kFrameStep, nullptr, stage.renderer.get());
        glFinish();
    }
    if (const char* shot = std::getenv("KNIT_BENCH_SHOT")) WritePng(shot, ReadFramebuffer(0, 0, 540, 960));
    const RenderStats& stats = stage.renderer->stats();
    state.counters["draws"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["triangles"] = stats.triangles;
    GLRenderTarget::BindDefault();
}

// The largest item on the needles: 229 stitches, each with its target stitch, the rest of the pool idle.
void BM_KnitLargestItem(benchmark::State& state) {
    Stage stage;
    if (!Prepare(state, stage)) return;
    stage.grid = AddStitchGrid(*stage.scene, 25, 20, true, BenchStitch(static_cast<int>(state.range(0))));
    for (size_t i = 229; i < stage.grid.stitches.size(); ++i) {
        stage.grid.stitches[i]->sceneObject()->SetActive(false);
        stage.grid.targets[i]->sceneObject()->SetActive(false);
    }
    Run(state, stage, 229);
}
BENCHMARK(BM_KnitLargestItem)->ArgName("stitch")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The whole pool of 500 stitches on screen at once.
void BM_StitchPool500(benchmark::State& state) {
    Stage stage;
    if (!Prepare(state, stage)) return;
    stage.grid = AddStitchGrid(*stage.scene, 25, 20, false, BenchStitch(static_cast<int>(state.range(0))));
    Run(state, stage, 500);
}
BENCHMARK(BM_StitchPool500)->ArgName("stitch")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// What a frame costs before any stitch: the clear, the HUD and the finish.
void BM_EmptyTable(benchmark::State& state) {
    Stage stage;
    if (!Prepare(state, stage)) return;
    stage.grid = AddStitchGrid(*stage.scene, 1, 1, false);
    Run(state, stage, 1);
}
BENCHMARK(BM_EmptyTable)->Unit(benchmark::kMillisecond);
}  // namespace

namespace {

// KNIT_BENCH_HIDE=Name,Name deactivates those objects of the game scene before measuring: what a
// part of the picture costs is the difference.
void HideNamedObjects(Scene& scene) {
    const char* hide = std::getenv("KNIT_BENCH_HIDE");
    if (!hide) return;
    const std::string names = hide;
    for (size_t at = 0; at <= names.size();) {
        size_t comma = names.find(',', at);
        if (comma == std::string::npos) comma = names.size();
        if (SceneObject* o = scene.Find(names.substr(at, comma - at))) o->SetActive(false);
        at = comma + 1;
    }
}

void RenderFrames(Scene& scene, GLRenderer& renderer, int count) {
    for (int i = 0; i < count; ++i) {
        Frame(scene, kFrameStep, nullptr, &renderer);
        glFinish();
    }
}

// The frames whose instructions tools/frame-instructions.sh counts (callgrind collects inside
// this function only, so building the scene and compiling shaders stay out).
__attribute__((noinline)) void MeasuredFrames(Scene& scene, GLRenderer& renderer, int count) {
    RenderFrames(scene, renderer, count);
}

// The floor of a frame under a software renderer: one full-screen quad sampling a 512 x 512
// texture (linear, no mipmaps, tiled twice across), then glFinish. The table alone costs about as
// much; a frame cannot cost less than its one full-screen surface.
class FloorQuad {
  public:
    bool Create() {
        const char* vertex = R"(
layout(location = 0) in vec2 aCorner;
out vec2 vUv;
void main() {
    vUv = aCorner + 1.0;
    gl_Position = vec4(aCorner, 0.0, 1.0);
}
)";
        const char* fragment = R"(
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv);
}
)";
        program = BuildProgram("floor quad", vertex, fragment);
        if (!program) return false;
        std::vector<uint8_t> texels(512 * 512 * 4);
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>((i * 37) >> 4);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 512, 512, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindVertexArray(0);
        return true;
    }
    ~FloorQuad() {
        if (program) glDeleteProgram(program);
        if (texture) glDeleteTextures(1, &texture);
        if (buffer) glDeleteBuffers(1, &buffer);
        if (vao) glDeleteVertexArrays(1, &vao);
    }
    void Draw(int width, int height) const {
        glViewport(0, 0, width, height);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindVertexArray(0);
        glFinish();
    }

  private:
    GLuint program = 0, texture = 0, buffer = 0, vao = 0;
};

// The floor's frames that tools/frame-instructions.sh counts with FLOOR=1.
__attribute__((noinline)) void MeasuredFloorFrames(const FloorQuad& floor, int count) {
    for (int i = 0; i < count; ++i) floor.Draw(540, 960);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_GameLargestItem(benchmark::State& state) {
    const bool draw = state.range(0) != 0;
    if (!SharedContext()) {
        state.SkipWithError("no display or no OpenGL ES 3.0 context (run under xvfb-run)");
        return;
    }
    // The services' output (haptic pulses, sounds) goes nowhere.
    OutputSink previous = SetOutputSink([](const OutputLine&) {});
    UseDataDir("", nullptr);
    Time::Reset();
    BusSystem::ClearAll();
    auto scene = std::make_unique<Scene>();
    BuildGameScene(*scene);
    GLRenderer renderer;
    GLRenderTarget target;
    if (!renderer.Initialize() || !target.Create(540, 960)) {
        state.SkipWithError("the renderer cannot start");
        return;
    }
    renderer.SetFramebufferSize(540, 960);
    // KNIT_BENCH_BACKDROP=drawn: the backdrop drawn every frame, as on a graphics chip.
    if (const char* backdrop = std::getenv("KNIT_BENCH_BACKDROP");
        backdrop && std::string(backdrop) == "drawn")
        renderer.SetBackdropKept(false);
    HideNamedObjects(*scene);
    GameManager* game = GameManager::Instance();
    SceneObject* ball = scene->Find("Ball0");
    auto start = [&] {
        game->isChallengeLevel = true;
        game->challengeLevelSelected = PatternManager::LargestChallengeLevel();
        game->isPlaying = true;
        BusSystem::CallLevelStart(game->challengeLevelSelected);
        for (int i = 0; i < 150; ++i) Frame(*scene, kFrameStep);  // the zoom onto the item
        if (ball) scene->FingerDown(ball);
    };
    start();
    const int stitches = game->currentPattern ? game->currentPattern->GetTotalNodes() : 0;
    target.Bind();
    // KNIT_BENCH_FRAMES=N (for the instruction count): N frames after 60 to warm up, then nothing.
    // The warm-up covers the frames in which the software renderer still compiles a variant of a
    // shader for a state it has not met (the first frame, and a few draws when the fifth stitch is
    // knitted), so that the count is that of frames as they go on.
    FloorQuad floor;
    if (draw && !floor.Create()) {
        state.SkipWithError("the floor quad cannot be drawn");
        return;
    }
    const char* frames = draw ? std::getenv("KNIT_BENCH_FRAMES") : nullptr;
    if (frames) {
        const int count = std::max(1, std::atoi(frames));
        RenderFrames(*scene, renderer, 60);
        MeasuredFrames(*scene, renderer, count);
        if (const char* shot = std::getenv("KNIT_BENCH_SHOT"))
            WritePng(shot, ReadFramebuffer(0, 0, 540, 960));
        for (int i = 0; i < 20; ++i) floor.Draw(540, 960);
        MeasuredFloorFrames(floor, count);
        std::printf("measured frames: %d\n", count);
    }
    int restarts = 0;
    double gameSeconds = 0.0, floorSeconds = 0.0, gameCpuMs = 0.0;
    for (auto _ : state) {
        if (frames) {
            state.SetIterationTime(1e-3);  // counted above; the benchmark library needs a time
            continue;
        }
        if (!game->isPlaying) {
            ++restarts;
            if (ball) scene->FingerUp(ball);
            start();
        }
        const double cpuBefore = ProcessCpuMs();
        const auto frameStart = std::chrono::steady_clock::now();
        Frame(*scene, kFrameStep, nullptr, draw ? &renderer : nullptr);
        if (draw) glFinish();
        const double frameTime = SecondsSince(frameStart);
        gameCpuMs += ProcessCpuMs() - cpuBefore;
        state.SetIterationTime(frameTime);
        gameSeconds += frameTime;
        if (draw) {
            // The floor's frame right after the game's, on the same target and threads.
            const auto floorStart = std::chrono::steady_clock::now();
            floor.Draw(540, 960);
            floorSeconds += SecondsSince(floorStart);
        }
    }
    if (const char* shot = std::getenv("KNIT_BENCH_SHOT"); shot && !frames) {
        // The game's frame, not the floor's drawn after it.
        Frame(*scene, kFrameStep, nullptr, draw ? &renderer : nullptr);
        WritePng(shot, ReadFramebuffer(0, 0, 540, 960));
    }
    GLRenderTarget::BindDefault();
    const RenderStats& stats = renderer.stats();
    // All threads' work per frame: steadier than the wall time on a loaded machine.
    state.counters["cpu_ms"] = gameCpuMs / static_cast<double>(state.iterations());
    if (draw && floorSeconds > 0.0) {
        state.counters["floor_ms"] = floorSeconds * 1e3 / static_cast<double>(state.iterations());
        state.counters["vs_floor"] = gameSeconds / floorSeconds;
    }
    state.counters["uploads"] = stats.meshUploads + stats.textureUploads;
    state.counters["stitches"] = stitches;
    state.counters["restarts"] = restarts;
    state.counters["draws"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["triangles"] = stats.triangles;
    state.counters["hidden"] = stats.hidden;
    state.counters["backdrop_copied"] = stats.backdropCopied ? 1 : 0;
    scene.reset();
    BusSystem::ClearAll();
    SetOutputSink(std::move(previous));
}
// draw 0: the game's update alone, for comparison; draw 1: update, render and glFinish.
// The time is the game's frame alone (a restart of the item is left out); with draw 1 each
// iteration also draws the floor quad, reported as floor_ms, and vs_floor is the ratio.
BENCHMARK(BM_GameLargestItem)
    ->ArgName("draw")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
}  // namespace
