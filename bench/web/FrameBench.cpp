/*
 * Plays whole games on the booted web build and boils them down to the figures in
 * FrameBenchResult. RunFrameBench plays uncounted games first, then the timed ones; PlayOnce boots
 * a fresh WebGame for each, gets the car rolling, and reads the clock and the caller's allocation
 * count around the measured stretch. Frames are stepped through PageFrame, so the page's reads are
 * part of the measured cost.
 */
#include "FrameBench.h"

#include <algorithm>
#include <chrono>

#include "WebGame.h"
#include "boot/GameManager.h"
#include "boot/SavedKeys.h"
#include "screens/UI_Handler.h"

namespace pb::bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;

struct Player {
    web::WebGame& game;
    int frames = 0;
    volatile int lastRead = 0;  // keeps the reads from being optimised away

    // Counts the frames it steps, those asked for by Launch included, so the total is the right
    // divisor for a time that covers both.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            lastRead = PageFrame(game, kFrame);
            ++frames;
        }
    }

    // A full pull and release from the middle of the screen.
    void Launch() {
        game.Pointer(web::PointerKind::Down, {540, 1200});
        Frames(1);
        // One 10-pixel step per frame, from y 1200 to 800, where the pointer is then released.
        // With the press and the release a launch takes 1 + 40 + 1 = 42 frames.
        for (int i = 1; i <= 40; ++i) {
            game.Pointer(web::PointerKind::Move, {540, 1200.0f - static_cast<float>(i) * 10});
            Frames(1);
        }
        game.Pointer(web::PointerKind::Up, {540, 800});
        Frames(1);
    }
};

struct Game {
    double microsPerFrame = 0;
    std::uint64_t allocations = 0;
    int frames = 0;
    bool live = false;
};

// One game from the boot: `frames` frames of free rolling with a new shot
// every few seconds (which keeps the car on the move), all timed.
Game PlayOnce(const std::string& contentDir, int frames, const std::uint64_t& allocations) {
    web::WebGame game(1, contentDir);
    game.store().Restore(pullback::keys::Tutorial, 1);
    game.Boot();
    Player player{game};
    player.Frames(90);  // the boot's 1 s, then the game scene starts
    if (auto* ui = pullback::UI_Handler::instance.get()) {
        ui->Btn_Click("Play");
    }
    player.Frames(30);
    player.Launch();
    player.Frames(60);  // the car runs free; lists at their working size

    // Drops the frames of the boot and the first launch from the count; the clock and the
    // allocation count start here too, so all three cover the same stretch.
    player.frames = 0;
    const std::uint64_t before = allocations;
    const Clock::time_point start = Clock::now();
    // For 1200 frames this is four chunks of 300, each followed by a launch of 42, so 1368 frames
    // are timed and divided by.
    for (int done = 0; done < frames;) {
        const int chunk = std::min(frames - done, 300);
        player.Frames(chunk);
        done += chunk;
        player.Launch();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Game g;
    g.frames = player.frames;
    g.microsPerFrame = seconds * 1e6 / player.frames;
    g.allocations = allocations - before;
    g.live = pullback::GameManager::Live();
    return g;
}

}  // namespace

int PageFrame(web::WebGame& game, double dt) {
    game.PageFrame(dt);
    int seen = game.events().count();
    // The events are counted before this, as clearing empties the list for the next frame.
    game.events().Clear();
    if (game.ui().rebuilt()) {
        seen += static_cast<int>(game.ui().Describe().size());  // the page builds its tree again
    }
    if (game.store().TakeChange()) {
        seen += static_cast<int>(game.store().values().size());
    }
    seen += static_cast<int>(game.ShowingScreen()) + game.BannerShown();
    seen += game.render().meshCount() + game.render().effectCount() + game.ui().count();
    return seen + (pullback::GameManager::checkOver ? 1 : 0);
}

FrameBenchResult RunFrameBench(const std::string& contentDir, const FrameBenchOptions& options,
                               const std::uint64_t& allocations) {
    FrameBenchResult r;
    r.frames = options.frames;
    const Clock::time_point warmUp = Clock::now();
    do {
        const Game g = PlayOnce(contentDir, options.frames, allocations);
        // The count is raised after the comparison, so only the first game sets the cold figure.
        if (r.warmUpGames++ == 0) {
            r.coldMicrosPerFrame = g.microsPerFrame;
        }
    } while (r.warmUpGames < 2 ||
             std::chrono::duration<double>(Clock::now() - warmUp).count() < options.warmUpSeconds);

    std::uint64_t allocated = 0;
    std::uint64_t frames = 0;
    r.live = true;
    for (int i = 0; i < options.games; ++i) {
        const Game g = PlayOnce(contentDir, options.frames, allocations);
        r.games.push_back(g.microsPerFrame);
        allocated += g.allocations;
        frames += static_cast<std::uint64_t>(g.frames);
        r.live = r.live && g.live;
    }
    if (!r.games.empty()) {
        // Sorts a copy, so r.games keeps the order of play. Seven games give index 3, the true
        // middle; an even count gives the upper of the two middle ones.
        std::vector<double> sorted = r.games;
        std::sort(sorted.begin(), sorted.end());
        r.microsPerFrame = sorted[sorted.size() / 2];
    }
    r.allocationsPerFrame =
        frames > 0 ? static_cast<double>(allocated) / static_cast<double>(frames) : 0;
    return r;
}

}  // namespace pb::bench
