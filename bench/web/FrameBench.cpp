#include "FrameBench.h"

#include <chrono>

#include "WebGame.h"
#include "boot/GameManager.h"
#include "boot/SavedKeys.h"
#include "screens/UI_Handler.h"

namespace pb::bench {

namespace {

constexpr double kFrame = 1.0 / 60.0;

void Frames(web::WebGame& game, int n) {
    for (int i = 0; i < n; ++i) {
        game.Frame(kFrame);
        game.events().Clear();  // as the page does after reading them
    }
}

// A full pull and release from the middle of the screen.
void Launch(web::WebGame& game) {
    game.Pointer(web::PointerKind::Down, {540, 1200});
    Frames(game, 1);
    for (int i = 1; i <= 40; ++i) {
        game.Pointer(web::PointerKind::Move, {540, 1200.0f - static_cast<float>(i) * 10});
        Frames(game, 1);
    }
    game.Pointer(web::PointerKind::Up, {540, 800});
    Frames(game, 1);
}

// One game from the boot: `frames` frames of free rolling timed.
FrameBenchResult PlayOnce(const std::string& contentDir, int frames,
                          const std::uint64_t& allocations) {
    web::WebGame game(1, contentDir);
    game.store().Restore(pullback::keys::Tutorial, 1);
    game.Boot();
    Frames(game, 90);  // the boot's 1 s, then the game scene starts
    if (auto* ui = pullback::UI_Handler::instance.get()) {
        ui->Btn_Click("Play");
    }
    Frames(game, 30);
    Launch(game);
    Frames(game, 60);  // the car runs free; lists at their working size

    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    const std::uint64_t before = allocations;
    std::uint64_t launchAllocations = 0;
    for (int done = 0; done < frames;) {
        const int chunk = frames - done < 300 ? frames - done : 300;
        const Clock::time_point start = Clock::now();
        Frames(game, chunk);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        done += chunk;
        // A new shot every few seconds keeps the car on the move (not counted).
        const std::uint64_t at = allocations;
        Launch(game);
        launchAllocations += allocations - at;
    }
    FrameBenchResult r;
    r.frames = frames;
    r.microsPerFrame = frames > 0 ? seconds * 1e6 / frames : 0;
    r.allocationsPerFrame =
        frames > 0 ? static_cast<double>(allocations - before - launchAllocations) / frames : 0;
    r.live = pullback::GameManager::Live();
    return r;
}

}  // namespace

FrameBenchResult RunFrameBench(const std::string& contentDir, int frames,
                               const std::uint64_t& allocations) {
    // The first game is not counted: in a browser it mostly times the JIT
    // optimising the hot code, which a player meets once, in the first seconds.
    const FrameBenchResult cold = PlayOnce(contentDir, frames, allocations);
    FrameBenchResult r = PlayOnce(contentDir, frames, allocations);
    r.coldMicrosPerFrame = cold.microsPerFrame;
    return r;
}

}  // namespace pb::bench
