/*
 * Wires a store, two advert services and a world together so that what they report ends up in one
 * trace. Construction connects everything but loads no scene; Boot does that, Frames then moves
 * time forward, and either Finish or Abandon closes the store. Script input goes straight to the
 * world's input state, while saved values pass through the tracing store that the world also uses.
 */
#include "Session.h"

#include "RunFlags.h"
#include "platform/input/InputState.h"
#include "platform/store/MemoryProgressStore.h"
#include "platform/store/SavePath.h"
#include "platform/store/SqliteProgressStore.h"

namespace pb::cli {

Session::Session(const RunOptions& options, const ComponentRegistry& registry, std::ostream& out,
                 const std::string& contentDir)
    : trace_(out) {
    // Connected before the store is opened, so that messages from opening it reach the trace. The
    // callback captures `this`, so the session must stay at one address.
    log_.SetSink([this](LogLevel level, std::string_view text) { trace_.LogLine(level, text); });
    if (options.fresh) {
        store_ = std::make_unique<MemoryProgressStore>();
    } else {
        const std::string path = options.saveFile.empty() ? DefaultSavePath() : options.saveFile;
        store_ = SqliteProgressStore::Open(path, log_);
    }
    // Wraps the real store; the world is given this wrapper, so its writes are seen by the trace
    // as well.
    tracingStore_ = std::make_unique<TracingStore>(*store_, trace_);
    auto toTrace = [this](std::string_view service, std::string_view what) {
        trace_.Ad(service, what);
    };
    network_.SetObserver(toTrace);
    placements_.SetObserver(toTrace);
    world_ = std::make_unique<World>(registry, log_,
                                     WorldServices{tracingStore_.get(), &network_, &placements_});
    world_->SetObserver(&trace_);
    // The clock is the world itself, so it can be set only once the world exists.
    trace_.SetClock(world_.get());
    // Seeded before any scene loads, so that scene 0 already draws from the chosen sequence.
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

// A zero or negative count runs nothing, which Play relies on when a script has overrun its total.
void Session::Frames(std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
        // The advert services run on the frame's own time, not the scaled game
        // time: a paused game still sees its adverts load and end.
        network_.Advance(kFrameTime);
        placements_.Advance(kFrameTime);
        world_->Frame(kFrameTime);
        ++framesRun_;
        // Flushed after each frame, so a run that stops abruptly still leaves the frames before
        // it.
        trace_.Flush();
    }
}

// The closing record needs the observers and the world still in place, so they are detached only
// after it.
void Session::Finish() {
    tracingStore_->Close();
    trace_.End(tracingStore_->Snapshot(), CurrentRunFlags(), Car());
    // Whatever the teardown says is not part of the run.
    log_.SetSink({});
    network_.SetObserver({});
    placements_.SetObserver({});
    world_->SetObserver(nullptr);
}

// Ends a run without the closing record; the observers stay connected.
void Session::Abandon() {
    tracingStore_->Close();
    trace_.Flush();
}

std::optional<CarState> Session::Car() const { return CarStateOf(*world_); }

// Has no reason to refuse, so in a native run a click step fails only when no button was found.
bool Session::Click(SceneObject& button) {
    world_->input().Click(button);
    return true;
}

void Session::Press(Vec2 at) { world_->input().Press(at); }
void Session::Move(Vec2 at) { world_->input().Move(at); }
void Session::Release() { world_->input().Release(); }

void Session::SetSaved(const std::string& key, std::int32_t value) {
    tracingStore_->SetInt(key, value);
}

// Settles one advert per call, and the network's goes first if both services are showing one.
bool Session::SettleAdvert(AdOutcome outcome) {
    if (network_.IsShowing()) {
        network_.Settle(outcome);
        return true;
    }
    if (placements_.IsShowing()) {
        placements_.Settle(outcome);
        return true;
    }
    return false;
}

}  // namespace pb::cli
