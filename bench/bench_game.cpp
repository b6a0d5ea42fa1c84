// One frame of the real game: the game scene of the shipped content with a
// launched car rolling down level 1's road (engine sounds, slider, camera,
// roll-back, pickups). Reports microseconds per frame and heap allocations
// per frame; the game's steady frames should not allocate.

#include <memory>

#include <benchmark/benchmark.h>

#include "boot/GameManager.h"
#include "boot/GameTypes.h"
#include "boot/SavedKeys.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputState.h"
#include "platform/store/MemoryProgressStore.h"
#include "screens/UI_Handler.h"
#include "support/AllocationCounter.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class GameBench {
  public:
    GameBench() {
        pullback::RegisterGameTypes(registry_);
        log_.SetEcho(false);
        store_.SetInt(pullback::keys::Tutorial, 1);
        world_ = std::make_unique<pb::World>(registry_, log_, pb::WorldServices{&store_});
        world_->SetContentDir(PULLBACK_CONTENT_DIR);
        world_->LoadSceneNow(0);
        Frames(90);  // the boot's 1 s, then the game scene starts
        if (auto* ui = pullback::UI_Handler::instance.get()) {
            ui->Btn_Click("Play");
        }
        Frames(30);
    }

    // A full pull and release from the middle of the screen.
    void Launch() {
        pb::InputState& input = world_->input();
        input.Press({540, 1200});
        Frames(1);
        for (int i = 1; i <= 40; ++i) {
            input.Move({540, 1200.0f - static_cast<float>(i) * 10});
            Frames(1);
        }
        input.Release();
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world_->Frame(kFrame);
        }
    }

  private:
    pb::ComponentRegistry registry_;
    pb::Log log_;
    pb::MemoryProgressStore store_;
    std::unique_ptr<pb::World> world_;
};

void BM_GameFrameWhileDriving(benchmark::State& state) {
    GameBench game;
    game.Launch();
    game.Frames(60);  // the car runs free; lists at their working size
    const std::uint64_t before = g_allocations;
    int frames = 0;
    for (auto _ : state) {
        game.Frames(1);
        // A new shot every few seconds keeps the car on the move.
        if (++frames % 300 == 0) {
            state.PauseTiming();
            game.Launch();
            state.ResumeTiming();
        }
    }
    state.counters["allocs/frame"] =
        static_cast<double>(g_allocations - before) / static_cast<double>(state.iterations());
    state.counters["live"] = pullback::GameManager::Live() ? 1 : 0;
}

BENCHMARK(BM_GameFrameWhileDriving)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
