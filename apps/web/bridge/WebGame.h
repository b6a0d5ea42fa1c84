#pragma once
// One launch of the game in the browser: the engine and the game's
// behaviours with the browser's store and the simulated advert services,
// driven by the page (frames, pointer, clicks) and read back by it (events,
// render state, interface values). The node harness that replays scripts
// drives the same class, with the trace hooked in.

#include <cstdint>
#include <functional>
#include <memory>

#include "EventQueue.h"
#include "RenderState.h"
#include "UiModel.h"
#include "WebStore.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/ads/SimulatedPlacementService.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace pb::web {

enum class PointerKind : std::int32_t { Down = 0, Move = 1, Up = 2, Cancel = 3 };

// The full-screen advert the page presents.
enum class AdScreen : std::int32_t { None = 0, Interstitial = 1, RewardedVideo = 2, Placement = 3 };

// How the page asks the simulated services to behave (its query settings).
enum class AdTarget : std::int32_t { Banner = 0, Interstitial = 1, Rewarded = 2, Placements = 3 };
enum class AdMode : std::int32_t { Fill = 0, NoFill = 1, LoadFailure = 2, ShowFailure = 3 };

struct GameHooks {
    // Wraps the web store in the store the game writes through (the trace's); none: the web store.
    std::function<std::unique_ptr<ProgressStore>(ProgressStore& inner)> wrapStore;
    WorldObserver* observer = nullptr;  // also told of every world event
    Log::Sink logSink;                  // also told of every log line
    AdObserver adObserver;              // told of what the advert services do
};

class WebGame {
  public:
    // `files`: where the content folder's files are read from (none: the disk).
    WebGame(std::uint64_t seed, const std::string& contentDir, GameHooks hooks = {},
            std::shared_ptr<const ContentSource> files = nullptr);
    ~WebGame();
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

    WebStore& store() { return store_; }
    // The store the game writes through.
    ProgressStore& frontStore() { return front_ ? *front_ : store_; }
    World& world() { return *world_; }
    SimulatedAdNetwork& network() { return network_; }
    SimulatedPlacementService& placements() { return placements_; }

    // Loads scene 0; false when it did not load (the errors are in the log).
    bool Boot();
    // One frame of `dt` seconds, then the render state and interface values refilled.
    void Frame(double dt);
    // A frame while a full-screen advert covers the game, as a phone runs it:
    // the advert services go on, the game stands still (its revive countdown
    // does not run out under a video being watched).
    void FrameBehindAdvert(double dt);
    // A frame as the page runs it: behind a full-screen advert, the one above.
    // (The trace replay steps the game as `pullback run` does, with Frame.)
    void PageFrame(double dt);
    // Reference pixels, y up. A press also taps the world under the finger.
    void Pointer(PointerKind kind, Vec2 at);
    // A press on the screen where no touch area is: only the world tap.
    void TapScreen(Vec2 at);
    // False when the id names no interface object of ours.
    bool Click(std::uint32_t index, std::uint32_t generation);
    // Settles the full-screen advert on screen; false when there is none.
    bool SettleAdvert(AdOutcome outcome);
    bool AdvertShowing() const { return network_.IsShowing() || placements_.IsShowing(); }
    AdScreen ShowingScreen() const;
    // 0: no banner on screen; 1 at the bottom; 2 at the top.
    int BannerShown() const { return bannerShown_; }
    // Applies to loads and shows that start afterwards.
    void ConfigureAds(AdTarget target, AdMode mode);
    // The final commit (the page is being hidden or closed).
    void Flush() { store_.EndFrame(); }

    // Refills the render state and interface values from the world (done after every frame).
    void ReadBack();

    EventQueue& events() { return events_; }
    const RenderState& render() const { return render_; }
    UiModel& ui() { return ui_; }

  private:
    EventQueue events_;
    ComponentRegistry registry_;
    Log log_;
    WebStore store_;
    std::unique_ptr<ProgressStore> front_;
    SimulatedAdNetwork network_;
    SimulatedPlacementService placements_;
    std::unique_ptr<World> world_;
    RenderState render_{events_};
    UiModel ui_;
    GameHooks hooks_;
    // Read again from the network when an advert event says it may have changed.
    int bannerShown_ = 0;
    bool bannerDue_ = false;
};

}  // namespace pb::web
