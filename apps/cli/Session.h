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
#include "ScriptRunner.h"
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
class Session : public ScriptHost {
  public:
    Session(const RunOptions& options, const ComponentRegistry& registry, std::ostream& out,
            const std::string& contentDir);

    // Advert settings come before scene 0 starts its adverts.
    bool Boot(const std::vector<AdSetting>& adSettings = {});
    void Apply(const AdSetting& setting) override;
    void Frames(std::int64_t count) override;
    std::int64_t framesRun() const override { return framesRun_; }
    bool Click(SceneObject& button) override;
    void Press(Vec2 at) override;
    void Move(Vec2 at) override;
    void Release() override;
    void SetSaved(const std::string& key, std::int32_t value) override;
    bool SettleAdvert(AdOutcome outcome) override;

    // Final commit first: an error it logs still comes before the `end` line.
    void Finish();
    void Abandon();

    World& world() override { return *world_; }
    SimulatedAdNetwork& network() override { return network_; }
    std::optional<CarState> Car() const;

  private:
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
