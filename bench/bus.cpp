// What a bus raise costs next to the plainest dispatch (a loop over function pointers) and next to
// Boost.Signals2, with the handler counts the game has: 1 for most events, 3 for OnChangeInputState
// (stitch engine + yarn balls), 4 as the worst case; 0 is the raise that nobody hears.
// Every handler does the same work: add the payload to its receiver's sum.
#include <benchmark/benchmark.h>

// g++ 12 sees a false "may be used uninitialized" inside Boost.Signals2's slot groups.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/signals2.hpp>
#pragma GCC diagnostic pop
#include <vector>

#include "core/BusSystem.h"

namespace {

struct Receiver {
    long sum = 0;
    void Handle(int value) { sum += value; }
};

Receiver receivers[4];

template <int K>
void AddTo(int value) {
    receivers[K].Handle(value);
}
using PlainHandler = void (*)(int);
constexpr PlainHandler plainHandlers[4] = {&AddTo<0>, &AddTo<1>, &AddTo<2>, &AddTo<3>};

long TotalSum() {
    long total = 0;
    for (const Receiver& r : receivers) total += r.sum;
    return total;
}

// BusSystem::CallSelectColor: the out-of-line raiser the game calls, with its trace-hook check.
void BM_BusRaiser(benchmark::State& state) {
    BusSystem::ClearAll();
    for (int i = 0; i < state.range(0); ++i)
        BusSystem::OnSelectColor.Subscribe(&receivers[i], &Receiver::Handle);
    int value = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        BusSystem::CallSelectColor(value);
    }
    benchmark::DoNotOptimize(TotalSum());
    BusSystem::ClearAll();
}
BENCHMARK(BM_BusRaiser)->Arg(0)->Arg(1)->Arg(3)->Arg(4);

// The event slot raised directly (inlined into the loop).
void BM_BusEventRaise(benchmark::State& state) {
    BusEvent<int> event;
    for (int i = 0; i < state.range(0); ++i) event.Subscribe(&receivers[i], &Receiver::Handle);
    int value = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        event.Raise(value);
    }
    benchmark::DoNotOptimize(TotalSum());
}
BENCHMARK(BM_BusEventRaise)->Arg(0)->Arg(1)->Arg(3)->Arg(4);

void BM_FunctionPointerLoop(benchmark::State& state) {
    std::vector<PlainHandler> handlers(plainHandlers, plainHandlers + state.range(0));
    benchmark::DoNotOptimize(handlers.data());
    int value = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        for (PlainHandler h : handlers) h(value);
    }
    benchmark::DoNotOptimize(TotalSum());
}
BENCHMARK(BM_FunctionPointerLoop)->Arg(0)->Arg(1)->Arg(3)->Arg(4);

void BM_BoostSignals2(benchmark::State& state) {
    boost::signals2::signal<void(int)> signal;
    for (int i = 0; i < state.range(0); ++i) {
        Receiver* r = &receivers[i];
        signal.connect([r](int value) { r->Handle(value); });
    }
    int value = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        signal(value);
    }
    benchmark::DoNotOptimize(TotalSum());
}
BENCHMARK(BM_BoostSignals2)->Arg(0)->Arg(1)->Arg(3)->Arg(4);

}  // namespace
