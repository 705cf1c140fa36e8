// Cost of the stitch pool: filling 500 stitches, spawning the largest item (229 stitches) from a
// filled pool and returning them all, as a level start and a finished customer do.
#include <benchmark/benchmark.h>

#include "board/NodeGO.h"
#include "core/ObjectPool.h"
#include "engine/Log.h"
#include "engine/MeshRenderer.h"
#include "engine/Scene.h"

namespace {

NodeGO* MakeTemplate(Scene& scene) {
    SceneObject* object = scene.CreateObject("NodeGO");
    object->AddComponent<MeshRenderer>();
    return object->AddComponent<NodeGO>();
}

void BM_FillStitchPool(benchmark::State& state) {
    for (auto _ : state) {
        Scene scene;
        scene.MakeCurrent();
        ObjectPool<NodeGO> pool(MakeTemplate(scene), 500);
        pool.InitSync();
        benchmark::DoNotOptimize(pool.GetObjects(false).data());
    }
}
BENCHMARK(BM_FillStitchPool)->Unit(benchmark::kMillisecond);

void BM_SpawnLargestItemAndDisposeAll(benchmark::State& state) {
    Scene scene;
    scene.MakeCurrent();
    ObjectPool<NodeGO> pool(MakeTemplate(scene), 500);
    pool.InitSync();
    SceneObject* holder = scene.CreateObject("Holder");
    LogCapture quiet;  // no shop here: the stitches keep the template's mesh
    const MaterialPtr material = MakeMaterial("normal", Color(1.0f));
    const int stitches = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < stitches; ++i) {
            NodeGO* node = pool.Instantiate(holder->transform());
            node->Init(Vector3(static_cast<float>(i), 0.0f, 0.0f), Color(0.5f), i / 16, i % 16, 0, material);
        }
        pool.DisposeAll();
    }
    state.SetItemsProcessed(state.iterations() * stitches);
}
BENCHMARK(BM_SpawnLargestItemAndDisposeAll)->Arg(16)->Arg(229)->Unit(benchmark::kMicrosecond);

}  // namespace
