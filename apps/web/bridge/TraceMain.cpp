// Replays a `pullback run` script through the browser build's bridge under
// node and writes the same trace as `pullback run --fresh`, so CI can compare
// the two builds line by line. Takes the words of `pullback run`; the store is
// always a fresh one, as in the browser's first launch.
//   node pullback_web_trace.js run --fresh --script FILE [--seed N] [--trace FILE]

#include <fstream>
#include <iostream>
#include <sstream>

#include "../../cli/Options.h"
#include "../../cli/RunFlags.h"
#include "../../cli/Script.h"
#include "../../cli/Trace.h"
#include "../../cli/TracingStore.h"
#include "WebGame.h"
#include "boot/GameTypes.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputState.h"
#include "platform/ui/Button.h"

namespace {

using namespace pb;
using namespace pb::cli;

constexpr double kFrameTime = 1.0 / kFramesPerSecond;

SceneObject* FirstActiveButton(World& world, const std::string& name) {
    for (const auto& o : world.objects()) {
        if (o->activeInHierarchy() && o->name() == name && o->Get<Button>() != nullptr) {
            return o.get();
        }
    }
    return nullptr;
}

class Replay {
  public:
    Replay(const RunOptions& options, std::ostream& out, const std::string& contentDir)
        : trace_(out), game_(options.seed, contentDir, Hooks()) {
        trace_.SetClock(&game_.world());
    }

    bool Boot(const std::vector<AdSetting>& adSettings) {
        for (const AdSetting& setting : adSettings) {
            Apply(setting);
        }
        bool ok = game_.Boot();
        game_.events().Clear();
        return ok;
    }

    void Frames(std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i) {
            game_.Frame(kFrameTime);
            game_.events().Clear();
            ++framesRun_;
            trace_.Flush();
        }
    }
    std::int64_t framesRun() const { return framesRun_; }

    void Execute(const Script& script, const ScriptCommand& c);
    // As `pullback run` does: traced, then applied.
    void Apply(const AdSetting& setting) {
        trace_.Ad(AdSettingService(setting), "configure " + setting.source);
        ApplyAdSetting(setting, game_.network(), game_.placements());
    }

    void Finish() {
        ProgressStore& store = game_.frontStore();
        store.Close();
        trace_.End(store.Snapshot(), CurrentRunFlags(), CarStateOf(game_.world()));
    }

  private:
    web::GameHooks Hooks() {
        web::GameHooks hooks;
        hooks.wrapStore = [this](ProgressStore& inner) {
            return std::make_unique<TracingStore>(inner, trace_);
        };
        hooks.observer = &trace_;
        hooks.logSink = [this](LogLevel level, std::string_view text) {
            trace_.LogLine(level, text);
        };
        hooks.adObserver = [this](std::string_view service, std::string_view what) {
            trace_.Ad(service, what);
        };
        return hooks;
    }

    Trace trace_;
    web::WebGame game_;
    std::int64_t framesRun_ = 0;
};

void Replay::Execute(const Script& script, const ScriptCommand& c) {
    using Kind = ScriptCommand::Kind;
    World& world = game_.world();
    auto fail = [&](const std::string& message) {
        world.log().Error(FormatError(script, {c.line, message}));
    };
    switch (c.kind) {
        case Kind::Wait:
        case Kind::Frames:
            Frames(c.frames);
            break;
        case Kind::Call: {
            Component* target = world.registry().Find(c.name)->slot();
            if (target == nullptr) {
                fail("call " + c.name + "." + c.op + ": the " + c.name + " slot is empty");
            } else if (!target->Call(c.op, c.arg)) {
                fail("call " + c.name + "." + c.op + ": the argument does not fit");
            }
            break;
        }
        case Kind::Click: {
            // As the page clicks: by the interface object's id.
            SceneObject* o = FirstActiveButton(world, c.name);
            if (o == nullptr || !game_.Click(o->handle().index, o->handle().generation)) {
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
            game_.Pointer(web::PointerKind::Down, c.at);
            break;
        case Kind::Move:
            game_.Pointer(web::PointerKind::Move, c.at);
            break;
        case Kind::Release:
            game_.Pointer(web::PointerKind::Up, c.at);
            break;
        case Kind::Set:
            game_.frontStore().SetInt(c.name, c.value);
            break;
        case Kind::Ad:
            if (!game_.SettleAdvert(c.outcome)) {
                fail("ad: no advert is showing");
            }
            break;
        case Kind::AdReward:
            if (!game_.network().RewardShowing()) {
                fail("ad reward: no network video is showing");
            }
            break;
        case Kind::AdClick:
            if (c.banner ? !game_.network().ClickBanner() : !game_.network().ClickShowing()) {
                fail(c.banner ? "ad click banner: no banner is on screen"
                              : "ad click: no network advert is showing");
            }
            break;
        case Kind::AdSet:
            Apply(c.adSetting);
            break;
    }
    game_.events().Clear();
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!cl.error.empty() || cl.command != Command::Run) {
        std::cerr << "usage: pullback_web_trace run --script FILE [--seed N] [--trace FILE]"
                  << (cl.error.empty() ? "" : "\n" + cl.error) << '\n';
        return 2;
    }
    const RunOptions& options = cl.run;
    const std::string contentDir =
        options.contentDir.empty() ? PULLBACK_DEFAULT_CONTENT : options.contentDir;

    Script script;
    if (!options.scriptFile.empty()) {
        std::string text;
        if (!ReadFile(options.scriptFile, text)) {
            std::cerr << "cannot read script \"" << options.scriptFile << "\"\n";
            return 2;
        }
        script = ParseScript(text, options.scriptFile);
        pb::ComponentRegistry registry;
        pullback::RegisterGameTypes(registry);
        CheckScript(script, registry);
        for (const ScriptError& e : script.errors) {
            std::cerr << FormatError(script, e) << '\n';
        }
        if (!script.errors.empty()) {
            return 2;
        }
    }

    std::ofstream file;
    if (options.traceFile != "-") {
        file.open(options.traceFile, std::ios::binary | std::ios::trunc);
        if (!file) {
            std::cerr << "cannot write the trace to \"" << options.traceFile << "\"\n";
            return 2;
        }
    }
    std::ostream& out = options.traceFile == "-" ? std::cout : file;

    Replay replay(options, out, contentDir);
    if (!replay.Boot(options.adSettings)) {
        std::cerr << "scene 0 of " << contentDir << " did not load\n";
        return 1;
    }
    for (const ScriptCommand& c : script.commands) {
        replay.Execute(script, c);
    }
    if (options.seconds || options.scriptFile.empty()) {
        const std::int64_t total = FramesFor(options.seconds.value_or(5));
        replay.Frames(total - replay.framesRun());
    }
    replay.Finish();
    return out ? 0 : 2;
}
