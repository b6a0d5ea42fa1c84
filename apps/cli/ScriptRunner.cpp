/*
 * Loads a script and carries it out against a ScriptHost, which hides how a front end takes input.
 * Loading must succeed before playing, because the call step looks up its class without testing
 * the result. During play the commands run in script order, and time passes only through the
 * host's Frames. A step that fails is logged and the script goes on, so one missing button does
 * not end the run.
 */
#include "ScriptRunner.h"

#include <iostream>
#include <sstream>

#include "platform/content/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputState.h"
#include "platform/ui/Button.h"

namespace pb::cli {

namespace {

constexpr double kDefaultSeconds = 5;

// With several matches the first in the world's object order wins. Objects of that name without a
// Button are passed over, so a label sharing the name does not hide the button.
SceneObject* FirstActiveButton(const World& world, const std::string& name) {
    for (const auto& o : world.objects()) {
        if (o->activeInHierarchy() && o->name() == name && o->Get<Button>() != nullptr) {
            return o.get();
        }
    }
    return nullptr;
}

}  // namespace

void Execute(ScriptHost& host, const Script& script, const ScriptCommand& c) {
    using Kind = ScriptCommand::Kind;
    World& world = host.world();
    auto fail = [&](const std::string& message) {
        world.log().Error(FormatError(script, {c.line, message}));
    };
    switch (c.kind) {
        case Kind::Wait:
        // The parser has already turned seconds into frames, so both kinds are the same here.
        case Kind::Frames:
            host.Frames(c.frames);
            break;
        case Kind::Call: {
            // CheckScript made sure the class, its slot and the operation exist.
            Component* target = world.registry().Find(c.name)->slot();
            // The slot is read at the moment of the call, so the result depends on what the scene
            // has put there by then.
            if (target == nullptr) {
                fail("call " + c.name + "." + c.op + ": the " + c.name + " slot is empty");
            } else if (!target->Call(c.op, c.arg)) {
                fail("call " + c.name + "." + c.op + ": the argument does not fit");
            }
            break;
        }
        case Kind::Click: {
            SceneObject* o = FirstActiveButton(world, c.name);
            // A host that refuses the click gives the same message as a missing button.
            if (o == nullptr || !host.Click(*o)) {
                fail("click: no active object named \"" + c.name + "\" with a Button");
            }
            break;
        }
        case Kind::Tap:
            if (SceneObject* o = world.Find(c.name)) {
                world.input().TapObject(*o);
            } else {
                fail("tap: no active object named \"" + c.name + "\"");
            }
            break;
        case Kind::Press:
            host.Press(c.at);
            break;
        case Kind::Move:
            host.Move(c.at);
            break;
        case Kind::Release:
            host.Release();
            break;
        case Kind::Set:
            host.SetSaved(c.name, c.value);
            break;
        case Kind::Ad:
            if (!host.SettleAdvert(c.outcome)) {
                fail("ad: no advert is showing");
            }
            break;
        case Kind::AdReward:
            if (!host.network().RewardShowing()) {
                fail("ad reward: no network video is showing");
            }
            break;
        case Kind::AdClick:
            // Only the chosen one of the two clicks is performed, and its false result selects the
            // matching message.
            if (c.banner ? !host.network().ClickBanner() : !host.network().ClickShowing()) {
                fail(c.banner ? "ad click banner: no banner is on screen"
                              : "ad click: no network advert is showing");
            }
            break;
        case Kind::AdSet:
            host.Apply(c.adSetting);
            break;
    }
    // Reached after failed steps as well, since `fail` only logs.
    host.CommandDone();
}

// The time option is a total that includes the script's own frames: with 10 seconds (600 frames)
// and a script that ran 240, 360 more follow. A script without that option ends at its last
// command.
void Play(ScriptHost& host, const Script& script, const RunOptions& options) {
    for (const ScriptCommand& c : script.commands) {
        Execute(host, script, c);
    }
    if (options.seconds || options.scriptFile.empty()) {
        const std::int64_t total = FramesFor(options.seconds.value_or(kDefaultSeconds));
        // Negative when the script has already run past the total, so a host's Frames has to treat
        // a negative count as nothing to do.
        host.Frames(total - host.framesRun());
    }
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    // Only the input stream is tested. An empty file sets the fail bit on `buffer`, not on `in`,
    // and so counts as read, with empty text.
    return !in.bad();
}

bool LoadScript(const RunOptions& options, const ComponentRegistry& registry, Script& script,
                std::ostream& err, std::string_view who) {
    // Clears whatever the caller passed in, so no old commands or errors survive on any path.
    script = Script{};
    if (options.scriptFile.empty()) {
        return true;
    }
    std::string text;
    if (!ReadFile(options.scriptFile, text)) {
        err << who << "cannot read script \"" << options.scriptFile << "\"\n";
        return false;
    }
    script = ParseScript(text, options.scriptFile);
    // Runs even when parsing found errors, so that one attempt shows the problems of both stages.
    CheckScript(script, registry);
    for (const ScriptError& e : script.errors) {
        err << FormatError(script, e) << '\n';
    }
    return script.errors.empty();
}

// The result may point at the caller's `file`, which must then outlive every use of the stream.
std::ostream* OpenTrace(const RunOptions& options, std::ofstream& file, std::ostream& err,
                        std::string_view who) {
    if (options.traceFile == "-") {
        return &std::cout;
    }
    // Truncation discards an earlier trace at that path; binary mode keeps line ends the same on
    // every platform.
    file.open(options.traceFile, std::ios::binary | std::ios::trunc);
    if (!file) {
        err << who << "cannot write the trace to \"" << options.traceFile << "\"\n";
        return nullptr;
    }
    return &file;
}

}  // namespace pb::cli
