#pragma once
// A placement service that serves nothing real: each placement fills a delay
// after initialisation (or after its last show ends), and a shown placement
// stays on screen until Settle or its configured automatic ending. The finish
// callback is called from Settle or Advance, never from elsewhere; a show of a
// placement that is not ready (or while another is on screen) does nothing and
// calls no callback. Placements not configured by name follow the default
// configuration.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/PlacementService.h"
#include "platform/ads/SimulatedAdNetwork.h"

namespace pb {

class SimulatedPlacementService final : public PlacementService {
  public:
    static constexpr std::string_view kServiceName = "placements";

    void Initialize(std::string_view gameId, bool testMode) override;
    // True once initialised, filled and not on screen. Allocates nothing.
    bool IsReady(std::string_view placement) const override;

    // Only loadDelay (the refill time), failure (never fills, with this message),
    // autoOutcome and showTime apply. Configuring a placement starts its fill over.
    void Configure(std::string_view placement, SimulatedAdConfig config);
    // For placements not configured by name, read at each of their fills.
    void ConfigureDefault(SimulatedAdConfig config);
    // The configuration a placement follows: its own, or the default.
    const SimulatedAdConfig& Config(std::string_view placement) const;
    const SimulatedAdConfig& DefaultConfig() const { return defaultConfig_; }
    void SetObserver(AdObserver observer) { observer_ = std::move(observer); }

    // Engine: once per frame, with the frame's game time. Allocates nothing when nothing ends.
    void Advance(double dt);

    bool IsShowing() const { return showing_.has_value(); }
    // The placement on screen; empty when none is.
    std::string_view Showing() const;
    // Ends the placement on screen and calls its finish callback; false when none is showing.
    bool Settle(AdOutcome outcome);

    bool IsInitialized() const { return initialized_; }
    const std::string& GameId() const { return gameId_; }
    bool TestMode() const { return testMode_; }

  private:
    struct Placement {
        std::string name;
        SimulatedAdConfig config;
        bool configured = false;  // else the default configuration applies
        bool filling = false;
        double fillLeft = 0;
        bool ready = false;
    };

    void DoShow(std::string_view placement, ShowCallback onFinish) override;
    const Placement* Find(std::string_view name) const;
    Placement& FindOrAdd(std::string_view name);
    const SimulatedAdConfig& ConfigOf(const Placement& placement) const;
    void StartFill(Placement& placement);
    void FinishFill(Placement& placement);
    void End(AdOutcome outcome, bool automatic);
    void Notify(std::initializer_list<std::string_view> parts) const;

    AdObserver observer_;
    bool initialized_ = false;
    std::string gameId_;
    bool testMode_ = false;
    SimulatedAdConfig defaultConfig_;
    std::vector<Placement> placements_;
    double sinceInit_ = 0;  // fills placements never named before they are first shown
    std::uint64_t advances_ = 0;

    std::optional<std::size_t> showing_;  // index into placements_
    ShowCallback onFinish_;
    std::optional<AdOutcome> autoOutcome_;
    double showLeft_ = 0;
    std::uint64_t showStartedAt_ = 0;
};

}  // namespace pb
