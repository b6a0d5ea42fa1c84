#pragma once
// One run of the game without a screen: the store, the simulated advert
// services and the world, with a trace of what happens. `pullback run`
// drives it with a script; `pullback autoplay` with the commands it finds.

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Options.h"
#include "Script.h"
#include "Trace.h"
#include "TracingStore.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/ads/SimulatedPlacementService.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/ProgressStore.h"

namespace pb::cli {

constexpr double kFrameTime = 1.0 / kFramesPerSecond;

// Members are declared in the order they must be built and go in reverse, so
// the world (whose behaviours hold adverts and use the store) goes before the
// services it was handed.
class Session {
  public:
    Session(const RunOptions& options, const ComponentRegistry& registry, std::ostream& out,
            const std::string& contentDir);

    // Advert settings come before scene 0 starts its adverts.
    bool Boot(const std::vector<AdSetting>& adSettings = {});
    // Traced as an `ad` line "configure ...".
    void Apply(const AdSetting& setting);
    void Frames(std::int64_t count);
    std::int64_t framesRun() const { return framesRun_; }

    // `script` names the file and line in error messages.
    void Execute(const Script& script, const ScriptCommand& c);

    // Final commit first: an error it logs still comes before the `end` line.
    void Finish();
    void Abandon();

    World& world() { return *world_; }
    std::optional<CarState> Car() const;

  private:
    SceneObject* FirstActiveButton(const std::string& name) const;

    Trace trace_;
    Log log_;
    std::unique_ptr<ProgressStore> store_;
    std::unique_ptr<TracingStore> tracingStore_;
    SimulatedAdNetwork network_;
    SimulatedPlacementService placements_;
    std::unique_ptr<World> world_;
    std::int64_t framesRun_ = 0;
};

}  // namespace pb::cli
