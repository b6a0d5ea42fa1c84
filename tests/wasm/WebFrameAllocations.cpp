// The browser build's steady frames allocate nothing: run under node, it
// plays the game scene through the bridge the page drives (frames, pointer,
// the read-back after each frame) and counts malloc and operator new in
// every frame. libc++ on 32-bit wasm keeps only 10 characters of a string in
// place, so a copy of a name that is free natively can allocate only here.
// A frame that builds no new object must not allocate; the call stack of
// each allocation found is printed. Frames that copy a template are counted
// and shown.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <emscripten/emscripten.h>

#include "WebGame.h"
#include "boot/GameManager.h"
#include "boot/SavedKeys.h"
#include "screens/UI_Handler.h"
#include "support/AllocationCounter.h"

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

struct Counts {
    int frames = 0;
    int building = 0;
    std::uint64_t whileBuilding = 0;
    int failing = 0;
};

// One frame as the page runs it; allocations are checked when `count` is set.
void Frame(pb::web::WebGame& game, Counts* count) {
    const std::uint64_t created = game.world().creations();
    const std::uint64_t before = g_allocations;
    g_frameStacks.clear();
    if (count != nullptr) {
        g_allocationHook = KeepStack;
    }
    game.Frame(kFrame);
    game.events().Clear();
    g_allocationHook = nullptr;
    if (count == nullptr) {
        return;
    }
    const std::uint64_t allocations = g_allocations - before;
    ++count->frames;
    if (game.world().creations() != created) {
        ++count->building;
        count->whileBuilding += allocations;
    } else if (allocations != 0) {
        ++count->failing;
        std::printf("frame %d built nothing and allocated %llu times\n", count->frames,
                    static_cast<unsigned long long>(allocations));
        ShowStacks();
    }
}

void Frames(pb::web::WebGame& game, int n, Counts* count) {
    for (int i = 0; i < n; ++i) {
        Frame(game, count);
    }
}

// A pull of `steps` ten-pixel steps and the release, from the middle of the screen.
void Launch(pb::web::WebGame& game, int steps, Counts* count) {
    game.Pointer(pb::web::PointerKind::Down, {540, 1200});
    Frames(game, 1, count);
    for (int i = 1; i <= steps; ++i) {
        game.Pointer(pb::web::PointerKind::Move, {540, 1200.0f - static_cast<float>(i) * 10});
        Frames(game, 1, count);
    }
    game.Pointer(pb::web::PointerKind::Up, {540, 1200.0f - static_cast<float>(steps) * 10});
    Frames(game, 1, count);
}

}  // namespace

int main() {
    struct Case {
        const char* what;
        int level;
        int pull;
    };
    const Case cases[] = {{"level 1, full pulls", 1, 40}, {"level 3, short pulls", 3, 28}};
    int failing = 0;
    for (const Case& c : cases) {
        pb::web::WebGame game(1, PULLBACK_CONTENT_DIR);
        game.store().Restore(pullback::keys::Tutorial, 1);
        game.store().Restore(pullback::keys::Level, c.level);
        if (!game.Boot()) {
            std::printf("%s: the game did not boot\n", c.what);
            return 1;
        }
        Frames(game, 90, nullptr);  // the boot's 1 s, then the game scene starts
        if (auto* ui = pullback::UI_Handler::instance.get()) {
            ui->Btn_Click("Play");
        }
        Frames(game, 30, nullptr);
        Launch(game, c.pull, nullptr);
        Frames(game, 120, nullptr);  // lists and tables at their working size
        Counts count;
        for (int shot = 0; shot < 4 && pullback::GameManager::Live(); ++shot) {
            Frames(game, 150, &count);
            Launch(game, c.pull, &count);
        }
        std::printf("%s: %d frames, %d of them built objects (%llu allocations), %d allocated\n",
                    c.what, count.frames, count.building,
                    static_cast<unsigned long long>(count.whileBuilding), count.failing);
        if (count.frames < 300) {
            std::printf("%s: the run ended early: too few frames counted\n", c.what);
            ++failing;
        }
        failing += count.failing;
    }
    std::printf("web frame allocations: %s\n", failing == 0 ? "none" : "FAILED");
    return failing == 0 ? 0 : 1;
}
