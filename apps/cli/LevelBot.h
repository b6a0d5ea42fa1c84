#pragma once
// The player bot: plays one level of the game scene from "Play" with touches
// only and searches a sequence of shots that reaches the finish without a
// revive. Each candidate shot is tried in a copy of the process (an exact
// snapshot of the deterministic world); the best ones are followed depth
// first, and a dead end goes back to the next best.

#include <cstdint>
#include <string>
#include <vector>

namespace pb::cli {

struct BotOptions {
    std::string contentDir;
    std::uint64_t seed = 1;
    int level = 1;      // counted from 1
    int maxShots = 16;  // the search gives up beyond this
    int jobs = 1;       // copies trying shots at once
};

struct BotResult {
    bool found = false;
    int shots = 0;
    double seconds = 0;   // game seconds from "Play" to the finish
    std::string script;   // for `pullback run --fresh --seed N --script FILE`
    std::string problem;  // when not found
};

BotResult PlayLevel(const BotOptions& options);

// The game scene's level catalogue: each level's road as its chunk templates'
// names, finish chunk included. Empty when the content does not boot into it.
std::vector<std::vector<std::string>> LevelRoads(const std::string& contentDir, std::uint64_t seed);

}  // namespace pb::cli
