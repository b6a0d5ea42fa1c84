// What one World frame costs with 1,000 behaviours that each tick, take part
// in every physics step and hold a sequence parked on a long wait; and how
// many heap allocations a steady frame makes (the goal is none). Allocations
// are counted by replacing the global operator new in this program only.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/content/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputState.h"
#include "platform/store/MemoryProgressStore.h"
#include "support/AllocationCounter.h"

namespace {

// A behaviour with the three per-frame costs the game's behaviours have.
class Busy : public pb::Behaviour {
  public:
    double resumeEvery = 1000;  // seconds between sequence resumes
    double ticks = 0;
    double steps = 0;
    int resumes = 0;

    void Begin() override { StartSequence("Idle", Idle()); }
    void Tick() override { ticks += world().deltaTime(); }
    void PhysicsTick() override { steps += world().deltaTime(); }

  private:
    pb::Sequence Idle() {
        for (;;) {
            co_await pb::Wait{resumeEvery};
            ++resumes;
        }
    }
};

class FrameBench {
  public:
    FrameBench(int count, double resumeEvery) {
        pb::RegisterEngineTypes(registry_);
        registry_.Register<Busy>("Busy");
        log_.SetEcho(false);
        world_ = std::make_unique<pb::World>(registry_, log_, pb::WorldServices{&store_});
        for (int i = 0; i < count; ++i) {
            pb::SceneObject& o = world_->CreateObject("Busy" + std::to_string(i));
            world_->AddComponent<Busy>(o).resumeEvery = resumeEvery;
        }
        // Begin, the first sequence starts and every list at its working size.
        for (int i = 0; i < 10; ++i) {
            Frame();
        }
    }
    void Frame() { world_->Frame(1.0 / 60.0); }
    pb::World& world() { return *world_; }

  private:
    pb::ComponentRegistry registry_;
    pb::Log log_;
    pb::MemoryProgressStore store_;
    std::unique_ptr<pb::World> world_;
};

void RunFrames(benchmark::State& state, double resumeEvery, bool dragging) {
    const std::uint64_t start = g_allocations;
    FrameBench bench(static_cast<int>(state.range(0)), resumeEvery);
    const std::uint64_t before = g_allocations;
    float x = 0;
    for (auto _ : state) {
        if (dragging) {
            bench.world().input().Move({x, 100});
            x = x > 1000 ? 0 : x + 1;
        }
        bench.Frame();
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] = static_cast<double>(g_allocations - before) / frames;
    // Shows the counter is live: building the world allocates.
    state.counters["allocs(setup)"] = static_cast<double>(before - start);
}

// Sequences parked on a long wait: the steady frame of a level.
void BM_Frame(benchmark::State& state) { RunFrames(state, 1000, false); }
// Every sequence resumes every frame: the worst case for the sequence phase.
void BM_FrameResumingEveryFrame(benchmark::State& state) { RunFrames(state, 0, false); }
// A finger dragging: one input event queued and handled per frame.
void BM_FrameWhileDragging(benchmark::State& state) { RunFrames(state, 1000, true); }

BENCHMARK(BM_Frame)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameResumingEveryFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWhileDragging)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
