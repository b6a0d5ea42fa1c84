#pragma once
// One shot of the player bot and the touches that play it: stand still for a
// while, press, pull down, let go, and once the car has run its course press
// and let go again so that it stands still for the next shot. The same
// commands drive the bot's trials and the script it prints, so the script
// replays exactly what the bot saw.

#include <cstdint>
#include <string>
#include <vector>

#include "Script.h"

namespace pb::cli {

// A press and a downward drag of this many steps of 10 pixels, one a frame,
// tops the launch force out (the first step only sets the drag's anchor).
constexpr int kFullPull = 39;

struct Shot {
    std::int64_t delayFrames = 0;  // standing still before the press
    int pulls = kFullPull;         // downward steps after the first
    std::int64_t runFrames = 0;    // from the release to the stopping press
    bool brake = true;             // false for the shot that reaches the finish
};

// The frames from a shot's press to its release.
std::int64_t PullFrames(const Shot& shot);

void AppendPress(std::vector<ScriptCommand>& out);
void AppendPull(const Shot& shot, std::vector<ScriptCommand>& out);
void AppendBrake(std::vector<ScriptCommand>& out);
std::vector<ScriptCommand> ShotCommands(const Shot& shot);

// The script text of commands (wait, frames, press, move, release, click, set only).
std::string ScriptText(const std::vector<ScriptCommand>& commands);

ScriptCommand FramesCommand(std::int64_t frames);

}  // namespace pb::cli
