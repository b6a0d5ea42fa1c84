#pragma once
// Playing a `pullback run` script, shared by the native session and the
// browser build's replayer under node: both carry out each command the same
// way, so the two builds write the same trace for the same script.

#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>

#include "AdSettings.h"
#include "Options.h"
#include "Script.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/core/Math.h"

namespace pb {
class ComponentRegistry;
class SceneObject;
class World;
}  // namespace pb

namespace pb::cli {

// What a script drives: a game with its front end's way of taking input.
class ScriptHost {
  public:
    virtual ~ScriptHost() = default;

    virtual World& world() = 0;
    virtual SimulatedAdNetwork& network() = 0;
    // Whole frames of 1/60 s, each traced.
    virtual void Frames(std::int64_t count) = 0;
    virtual std::int64_t framesRun() const = 0;
    // A click on an active interface object with a Button; false when the front end has no such
    // object.
    virtual bool Click(SceneObject& button) = 0;
    virtual void Press(Vec2 at) = 0;
    virtual void Move(Vec2 at) = 0;
    virtual void Release() = 0;
    // Through the store the trace watches.
    virtual void SetSaved(const std::string& key, std::int32_t value) = 0;
    // The full-screen advert on screen; false when none is showing.
    virtual bool SettleAdvert(AdOutcome outcome) = 0;
    // Traced as an `ad` line "configure ...", then applied.
    virtual void Apply(const AdSetting& setting) = 0;
    // After each command, for what the front end drains between commands.
    virtual void CommandDone() {}
};

// One command; a step that cannot be taken is logged with the script's file and line.
void Execute(ScriptHost& host, const Script& script, const ScriptCommand& c);
// Every command, then frames up to --seconds (5 s by default without a script).
void Play(ScriptHost& host, const Script& script, const RunOptions& options);

// The file's bytes; false when it cannot be read.
bool ReadFile(const std::string& path, std::string& out);
// The --script file read, parsed and checked; an empty script without one. False
// (with the reasons written to `err`, each after `who`) when it must not run.
bool LoadScript(const RunOptions& options, const ComponentRegistry& registry, Script& script,
                std::ostream& err, std::string_view who);
// Standard output for "-", else `file` opened afresh; null (said to `err`) when it cannot be.
std::ostream* OpenTrace(const RunOptions& options, std::ofstream& file, std::ostream& err,
                        std::string_view who);

}  // namespace pb::cli
