// The interface toolkit's per-frame work on the game scene: building the draw list (the renderer
// does it every frame), hit-testing a touch, and the shop's tab switch (cells back to the pool and
// out again).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIRect.h"
#include "meta/ShopManager.h"
#include "scene/GameScene.h"

namespace {

// Holds a built game scene with the shop open for one benchmark. The log sink is swapped for one
// that drops every line before the scene is built, so neither building nor opening the shop logs
// anything, and the destructor puts the earlier sink back.
struct GameWithShopOpen {
    GameWithShopOpen() {
        previous = SetLogSink([](LogLevel, std::string_view) {});
        BuildGameScene(scene);
        ShopManager::Instance()->OpenShop();
    }
    ~GameWithShopOpen() { SetLogSink(previous); }
    Scene scene;
    LogSink previous;
};

void BM_DrawListGameSceneShopOpen(benchmark::State& state) {
    GameWithShopOpen game;
    UIDrawList list;
    for (auto _ : state) {
        // The list is declared outside the loop, so each pass rebuilds the same object and its
        // construction is not timed.
        list.Build(game.scene);
        benchmark::DoNotOptimize(list.items().data());
    }
    state.counters["items"] = static_cast<double>(list.items().size());
}
BENCHMARK(BM_DrawListGameSceneShopOpen);

// A flat panel of n labelled images: the cost per element.
void BM_DrawListElements(benchmark::State& state) {
    Scene scene;
    scene.MakeCurrent();
    UICanvas* canvas = UICanvas::Create(scene, "Canvas", nullptr);
    UIRect* panel = UIRect::Create(scene, "panel", canvas->sceneObject());
    for (int i = 0; i < state.range(0); ++i) {
        UIRect* e = UIRect::Create(scene, "e" + std::to_string(i), panel);
        e->sceneObject()->AddComponent<Image>();
        UIRect* label = UIRect::Create(scene, "l", e);
        label->sceneObject()->AddComponent<Text>()->text = "12";
    }
    UIDrawList list;
    for (auto _ : state) {
        list.Build(scene);
        benchmark::DoNotOptimize(list.items().data());
    }
    // Each step of the loop above makes two elements, an image and its label, so Arg(100) counts
    // 200 items per iteration; the canvas and the panel are left out.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_DrawListElements)->Arg(100)->Arg(500);

void BM_HitTestShopCell(benchmark::State& state) {
    GameWithShopOpen game;
    UIInput input(game.scene);
    // Worked out once before timing, so the loop measures HitTest alone. The lookups are
    // dereferenced unchecked: shopCell4 must exist and carry a UIRect.
    const Vector2 point = game.scene.Find("shopCell4")->GetComponent<UIRect>()->screenRect().center();
    for (auto _ : state) benchmark::DoNotOptimize(input.HitTest(point));
}
BENCHMARK(BM_HitTestShopCell);

void BM_ShopTabSwitch(benchmark::State& state) {
    GameWithShopOpen game;
    ShopManager* shop = ShopManager::Instance();
    int tab = 0;
    for (auto _ : state) {
        // Steps before switching, so the first pass asks for tab 1, and wraps to 0 after the last;
        // with more than one category, no pass asks for the tab just chosen.
        tab = (tab + 1) % ShopManager::kCategoryCount;
        shop->ChangeShopTab(tab);
    }
}
BENCHMARK(BM_ShopTabSwitch);

}  // namespace
