// The browser build's frames allocate nothing: run under node, it plays the
// game scene through the bridge the page drives, each frame as the page runs
// it (bench/web/FrameBench.h: the frame, the read-back, the reads after it),
// and counts malloc and operator new in every frame from the game scene's
// load on: the road laid and the rows placed, "Play", pulls and releases,
// pickups, traffic, debris, then "Restart" and a second run on the reloaded
// scene. Only a frame that loads a scene may allocate (it reads and builds
// content); every other frame, those that copy templates included, must not,
// as natively (tests/alloc). libc++ on 32-bit wasm keeps only 10 characters
// of a string in place, so a copy of a name that is free natively can
// allocate only here. The call stack of each allocation found is printed.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <emscripten/emscripten.h>

#include "FrameBench.h"
#include "WebGame.h"
#include "boot/GameManager.h"
#include "boot/SavedKeys.h"
#include "screens/UI_Handler.h"
#include "support/AllocationCounter.h"
#include "support/FrameTally.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr std::size_t kStacksKept = 8;
std::vector<std::string> g_frameStacks;  // call stacks of this frame's allocations
std::vector<std::string> g_shownStacks;  // those printed already

void KeepStack(std::size_t size) {
    if (g_frameStacks.size() >= kStacksKept) {
        return;
    }
    char stack[4096];
    emscripten_get_callstack(EM_LOG_JS_STACK, stack, sizeof stack);
    g_frameStacks.push_back("allocation of " + std::to_string(size) + " bytes:\n" + stack);
}

// The call stacks of a frame that should not have allocated, each once.
void ShowStacks() {
    for (const std::string& stack : g_frameStacks) {
        if (std::find(g_shownStacks.begin(), g_shownStacks.end(), stack) == g_shownStacks.end()) {
            g_shownStacks.push_back(stack);
            std::printf("%s\n", stack.c_str());
        }
    }
}

using LoadCounter = pullback::bench::SceneLoadCounter;
using Tally = pullback::bench::FrameTally;

class Player {
  public:
    Player(pb::web::WebGame& game, LoadCounter& loads) : game_(game), loads_(loads) {}

    // One counted frame: it allocates nothing unless it loaded a scene. A
    // full-screen advert is closed (or watched to its end) after 3 s, as a
    // player does.
    void Frame(const char* phase) {
        behindAdvert_ = game_.AdvertShowing() ? behindAdvert_ + 1 : 0;
        if (behindAdvert_ > 180) {
            game_.SettleAdvert(pb::AdOutcome::Finish);
        }
        const std::uint64_t created = game_.world().creations();
        const int loadsBefore = loads_.loads;
        const std::uint64_t before = g_allocations;
        g_frameStacks.clear();
        g_allocationHook = KeepStack;
        pb::bench::PageFrame(game_, kFrame);
        g_allocationHook = nullptr;
        const std::uint64_t allocations = g_allocations - before;
        ++tally.frames;
        if (loads_.loads != loadsBefore) {
            ++tally.loading;
            return;
        }
        const bool built = game_.world().creations() != created;
        tally.building += built ? 1 : 0;
        if (allocations != 0) {
            ++tally.failing;
            std::printf("%s, frame %d allocated %llu times%s\n", phase, tally.frames,
                        static_cast<unsigned long long>(allocations),
                        built ? " (it copied a template)" : "");
            ShowStacks();
        }
    }
    void Frames(const char* phase, int n) {
        for (int i = 0; i < n; ++i) {
            Frame(phase);
        }
    }
    // A button of the game's panels, between two frames.
    void Press(const char* button) {
        if (auto* ui = pullback::UI_Handler::instance.get()) {
            ui->Btn_Click(button);
        }
        Frame(button);
    }
    // A pull of `steps` ten-pixel steps and the release, from the middle of the screen.
    void Launch(const char* phase, int steps) {
        game_.Pointer(pb::web::PointerKind::Down, {540, 1200});
        Frame(phase);
        for (int i = 1; i <= steps; ++i) {
            game_.Pointer(pb::web::PointerKind::Move, {540, 1200.0f - static_cast<float>(i) * 10});
            Frame(phase);
        }
        game_.Pointer(pb::web::PointerKind::Up, {540, 1200.0f - static_cast<float>(steps) * 10});
        Frame(phase);
    }
    // Shots a few seconds apart while the run is live; the frames played.
    int Run(const char* phase, int shots, int pull) {
        const int from = tally.frames;
        for (int shot = 0; shot < shots && pullback::GameManager::Live(); ++shot) {
            Launch(phase, pull);
            Frames(phase, 150);
        }
        return tally.frames - from;
    }

    Tally tally;

  private:
    pb::web::WebGame& game_;
    LoadCounter& loads_;
    int behindAdvert_ = 0;
};

}  // namespace

int main() {
    struct Case {
        const char* what;
        int level;
        int pull;
    };
    const Case cases[] = {{"level 1, full pulls", 1, 40},
                          {"level 3, short pulls", 3, 28},
                          {"level 8, traffic", 8, 38},
                          {"level 26", 26, 30}};
    int failing = 0;
    for (const Case& c : cases) {
        LoadCounter loads;
        pb::web::GameHooks hooks;
        hooks.observer = &loads;
        pb::web::WebGame game(1, PULLBACK_CONTENT_DIR, hooks);
        game.store().Restore(pullback::keys::Tutorial, 1);
        game.store().Restore(pullback::keys::Level, c.level);
        if (!game.Boot()) {
            std::printf("%s: the game did not boot\n", c.what);
            return 1;
        }
        // The boot scene's frames are not counted: its first sets up the
        // advert network and asks for the first adverts.
        for (int i = 0; i < 600 && loads.loads < 2; ++i) {
            pb::bench::PageFrame(game, kFrame);
        }
        if (loads.loads != 2) {
            std::printf("%s: the game scene never loaded\n", c.what);
            return 1;
        }
        Player player(game, loads);
        player.Frames("start", 120);  // its road and rows, the start line
        const int built = player.tally.building;
        player.Press("Play");
        player.Frames("after Play", 30);
        const int played = player.Run("first run", 4, c.pull);
        // "Restart" reloads the scene; its road, rows and a second run follow.
        player.Press("Restart");
        for (int i = 0; i < 600 && loads.loads < 3; ++i) {
            player.Frame("restarting");  // an interstitial may come first
        }
        player.Frames("restarted", 90);
        player.Press("Play");
        const int replayed = player.Run("second run", 2, c.pull);
        const Tally& t = player.tally;
        std::printf(
            "%s: %d frames (%d + %d of play), %d copied templates, %d loaded a scene, "
            "%d allocated\n",
            c.what, t.frames, played, replayed, t.building, t.loading, t.failing);
        const auto fail = [&](const char* why) {
            std::printf("%s: %s\n", c.what, why);
            ++failing;
        };
        if (played < 300) {
            fail("the run ended early: too few frames counted");
        }
        if (built == 0) {
            fail("no frame laid the road or placed rows");
        }
        if (loads.loads != 3 || t.loading != 1) {
            fail("expected one scene load, at the restart");
        }
        failing += t.failing;
    }
    std::printf("web frame allocations: %s\n", failing == 0 ? "none" : "FAILED");
    return failing == 0 ? 0 : 1;
}
