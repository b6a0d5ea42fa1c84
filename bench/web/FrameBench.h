#pragma once
// The browser build's frame, driven the same way natively and in the browser
// so the two can be compared side by side: the game scene of the shipped
// content with a launched car rolling down level 1's road, each frame run as
// the page runs it and followed by the reads the page makes (events, render
// state, interface values, saved values, advert screens).
//
// Under a JIT the code is compiled again, faster, while it runs hot (V8
// tiers WebAssembly up function by function, in the background), so a game
// in the first second of a page is slower than every later one. Games are
// played uncounted for a while first (the first one is reported apart),
// then several are timed, each as one interval over all its frames, and the
// median game is the result: a game the machine interrupted does not move it.

#include <cstdint>
#include <string>
#include <vector>

namespace pb::web {
class WebGame;
}

namespace pb::bench {

// One frame as the page runs it, then the reads the page makes through the C
// interface (the events read and cleared among them). Returns a sum of what
// was read, for callers that must keep the reads from being optimised away.
int PageFrame(web::WebGame& game, double dt);

struct FrameBenchOptions {
    int frames = 1200;           // free-rolling frames per game (launches come on top)
    int games = 7;               // timed games
    double warmUpSeconds = 1.5;  // uncounted games for at least this long (and two)
};

struct FrameBenchResult {
    double microsPerFrame = 0;      // the median timed game
    double coldMicrosPerFrame = 0;  // the first game, not counted
    std::vector<double> games;      // each timed game's micros per frame
    int warmUpGames = 0;
    double allocationsPerFrame = 0;  // over every timed frame
    int frames = 0;                  // timed frames per game
    bool live = false;  // the run was still live at the end of every game (the car kept moving)
};

// `allocations` is the program's running count of heap allocations.
FrameBenchResult RunFrameBench(const std::string& contentDir, const FrameBenchOptions& options,
                               const std::uint64_t& allocations);

}  // namespace pb::bench
