#pragma once
// A `pullback run` script: one command a line, `#` to the end of a line is a
// comment, blank lines are ignored. The whole script is read and checked
// before a single frame runs, so a typo on the last line costs no run.
//
//   wait S                 advance S seconds in whole frames of 1/60 s
//   frames N               advance N frames
//   call Class.op [ARG]    an operation on the class's static slot; ARG (the
//                          rest of the line) is an integer if it reads as one
//   click NAME             click the first active object named NAME with a Button
//   press X Y / move X Y / release    finger events, pixels, y up
//   tap NAME               a world press on the first active object named NAME
//   set KEY VALUE          write a saved integer
//   ad finish|skip|fail    settle the advert that is showing
//   ad reward              the network video on screen reports its reward and stays
//   ad click [banner]      the player taps through the advert on screen (or the banner)
//   ad TARGET SETTING      set up the simulated advert services (AdSettings.h)
//
// NAME and ARG are the rest of the line (trimmed), so object names may hold spaces.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "AdSettings.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/core/Math.h"
#include "platform/core/OpArg.h"

namespace pb {
class ComponentRegistry;
}

namespace pb::cli {

constexpr int kFramesPerSecond = 60;
// The longest run, wait or frame count taken: one day of game time. Beyond it
// is a typo, and a run that long would look hung.
constexpr double kMaxSeconds = 24 * 3600;
constexpr std::int64_t kMaxFrames = std::int64_t{kFramesPerSecond} * 24 * 3600;

// The fewest whole frames n with n / 60 >= seconds (less a nanosecond, so
// that 0.1 s is 6 frames despite rounding).
std::int64_t FramesFor(double seconds);

struct ScriptCommand {
    enum class Kind {
        Wait,
        Frames,
        Call,
        Click,
        Press,
        Move,
        Release,
        Tap,
        Set,
        Ad,
        AdReward,
        AdClick,
        AdSet
    };
    Kind kind = Kind::Frames;
    int line = 0;
    std::int64_t frames = 0;                // wait, frames
    std::string name;                       // call: the class; click, tap: the object; set: the key
    std::string op;                         // call
    OpArg arg;                              // call
    Vec2 at;                                // press, move
    std::int32_t value = 0;                 // set
    AdOutcome outcome = AdOutcome::Finish;  // ad
    bool banner = false;                    // ad click
    AdSetting adSetting;                    // ad TARGET SETTING
};

struct ScriptError {
    int line = 0;
    std::string message;
};

struct Script {
    std::string file;  // for messages
    std::vector<ScriptCommand> commands;
    std::vector<ScriptError> errors;  // in line order; not empty: do not run
};

Script ParseScript(std::string_view text, std::string file);
// What only the registry knows: that every `call` names a class with a static
// slot and an operation of that class. Appends to script.errors.
void CheckScript(Script& script, const ComponentRegistry& registry);
// "FILE:LINE: message"
std::string FormatError(const Script& script, const ScriptError& error);

}  // namespace pb::cli
