/*
 * Simulates an advert network by keeping one slot of state per advert, running loads and timed
 * shows as countdowns, and raising the matching events. Banner and interstitial handles share
 * their slot with the network, while the rewarded video has a single slot that lives as long as
 * the network. Loading and showing set up the state, Advance moves the countdowns on each frame,
 * and Settle ends a show by hand. At most one full-screen advert is up at a time, held in
 * showing_. A load succeeds only if Initialize came before it.
 */
#include "platform/ads/SimulatedAdNetwork.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <utility>

namespace pb {

namespace {

// Frame times summed in doubles land a hair short of a delay; a load due at
// 0.5 s must still end on the 30th frame at 60 Hz, not the 31st.
constexpr double kDueEpsilon = 1e-9;

// The enum's value picks the entry in the per-kind settings and last requests, so both need a
// place for every kind.
std::size_t Index(AdKind kind) { return static_cast<std::size_t>(kind); }

// The views point at string literals, so callers can keep them while handlers run and change the
// slot.
std::string_view KindName(AdKind kind) {
    switch (kind) {
        case AdKind::Banner:
            return "banner";
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
    }
    return "advert";
}

}  // namespace

std::string_view AdOutcomeName(AdOutcome outcome) {
    switch (outcome) {
        case AdOutcome::Finish:
            return "finish";
        case AdOutcome::Skip:
            return "skip";
        case AdOutcome::Fail:
            return "fail";
    }
    return "?";
}

// Compares with the names AdOutcomeName gives, so the two directions cannot drift apart. The match
// is exact: "skip" is accepted, "Skip" gives nullopt. A new outcome must be added to this list as
// well.
std::optional<AdOutcome> ParseAdOutcome(std::string_view word) {
    for (AdOutcome outcome : {AdOutcome::Finish, AdOutcome::Skip, AdOutcome::Fail}) {
        if (word == AdOutcomeName(outcome)) {
            return outcome;
        }
    }
    return std::nullopt;
}

// Owned jointly by slots_ and, for banners and interstitials, by the caller's handle, so it stays
// valid whichever of the two goes first.
struct SimulatedAdNetwork::Slot {
    SimulatedAdNetwork* network = nullptr;  // null once the network is gone
    AdKind kind = AdKind::Banner;
    std::string unitId;
    BannerSize size = BannerSize::Standard;
    BannerPosition position = BannerPosition::Bottom;

    bool loading = false;
    double loadLeft = 0;
    std::uint64_t loadStartedAt = 0;
    std::string loadFailure;  // decided when the load starts
    bool loaded = false;

    // Starts true, so a banner is on screen as soon as it loads unless Hide was called first.
    bool visible = true;
    double showLeft = 0;
    std::uint64_t showStartedAt = 0;
    // Without a value the advert stays up until it is settled or destroyed.
    std::optional<AdOutcome> autoOutcome;

    bool destroyed = false;
    bool released = false;  // the caller dropped it: freed at the next sweep

    RewardedVideoEvents events;  // banners and interstitials use the AdEvents part
};

// Keeps slots alive while events are being raised; frees dropped ones after.
class SimulatedAdNetwork::Dispatch {
  public:
    explicit Dispatch(SimulatedAdNetwork& network) : network_(network) { ++network_.dispatching_; }
    ~Dispatch() {
        // Raises can nest, as when a handler shows another advert, so only the outermost Dispatch
        // sweeps. An inner sweep would shift slots_ under the loop in Advance and could free the
        // slot whose event is still running.
        if (--network_.dispatching_ == 0 && network_.sweepDue_) {
            network_.Sweep();
        }
    }
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;

  private:
    SimulatedAdNetwork& network_;
};

class SimulatedAdNetwork::BannerHandle final : public Banner {
  public:
    explicit BannerHandle(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}
    // Dropping the handle destroys the advert, but the slot itself outlives a drop made inside one
    // of its own events, because slots_ holds it until the sweep.
    ~BannerHandle() override {
        if (slot_->network) {
            slot_->network->Release(*slot_);
        }
    }
    void Load(const AdRequest& request) override {
        if (slot_->network) {
            slot_->network->Load(*slot_, request, {});
        }
    }
    void Show() override {
        if (slot_->network) {
            slot_->network->ShowBanner(*slot_, true);
        }
    }
    void Hide() override {
        if (slot_->network) {
            slot_->network->ShowBanner(*slot_, false);
        }
    }
    void Destroy() override {
        if (slot_->network) {
            slot_->network->Destroy(*slot_);
        }
    }
    AdEvents& Events() override { return slot_->events; }

  private:
    std::shared_ptr<Slot> slot_;
};

class SimulatedAdNetwork::InterstitialHandle final : public Interstitial {
  public:
    explicit InterstitialHandle(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}
    ~InterstitialHandle() override {
        if (slot_->network) {
            slot_->network->Release(*slot_);
        }
    }
    void Load(const AdRequest& request) override {
        if (slot_->network) {
            slot_->network->Load(*slot_, request, {});
        }
    }
    bool IsLoaded() const override { return slot_->loaded; }
    void Show() override {
        if (slot_->network) {
            slot_->network->ShowFullScreen(*slot_);
        }
    }
    void Destroy() override {
        if (slot_->network) {
            slot_->network->Destroy(*slot_);
        }
    }
    AdEvents& Events() override { return slot_->events; }

  private:
    std::shared_ptr<Slot> slot_;
};

// Holds a plain reference and skips the null check the other handles make, so it must not be used
// after the network is gone.
class SimulatedAdNetwork::RewardedHandle final : public RewardedVideo {
  public:
    explicit RewardedHandle(Slot& slot) : slot_(slot) {}
    void Load(const AdRequest& request, std::string_view unitId) override {
        slot_.network->Load(slot_, request, unitId);
    }
    bool IsLoaded() const override { return slot_.loaded; }
    void Show() override { slot_.network->ShowFullScreen(slot_); }
    RewardedVideoEvents& Events() override { return slot_.events; }

  private:
    Slot& slot_;
};

// The rewarded slot is made here once and never released, so it stays first in slots_. Moving the
// shared pointer into the list does not move the slot, which keeps the handle's reference good.
SimulatedAdNetwork::SimulatedAdNetwork() {
    notice_.reserve(256);
    auto slot = std::make_shared<Slot>();
    slot->network = this;
    slot->kind = AdKind::Rewarded;
    rewarded_ = std::make_unique<RewardedHandle>(*slot);
    slots_.push_back(std::move(slot));
}

SimulatedAdNetwork::~SimulatedAdNetwork() {
    // A Dispatch still open would touch the network again in its destructor.
    assert(dispatching_ == 0 && "advert network destroyed from inside one of its events");
    for (auto& slot : slots_) {
        // Handles may outlive the network; with the pointer cleared, their calls do nothing.
        slot->network = nullptr;
    }
}

void SimulatedAdNetwork::Initialize(std::string_view appId) {
    // Only the first identifier counts; a second call is reported and changes nothing.
    if (initialized_) {
        Notify({"init ", appId, ": already initialised"});
        return;
    }
    initialized_ = true;
    appId_ = appId;
    Notify({"init ", appId});
}

std::unique_ptr<Banner> SimulatedAdNetwork::CreateBanner(std::string_view unitId, BannerSize size,
                                                         BannerPosition position) {
    auto slot = std::make_shared<Slot>();
    slot->network = this;
    slot->kind = AdKind::Banner;
    slot->unitId = unitId;
    slot->size = size;
    slot->position = position;
    // Copied here and moved into the handle below, which leaves exactly two owners.
    slots_.push_back(slot);
    Notify({"create banner ", unitId, size == BannerSize::SmartBanner ? " smart" : " standard",
            position == BannerPosition::Top ? " top" : " bottom"});
    return std::make_unique<BannerHandle>(std::move(slot));
}

std::unique_ptr<Interstitial> SimulatedAdNetwork::CreateInterstitial(std::string_view unitId) {
    auto slot = std::make_shared<Slot>();
    slot->network = this;
    slot->kind = AdKind::Interstitial;
    slot->unitId = unitId;
    slots_.push_back(slot);
    Notify({"create interstitial ", unitId});
    return std::make_unique<InterstitialHandle>(std::move(slot));
}

RewardedVideo& SimulatedAdNetwork::GetRewardedVideo() { return *rewarded_; }

// Takes effect in stages: delay and failure are copied when a load starts, outcome and show time
// when a show starts, and the display failure text is read when a show ends. A load already in
// flight therefore keeps its old settings.
void SimulatedAdNetwork::Configure(AdKind kind, SimulatedAdConfig config) {
    assert(config.loadDelay >= 0 && config.showTime >= 0 && "negative advert delay");
    configs_[Index(kind)] = std::move(config);
}

const SimulatedAdConfig& SimulatedAdNetwork::Config(AdKind kind) const {
    return configs_[Index(kind)];
}

void SimulatedAdNetwork::SetReward(std::string type, double amount) {
    rewardType_ = std::move(type);
    rewardAmount_ = amount;
}

void SimulatedAdNetwork::Advance(double dt) {
    assert(dt >= 0 && "negative frame time");
    // Numbers the passes, so that a load or show started by a handler during this pass can be
    // recognised and left alone until the next one.
    ++advances_;
    Dispatch dispatch(*this);
    // Adverts created by handlers during this pass start their clocks next frame.
    const std::size_t count = slots_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Slot& slot = *slots_[i];  // the slot stays put even if slots_ grows
        // A load is never completed inside the call that started it: even with a delay of 0 it
        // waits for a later Advance. At 0.25 s per frame, a delay of 0.5 s leaves 0.25 after the
        // first frame and completes on the second.
        if (slot.loading && slot.loadStartedAt != advances_) {
            slot.loadLeft -= dt;
            if (slot.loadLeft <= kDueEpsilon) {
                CompleteLoad(slot);
            }
        }
        // Checked after the load, whose handler may have just shown this advert; its start number
        // then equals advances_, so the show loses no time to this frame.
        if (&slot == showing_ && slot.autoOutcome && slot.showStartedAt != advances_) {
            slot.showLeft -= dt;
            if (slot.showLeft <= kDueEpsilon) {
                End(slot, *slot.autoOutcome, true);
            }
        }
    }
}

std::optional<AdKind> SimulatedAdNetwork::ShowingKind() const {
    if (showing_ == nullptr) {
        return std::nullopt;
    }
    return showing_->kind;
}

// Returns false when nothing is on screen, leaving all state as it was.
bool SimulatedAdNetwork::Settle(AdOutcome outcome) {
    if (showing_ == nullptr) {
        Notify({"settle ", AdOutcomeName(outcome), ": nothing on screen"});
        return false;
    }
    Dispatch dispatch(*this);
    // The Dispatch above keeps the slot alive through End, even if a handler drops the advert's
    // handle.
    End(*showing_, outcome, false);
    return true;
}

// Pays the reward without ending the show, so settling with Finish afterwards raises it again.
bool SimulatedAdNetwork::RewardShowing() {
    if (showing_ == nullptr || showing_->kind != AdKind::Rewarded) {
        Notify({"reward: no rewarded video on screen"});
        return false;
    }
    Dispatch dispatch(*this);
    RaiseReward(*showing_);
    return true;
}

bool SimulatedAdNetwork::ClickBanner() {
    Slot* banner = nullptr;
    for (auto& slot : slots_) {
        // Takes the first banner in order of creation that is loaded and visible; any others are
        // not clicked.
        if (slot->kind == AdKind::Banner && !slot->destroyed && slot->loaded && slot->visible) {
            banner = slot.get();
            break;
        }
    }
    if (banner == nullptr) {
        Notify({"click banner: none on screen"});
        return false;
    }
    Dispatch dispatch(*this);
    Notify({"click banner"});
    Notify({"banner opening"});
    banner->events.opening.Raise();
    // A handler may destroy the banner at any step, and the remaining events are then left out.
    // The slot can still be read here because the Dispatch holds back the sweep.
    if (!banner->destroyed) {
        Notify({"banner left application"});
        banner->events.leftApplication.Raise();
    }
    if (!banner->destroyed) {
        Notify({"banner closed"});
        banner->events.closed.Raise();
    }
    return true;
}

// The advert stays on screen after the click; ending it is left to Settle or to its own countdown.
bool SimulatedAdNetwork::ClickShowing() {
    if (showing_ == nullptr) {
        Notify({"click: nothing on screen"});
        return false;
    }
    Dispatch dispatch(*this);
    Notify({KindName(showing_->kind), " left application"});
    showing_->events.leftApplication.Raise();
    return true;
}

std::vector<SimulatedAdNetwork::AdvertInfo> SimulatedAdNetwork::Adverts() const {
    std::vector<AdvertInfo> adverts;
    for (const auto& slot : slots_) {
        // Destroyed adverts stay listed while their handle exists. Dropped ones are hidden at
        // once, even if the sweep is still waiting.
        if (!slot->released) {
            adverts.push_back({slot->kind, slot->unitId, slot->size, slot->position, slot->loading,
                               slot->loaded, slot->visible, slot.get() == showing_,
                               slot->destroyed});
        }
    }
    return adverts;
}

std::optional<BannerPosition> SimulatedAdNetwork::ShownBanner() const {
    for (const auto& slot : slots_) {
        if (!slot->released && slot->kind == AdKind::Banner && slot->loaded && slot->visible &&
            !slot->destroyed) {
            return slot->position;
        }
    }
    return std::nullopt;
}

// Null until the first load of that kind. The pointer leads to the stored request, so the next
// load of the kind changes what it shows.
const AdRequest* SimulatedAdNetwork::LastRequest(AdKind kind) const {
    const auto& request = lastRequests_[Index(kind)];
    return request ? &*request : nullptr;
}

void SimulatedAdNetwork::Load(Slot& slot, const AdRequest& request, std::string_view unitId) {
    const std::string_view kind = KindName(slot.kind);
    if (slot.destroyed) {
        Notify({"load ", kind, ": destroyed"});
        return;
    }
    const SimulatedAdConfig& config = configs_[Index(slot.kind)];
    // Recorded before the outcome is known, so a load that is going to fail is remembered too.
    lastRequests_[Index(slot.kind)] = request;
    if (slot.kind == AdKind::Rewarded) {
        slot.unitId = unitId;
    }
    // A new load replaces the advert already loaded and any load in flight.
    slot.loaded = false;
    slot.loading = true;
    slot.loadLeft = config.loadDelay;
    slot.loadStartedAt = advances_;
    // An empty text means success. Initialising after this point does not rescue the load, since
    // the outcome is already fixed.
    slot.loadFailure = initialized_ ? config.failure : std::string("network not initialised");
    const std::string settings = request.IsEmpty() ? std::string() : " with " + Describe(request);
    if (slot.kind == AdKind::Rewarded) {
        Notify({"load rewarded ", unitId, settings});
    } else {
        Notify({"load ", kind, settings});
    }
}

// Only sets a flag, so it works before the load has finished: a banner hidden while loading stays
// hidden once loaded.
void SimulatedAdNetwork::ShowBanner(Slot& slot, bool show) {
    if (slot.destroyed) {
        Notify({show ? "show" : "hide", " banner: destroyed"});
        return;
    }
    slot.visible = show;
    Notify({show ? "show" : "hide", " banner", show && !slot.loaded ? " (not loaded yet)" : ""});
}

void SimulatedAdNetwork::ShowFullScreen(Slot& slot) {
    const std::string_view kind = KindName(slot.kind);
    if (slot.destroyed) {
        Notify({"show ", kind, ": destroyed"});
        return;
    }
    if (!slot.loaded) {
        Notify({"show ", kind, ": not loaded"});
        return;
    }
    // The refused advert stays loaded and can be shown later, because loaded is cleared only below
    // this check.
    if (showing_ != nullptr) {
        Notify({"show ", kind, ": ", KindName(showing_->kind), " on screen"});
        return;
    }
    const SimulatedAdConfig& config = configs_[Index(slot.kind)];
    slot.loaded = false;
    slot.autoOutcome = config.autoOutcome;
    slot.showLeft = config.showTime;
    slot.showStartedAt = advances_;
    // Set before opening is raised, so a handler can settle this advert and cannot put a second
    // one over it.
    showing_ = &slot;
    Dispatch dispatch(*this);
    Notify({"show ", kind});
    Notify({kind, " opening"});
    slot.events.opening.Raise();
    // An opening handler may already have settled or destroyed it.
    if (slot.kind == AdKind::Rewarded && showing_ == &slot) {
        Notify({kind, " started"});
        slot.events.started.Raise();
    }
}

// Clears the state without raising closed, even when the advert is on screen. Repeated calls do
// nothing, which lets Release call it after an explicit Destroy.
void SimulatedAdNetwork::Destroy(Slot& slot) {
    if (slot.destroyed) {
        return;
    }
    assert(slot.kind != AdKind::Rewarded);
    slot.destroyed = true;
    slot.loading = false;
    slot.loaded = false;
    slot.visible = false;
    Notify({"destroy ", KindName(slot.kind)});
    // Frees the screen, otherwise no other full-screen advert could be shown.
    if (showing_ == &slot) {
        showing_ = nullptr;
    }
}

void SimulatedAdNetwork::Release(Slot& slot) {
    Destroy(slot);
    slot.released = true;
    sweepDue_ = true;
    // Inside an event the sweep is left to the outermost Dispatch. Outside one it runs now, and
    // the slot lives on until the handle being destroyed lets go of it.
    if (dispatching_ == 0) {
        Sweep();
    }
}

void SimulatedAdNetwork::CompleteLoad(Slot& slot) {
    // Cleared before the events, so a handler that starts a new load does not have its flag wiped
    // afterwards.
    slot.loading = false;
    // Moved out: a handler that loads again refills the slot's own text.
    const std::string failure = std::move(slot.loadFailure);
    slot.loadFailure.clear();
    const std::string_view kind = KindName(slot.kind);
    if (failure.empty()) {
        // Set before the raise, so a loaded handler can show the advert straight away.
        slot.loaded = true;
        Notify({kind, " loaded"});
        slot.events.loaded.Raise();
    } else {
        Notify({kind, " failed: ", failure});
        slot.events.failedToLoad.Raise(failure);
    }
}

void SimulatedAdNetwork::End(Slot& slot, AdOutcome outcome, bool automatic) {
    assert(showing_ == &slot);
    // Cleared first, so a handler of the events below can already show the next advert.
    showing_ = nullptr;
    const std::string_view kind = KindName(slot.kind);
    Notify({automatic ? "auto " : "settle ", AdOutcomeName(outcome)});
    // The reward comes before closed. Skip, and Finish on an interstitial, raise closed alone.
    if (outcome == AdOutcome::Finish && slot.kind == AdKind::Rewarded) {
        RaiseReward(slot);
    } else if (outcome == AdOutcome::Fail) {
        // Copied because handlers receive a view of it and may call Configure, which replaces the
        // stored text.
        const std::string message = configs_[Index(slot.kind)].displayFailure;
        Notify({kind, " failed: ", message});
        slot.events.failedToLoad.Raise(message);
    }
    // A handler above may have destroyed the advert, which then gets no closed event.
    if (!slot.destroyed) {
        Notify({kind, " closed"});
        slot.events.closed.Raise();
    }
}

void SimulatedAdNetwork::RaiseReward(Slot& slot) {
    // Copies: a handler may change the reward while others still read it.
    const std::string type = rewardType_;
    const double amount = rewardAmount_;
    char text[32];
    // Drops needless zeros: 10 is written "10" and 0.5 is written "0.5".
    std::snprintf(text, sizeof text, "%g", amount);
    Notify({KindName(slot.kind), " reward: ", type, " ", text});
    slot.events.rewarded.Raise(type, amount);
}

// Order is kept among the remaining slots, which matters to the searches that take the first
// match.
void SimulatedAdNetwork::Sweep() {
    sweepDue_ = false;
    std::erase_if(slots_, [](const std::shared_ptr<Slot>& slot) { return slot->released; });
}

void SimulatedAdNetwork::Notify(std::initializer_list<std::string_view> parts) const {
    if (!observer_) {
        return;
    }
    std::string nested;
    // The observer may call back into the network and cause another notice. That one gets its own
    // string, because the outer observer call is still reading notice_.
    std::string& what = noticing_ ? nested : notice_;
    what.clear();
    for (std::string_view part : parts) {
        what += part;
    }
    const bool outer = !noticing_;
    noticing_ = true;
    observer_(kServiceName, what);
    // Only the outermost call clears the flag; a nested one leaves it true, so a second nested
    // notice does not overwrite notice_ either.
    noticing_ = !outer;
}

}  // namespace pb
