#include "Session.h"

#include "RunFlags.h"
#include "platform/input/InputState.h"
#include "platform/store/MemoryProgressStore.h"
#include "platform/store/SavePath.h"
#include "platform/store/SqliteProgressStore.h"
#include "platform/ui/Button.h"

namespace pb::cli {

Session::Session(const RunOptions& options, const ComponentRegistry& registry, std::ostream& out,
                 const std::string& contentDir)
    : trace_(out) {
    log_.SetSink([this](LogLevel level, std::string_view text) { trace_.LogLine(level, text); });
    if (options.fresh) {
        store_ = std::make_unique<MemoryProgressStore>();
    } else {
        const std::string path = options.saveFile.empty() ? DefaultSavePath() : options.saveFile;
        store_ = SqliteProgressStore::Open(path, log_);
    }
    tracingStore_ = std::make_unique<TracingStore>(*store_, trace_);
    auto toTrace = [this](std::string_view service, std::string_view what) {
        trace_.Ad(service, what);
    };
    network_.SetObserver(toTrace);
    placements_.SetObserver(toTrace);
    world_ = std::make_unique<World>(registry, log_,
                                     WorldServices{tracingStore_.get(), &network_, &placements_});
    world_->SetObserver(&trace_);
    trace_.SetClock(world_.get());
    world_->random().Seed(options.seed);
    world_->SetContentDir(contentDir);
}

bool Session::Boot(const std::vector<AdSetting>& adSettings) {
    for (const AdSetting& setting : adSettings) {
        Apply(setting);
    }
    return world_->LoadSceneNow(0);
}

void Session::Apply(const AdSetting& setting) {
    trace_.Ad(AdSettingService(setting), "configure " + setting.source);
    ApplyAdSetting(setting, network_, placements_);
}

void Session::Frames(std::int64_t count) {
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

void Session::Finish() {
    tracingStore_->Close();
    trace_.End(tracingStore_->Snapshot(), CurrentRunFlags(), Car());
    // Whatever the teardown says is not part of the run.
    log_.SetSink({});
    network_.SetObserver({});
    placements_.SetObserver({});
    world_->SetObserver(nullptr);
}

void Session::Abandon() {
    tracingStore_->Close();
    trace_.Flush();
}

std::optional<CarState> Session::Car() const { return CarStateOf(*world_); }

SceneObject* Session::FirstActiveButton(const std::string& name) const {
    for (const auto& o : world_->objects()) {
        if (o->activeInHierarchy() && o->name() == name && o->Get<Button>() != nullptr) {
            return o.get();
        }
    }
    return nullptr;
}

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
        case Kind::AdReward:
            if (!network_.RewardShowing()) {
                fail("ad reward: no network video is showing");
            }
            break;
        case Kind::AdClick:
            if (c.banner ? !network_.ClickBanner() : !network_.ClickShowing()) {
                fail(c.banner ? "ad click banner: no banner is on screen"
                              : "ad click: no network advert is showing");
            }
            break;
        case Kind::AdSet:
            Apply(c.adSetting);
            break;
    }
}

}  // namespace pb::cli
