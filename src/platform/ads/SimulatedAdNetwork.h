#pragma once
// An advert network that fetches nothing: fill, delays and the way a shown
// advert ends are set by a test, a script or the player, and everything runs on
// game time. A load ends in Advance after its delay; a full-screen advert stays
// on screen until Settle, or until its configured automatic ending in Advance.
// Events are raised synchronously from Advance, Settle, Show and the Click calls,
// never from anywhere else.
//
// How a full-screen advert ends (each opening is matched by a closed, so a
// screen that pauses on opening always resumes):
//   Finish: rewarded video: rewarded(type, amount), then closed; interstitial: closed.
//   Skip:   closed.
//   Fail:   failedToLoad(displayFailure) - the advert broke off during display - then closed.
//
// Other rules of the simulation: a load never ends inside the call that starts
// it (a zero delay ends in the next Advance); a new load replaces the advert
// already loaded and any load in flight; a load before Initialize fails with
// "network not initialised"; showing a full-screen advert that is not loaded,
// or while another is on screen, does nothing but tell the observer; a banner
// is on screen once loaded unless hidden. The observer's load line names the
// request's settings when it has any.
//
// The state of each advert lives in a slot that the network frees only between
// dispatches, so a handler may drop the very advert whose event it is handling.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/AdNetwork.h"

namespace pb {

enum class AdKind { Banner, Interstitial, Rewarded };

// How the player (or a script through `ad finish|skip|fail`) ends the advert on screen.
enum class AdOutcome { Finish, Skip, Fail };
// "finish", "skip" or "fail"; nothing for any other word.
std::optional<AdOutcome> ParseAdOutcome(std::string_view word);
// "finish", "skip" or "fail": the script's words, also used in trace lines.
std::string_view AdOutcomeName(AdOutcome outcome);

// Told of every notable action of a simulated service, for the trace's `ad` lines.
using AdObserver = std::function<void(std::string_view service, std::string_view what)>;

// Behaviour of one kind of advert (or one placement of the placement service).
struct SimulatedAdConfig {
    double loadDelay = 0.5;                // game seconds from a load (or a refill) to its outcome
    std::string failure;                   // empty: the load fills; else it fails with this message
    std::optional<AdOutcome> autoOutcome;  // none: a shown advert waits for Settle
    double showTime = 0;                   // game seconds on screen before autoOutcome ends it
    std::string displayFailure = "advert failed during display";  // network only: a Fail ending
};

class SimulatedAdNetwork final : public AdNetwork {
  public:
    static constexpr std::string_view kServiceName = "network";

    // One live advert as the simulation sees it, for tests and tools.
    struct AdvertInfo {
        AdKind kind;
        std::string unitId;  // empty for a rewarded video never loaded
        BannerSize size;
        BannerPosition position;
        bool loading;
        bool loaded;
        bool visible;  // banners: on screen once loaded, unless hidden
        bool showing;  // full-screen adverts
        bool destroyed;
    };

    SimulatedAdNetwork();
    // Adverts that outlive the network keep their events; their calls do nothing.
    ~SimulatedAdNetwork() override;

    void Initialize(std::string_view appId) override;
    std::unique_ptr<Banner> CreateBanner(std::string_view unitId, BannerSize size,
                                         BannerPosition position) override;
    std::unique_ptr<Interstitial> CreateInterstitial(std::string_view unitId) override;
    RewardedVideo& GetRewardedVideo() override;

    // Applies to loads and shows that start afterwards.
    void Configure(AdKind kind, SimulatedAdConfig config);
    const SimulatedAdConfig& Config(AdKind kind) const;
    // What a finished rewarded video pays; "coins" and 10 unless changed.
    void SetReward(std::string type, double amount);
    void SetObserver(AdObserver observer) { observer_ = std::move(observer); }

    // Engine: once per frame, with the frame's game time. Allocates nothing when nothing ends.
    void Advance(double dt);

    // Whether a full-screen advert (interstitial or rewarded video) is on screen.
    bool IsShowing() const { return showing_ != nullptr; }
    std::optional<AdKind> ShowingKind() const;
    // Ends the full-screen advert on screen; false when there is none.
    bool Settle(AdOutcome outcome);
    // The rewarded video on screen reports its reward now and stays on screen,
    // as a network that reports twice in one showing does; false when no
    // rewarded video is on screen.
    bool RewardShowing();
    // The player taps the first banner on screen: opening, leftApplication, closed.
    bool ClickBanner();
    // The player taps through the full-screen advert: leftApplication; it stays on screen.
    bool ClickShowing();

    bool IsInitialized() const { return initialized_; }
    const std::string& AppId() const { return appId_; }
    // The rewarded video first, then banners and interstitials not yet dropped, oldest first.
    std::vector<AdvertInfo> Adverts() const;
    // Where the first banner on screen (loaded, shown, not destroyed) is, if
    // one is; without building a list, for front ends asking every frame.
    std::optional<BannerPosition> ShownBanner() const;
    // The request of the last load of that kind, if any.
    const AdRequest* LastRequest(AdKind kind) const;

  private:
    struct Slot;
    class BannerHandle;
    class InterstitialHandle;
    class RewardedHandle;
    class Dispatch;

    void Load(Slot& slot, const AdRequest& request, std::string_view unitId);
    void ShowBanner(Slot& slot, bool show);
    void ShowFullScreen(Slot& slot);
    void Destroy(Slot& slot);
    void Release(Slot& slot);
    void CompleteLoad(Slot& slot);
    void End(Slot& slot, AdOutcome outcome, bool automatic);
    void RaiseReward(Slot& slot);
    void Sweep();
    void Notify(std::initializer_list<std::string_view> parts) const;

    AdObserver observer_;
    // Where Notify writes its line, kept so that telling of an advert in a
    // frame costs no heap; a notice told while one is being told gets its own.
    mutable std::string notice_;
    mutable bool noticing_ = false;
    bool initialized_ = false;
    std::string appId_;
    std::array<SimulatedAdConfig, 3> configs_;
    std::array<std::optional<AdRequest>, 3> lastRequests_;
    std::string rewardType_ = "coins";
    double rewardAmount_ = 10;
    std::vector<std::shared_ptr<Slot>> slots_;  // [0] is the rewarded video
    std::unique_ptr<RewardedHandle> rewarded_;
    Slot* showing_ = nullptr;
    int dispatching_ = 0;
    bool sweepDue_ = false;
    std::uint64_t advances_ = 0;  // tells timers started during this Advance from older ones
};

}  // namespace pb
