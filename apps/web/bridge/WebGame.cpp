/*
 * Joins a world, its store and two simulated advert services into one game that is driven from
 * outside, a frame or an input at a time. World events and log lines flow into one queue, and on
 * to the caller's hooks where given. Boot and each kind of frame end in ReadBack, which copies the
 * world into the render state and interface values. Pointer and click calls only reach the world's
 * input.
 */
#include "WebGame.h"

#include <optional>

#include "boot/GameTypes.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputState.h"

namespace pb::web {

WebGame::WebGame(std::uint64_t seed, const std::string& contentDir, GameHooks hooks,
                 std::shared_ptr<const ContentSource> files)
    : hooks_(std::move(hooks)) {
    pullback::RegisterGameTypes(registry_);
    log_.SetEcho(false);
    log_.SetSink([this](LogLevel level, std::string_view text) {
        events_.LogLine(level, text);
        if (hooks_.logSink) {
            hooks_.logSink(level, text);
        }
    });
    // Every advert event may have shown or hidden a banner.
    network_.SetObserver([this](std::string_view service, std::string_view what) {
        bannerDue_ = true;
        if (hooks_.adObserver) {
            hooks_.adObserver(service, what);
        }
    });
    if (hooks_.adObserver) {
        placements_.SetObserver(hooks_.adObserver);
    }
    // Has to run before the world is built: frontStore() gives the wrapper only once front_ is
    // set, and the world is handed that store.
    if (hooks_.wrapStore) {
        front_ = hooks_.wrapStore(store_);
    }
    world_ = std::make_unique<World>(registry_, log_,
                                     WorldServices{&frontStore(), &network_, &placements_});
    events_.SetNext(hooks_.observer);
    world_->SetObserver(&events_);
    // Seeded before Boot loads scene 0, so random draws during the load already follow the seed.
    world_->random().Seed(seed);
    if (files) {
        world_->SetContent(contentDir, std::move(files));
    } else {
        world_->SetContentDir(contentDir);
    }
}

// hooks_ is declared after the log, the services and the world, so it is destroyed before them.
// The sinks set in the constructor read hooks_ through `this`, so they must be detached here,
// while it still exists.
WebGame::~WebGame() {
    // Whatever the teardown says is not part of the game.
    log_.SetSink({});
    network_.SetObserver({});
    bannerDue_ = false;
    placements_.SetObserver({});
    world_->SetObserver(nullptr);
}

bool WebGame::Boot() {
    bool ok = world_->LoadSceneNow(0);
    ReadBack();
    return ok;
}

void WebGame::Frame(double dt) {
    // The advert services run on the frame's own time, not the scaled game
    // time: a paused game still sees its adverts load and end.
    network_.Advance(dt);
    placements_.Advance(dt);
    world_->Frame(dt);
    ReadBack();
}

void WebGame::FrameBehindAdvert(double dt) {
    network_.Advance(dt);
    placements_.Advance(dt);
    ReadBack();
}

void WebGame::PageFrame(double dt) {
    // Decided once, before the services advance: if the advert ends during this call, the world
    // first moves again on the next one.
    if (AdvertShowing()) {
        FrameBehindAdvert(dt);
    } else {
        Frame(dt);
    }
}

AdScreen WebGame::ShowingScreen() const {
    // The network is asked before the placements, the same order as in SettleAdvert, so the advert
    // reported is the one that gets settled.
    if (std::optional<AdKind> kind = network_.ShowingKind()) {
        return *kind == AdKind::Rewarded ? AdScreen::RewardedVideo : AdScreen::Interstitial;
    }
    return placements_.IsShowing() ? AdScreen::Placement : AdScreen::None;
}

void WebGame::ConfigureAds(AdTarget target, AdMode mode) {
    // Starts from the defaults on each call, so a mode replaces the earlier one; Fill after NoFill
    // carries no failure over.
    SimulatedAdConfig config;
    switch (mode) {
        case AdMode::Fill:
            break;
        case AdMode::NoFill:
            config.failure = "no fill";
            break;
        case AdMode::LoadFailure:
            config.failure = "network error";
            break;
        case AdMode::ShowFailure:
            // Breaks off a moment after it opened, as a broken video would.
            config.autoOutcome = AdOutcome::Fail;
            config.showTime = 1;
            break;
    }
    switch (target) {
        case AdTarget::Banner:
            network_.Configure(AdKind::Banner, config);
            break;
        case AdTarget::Interstitial:
            network_.Configure(AdKind::Interstitial, config);
            break;
        case AdTarget::Rewarded:
            network_.Configure(AdKind::Rewarded, config);
            break;
        case AdTarget::Placements:
            placements_.ConfigureDefault(config);
            break;
    }
}

void WebGame::ReadBack() {
    // Several advert events between two calls cost one query; with none, the last value stands.
    if (bannerDue_) {
        bannerDue_ = false;
        const std::optional<BannerPosition> banner = network_.ShownBanner();
        bannerShown_ = !banner ? 0 : *banner == BannerPosition::Bottom ? 1 : 2;
    }
    render_.Fill(*world_);
    ui_.Refresh(*world_, events_.TakeInterfaceChange());
}

void WebGame::Pointer(PointerKind kind, Vec2 at) {
    InputState& input = world_->input();
    switch (kind) {
        case PointerKind::Down:
            input.Press(at);
            input.TapScreen(at);
            break;
        case PointerKind::Move:
            input.Move(at);
            break;
        // A cancelled touch releases like a lifted one, so the press does not stay held.
        case PointerKind::Up:
        case PointerKind::Cancel:
            input.Release();
            break;
    }
}

void WebGame::TapScreen(Vec2 at) { world_->input().TapScreen(at); }

bool WebGame::Click(std::uint32_t index, std::uint32_t generation) {
    SceneObject* o = ui_.Find(index, generation);
    if (o == nullptr) {
        return false;
    }
    world_->input().Click(*o);
    return true;
}

bool WebGame::SettleAdvert(AdOutcome outcome) {
    if (network_.IsShowing()) {
        return network_.Settle(outcome);
    }
    return placements_.IsShowing() && placements_.Settle(outcome);
}

}  // namespace pb::web
