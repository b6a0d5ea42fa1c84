// Replays a `pullback run` script through the browser build's bridge under
// node and writes the same trace as `pullback run --fresh`, so CI can compare
// the two builds line by line. Takes the words of `pullback run`; the store is
// always a fresh one, as in the browser's first launch; the content the
// page's module holds unless --content names a folder.
//   node pullback_web_trace.js run --fresh --script FILE [--seed N] [--trace FILE]

#include <fstream>
#include <iostream>

#include "../../cli/Options.h"
#include "../../cli/RunFlags.h"
#include "../../cli/Script.h"
#include "../../cli/ScriptRunner.h"
#include "../../cli/Trace.h"
#include "../../cli/TracingStore.h"
#include "PackedContent.h"
#include "WebGame.h"
#include "boot/GameTypes.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/core/SceneObject.h"

namespace {

using namespace pb;
using namespace pb::cli;

constexpr double kFrameTime = 1.0 / kFramesPerSecond;

// The script's commands reach the game as the page's would: clicks by the
// interface object's id, fingers as pointer events.
class Replay : public ScriptHost {
  public:
    Replay(const RunOptions& options, std::ostream& out, const std::string& contentDir,
           std::shared_ptr<const pb::ContentSource> files)
        : trace_(out), game_(options.seed, contentDir, Hooks(), std::move(files)) {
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

    World& world() override { return game_.world(); }
    SimulatedAdNetwork& network() override { return game_.network(); }
    void Frames(std::int64_t count) override {
        for (std::int64_t i = 0; i < count; ++i) {
            game_.Frame(kFrameTime);
            game_.events().Clear();
            ++framesRun_;
            trace_.Flush();
        }
    }
    std::int64_t framesRun() const override { return framesRun_; }
    bool Click(SceneObject& button) override {
        return game_.Click(button.handle().index, button.handle().generation);
    }
    void Press(Vec2 at) override { game_.Pointer(web::PointerKind::Down, at); }
    void Move(Vec2 at) override { game_.Pointer(web::PointerKind::Move, at); }
    void Release() override { game_.Pointer(web::PointerKind::Up, {}); }
    void SetSaved(const std::string& key, std::int32_t value) override {
        game_.frontStore().SetInt(key, value);
    }
    bool SettleAdvert(AdOutcome outcome) override { return game_.SettleAdvert(outcome); }
    // As `pullback run` does: traced, then applied.
    void Apply(const AdSetting& setting) override {
        trace_.Ad(AdSettingService(setting), "configure " + setting.source);
        ApplyAdSetting(setting, game_.network(), game_.placements());
    }
    // The page would read the events; here only the trace wants them.
    void CommandDone() override { game_.events().Clear(); }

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

}  // namespace

int main(int argc, char** argv) {
    CommandLine cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!cl.error.empty() || cl.command != Command::Run) {
        std::cerr << "usage: pullback_web_trace run --script FILE [--seed N] [--trace FILE]"
                  << (cl.error.empty() ? "" : "\n" + cl.error) << '\n';
        return 2;
    }
    const RunOptions& options = cl.run;
    // The content the page ships (packed into this program too), unless
    // --content names a folder.
    const bool packed = options.contentDir.empty();
    const std::string contentDir = packed ? pb::web::kPackedContentDir : options.contentDir;

    pb::ComponentRegistry registry;
    pullback::RegisterGameTypes(registry);
    Script script;
    if (!LoadScript(options, registry, script, std::cerr, "")) {
        return 2;
    }
    std::ofstream file;
    std::ostream* out = OpenTrace(options, file, std::cerr, "");
    if (out == nullptr) {
        return 2;
    }

    Replay replay(options, *out, contentDir, packed ? pb::web::PackedContent() : nullptr);
    if (!replay.Boot(options.adSettings)) {
        std::cerr << "scene 0 of " << contentDir << " did not load\n";
        return 1;
    }
    Play(replay, script, options);
    replay.Finish();
    return *out ? 0 : 2;
}
