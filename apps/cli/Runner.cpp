#include "Runner.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "ContentDir.h"
#include "RunFlags.h"
#include "Script.h"
#include "Trace.h"
#include "TracingStore.h"
#include "boot/GameTypes.h"
#include "platform/ads/SimulatedPlacementService.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/core/World.h"
#include "platform/input/InputState.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/store/MemoryProgressStore.h"
#include "platform/store/SavePath.h"
#include "platform/store/SqliteProgressStore.h"
#include "platform/ui/Button.h"

namespace pb::cli {

namespace {

constexpr double kFrameTime = 1.0 / kFramesPerSecond;
constexpr double kDefaultSeconds = 5;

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

// Everything one run needs, declared in the order it must be built; members
// go in reverse, so the world (whose behaviours hold adverts and use the
// store) goes before the services it was handed.
class Session {
  public:
    Session(const RunOptions& options, const ComponentRegistry& registry, std::ostream& out,
            const std::string& contentDir)
        : trace_(out) {
        log_.SetSink(
            [this](LogLevel level, std::string_view text) { trace_.LogLine(level, text); });
        if (options.fresh) {
            store_ = std::make_unique<MemoryProgressStore>();
        } else {
            const std::string path =
                options.saveFile.empty() ? DefaultSavePath() : options.saveFile;
            store_ = SqliteProgressStore::Open(path, log_);
        }
        tracingStore_ = std::make_unique<TracingStore>(*store_, trace_);
        auto toTrace = [this](std::string_view service, std::string_view what) {
            trace_.Ad(service, what);
        };
        network_.SetObserver(toTrace);
        placements_.SetObserver(toTrace);
        world_ = std::make_unique<World>(
            registry, log_, WorldServices{tracingStore_.get(), &network_, &placements_});
        world_->SetObserver(&trace_);
        trace_.SetClock(world_.get());
        world_->random().Seed(options.seed);
        world_->SetContentDir(contentDir);
    }

    bool Boot() { return world_->LoadSceneNow(0); }

    void Frames(std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i) {
            // The advert services run on the frame's own time, not the scaled game
            // time: a paused game still sees its adverts load and end.
            network_.Advance(kFrameTime);
            placements_.Advance(kFrameTime);
            world_->Frame(kFrameTime);
            ++framesRun_;
            trace_.Flush();
        }
    }
    std::int64_t framesRun() const { return framesRun_; }

    void Execute(const Script& script, const ScriptCommand& c);

    // Final commit first: an error it logs still comes before the `end` line.
    void Finish() {
        tracingStore_->Close();
        trace_.End(tracingStore_->Snapshot(), CurrentRunFlags(), Car());
        // Whatever the teardown says is not part of the run.
        log_.SetSink({});
        network_.SetObserver({});
        placements_.SetObserver({});
        world_->SetObserver(nullptr);
    }
    void Abandon() {
        tracingStore_->Close();
        trace_.Flush();
    }

  private:
    std::optional<CarState> Car() const {
        SceneObject* car = world_->FindWithTag("Car");
        if (car == nullptr) {
            return std::nullopt;
        }
        CarState state;
        state.position = car->position();
        if (const auto* body = car->Get<PhysicsBody>()) {
            state.velocity = body->velocity;
        }
        return state;
    }

    SceneObject* FirstActiveButton(const std::string& name) const {
        for (const auto& o : world_->objects()) {
            if (o->activeInHierarchy() && o->name() == name && o->Get<Button>() != nullptr) {
                return o.get();
            }
        }
        return nullptr;
    }

    Trace trace_;
    Log log_;
    std::unique_ptr<ProgressStore> store_;
    std::unique_ptr<TracingStore> tracingStore_;
    SimulatedAdNetwork network_;
    SimulatedPlacementService placements_;
    std::unique_ptr<World> world_;
    std::int64_t framesRun_ = 0;
};

void Session::Execute(const Script& script, const ScriptCommand& c) {
    using Kind = ScriptCommand::Kind;
    auto fail = [&](const std::string& message) {
        log_.Error(FormatError(script, {c.line, message}));
    };
    InputState& input = world_->input();
    switch (c.kind) {
        case Kind::Wait:
        case Kind::Frames:
            Frames(c.frames);
            break;
        case Kind::Call: {
            // CheckScript made sure the class, its slot and the operation exist.
            const TypeInfo* type = world_->registry().Find(c.name);
            Component* target = type->slot();
            if (target == nullptr) {
                fail("call " + c.name + "." + c.op + ": the " + c.name + " slot is empty");
            } else if (!target->Call(c.op, c.arg)) {
                fail("call " + c.name + "." + c.op + ": the argument does not fit");
            }
            break;
        }
        case Kind::Click:
            if (SceneObject* o = FirstActiveButton(c.name)) {
                input.Click(*o);
            } else {
                fail("click: no active object named \"" + c.name + "\" with a Button");
            }
            break;
        case Kind::Tap:
            if (SceneObject* o = world_->Find(c.name)) {
                input.TapObject(*o);
            } else {
                fail("tap: no active object named \"" + c.name + "\"");
            }
            break;
        case Kind::Press:
            input.Press(c.at);
            break;
        case Kind::Move:
            input.Move(c.at);
            break;
        case Kind::Release:
            input.Release();
            break;
        case Kind::Set:
            tracingStore_->SetInt(c.name, c.value);
            break;
        case Kind::Ad:
            if (network_.IsShowing()) {
                network_.Settle(c.outcome);
            } else if (placements_.IsShowing()) {
                placements_.Settle(c.outcome);
            } else {
                fail("ad: no advert is showing");
            }
            break;
    }
}

}  // namespace

int RunGame(const RunOptions& options, const std::string& contentDir) {
    if (std::string problem = ContentDirProblem(contentDir); !problem.empty()) {
        std::cerr << "pullback run: " << problem << '\n';
        return 2;
    }
    ComponentRegistry registry;
    pullback::RegisterGameTypes(registry);

    Script script;
    if (!options.scriptFile.empty()) {
        std::string text;
        if (!ReadFile(options.scriptFile, text)) {
            std::cerr << "pullback run: cannot read script \"" << options.scriptFile << "\"\n";
            return 2;
        }
        script = ParseScript(text, options.scriptFile);
        CheckScript(script, registry);
        if (!script.errors.empty()) {
            for (const ScriptError& e : script.errors) {
                std::cerr << FormatError(script, e) << '\n';
            }
            return 2;
        }
    }

    std::ofstream file;
    if (options.traceFile != "-") {
        file.open(options.traceFile, std::ios::binary | std::ios::trunc);
        if (!file) {
            std::cerr << "pullback run: cannot write the trace to \"" << options.traceFile
                      << "\"\n";
            return 2;
        }
    }
    std::ostream& out = options.traceFile == "-" ? std::cout : file;

    Session session(options, registry, out, contentDir);
    if (!session.Boot()) {
        session.Abandon();
        std::cerr << "pullback run: scene 0 of " << contentDir << " did not load\n";
        return 1;
    }
    for (const ScriptCommand& c : script.commands) {
        session.Execute(script, c);
    }
    if (options.seconds || options.scriptFile.empty()) {
        const std::int64_t total = FramesFor(options.seconds.value_or(kDefaultSeconds));
        session.Frames(total - session.framesRun());
    }
    session.Finish();
    if (!out) {
        std::cerr << "pullback run: writing the trace failed\n";
        return 2;
    }
    return 0;
}

}  // namespace pb::cli
