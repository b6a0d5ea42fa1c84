// The simulated advert network: loads end after their delay, each way a shown
// advert can end raises its events in order, and handlers may reload or drop
// adverts from inside their events.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ads/SimulatedAdNetwork.h"

namespace pb {
namespace {

using Lines = std::vector<std::string>;

// At this step 30 frames make 0.5 seconds and 120 make 2 seconds, the spans that the frame counts
// below rely on.
constexpr double kFrame = 1.0 / 60.0;

// The words must equal the ones the network uses in its observer lines, because tests build
// expected text from them. There is no default case, so a compiler can warn when an enumerator is
// added; "?" is left for values outside the enum.
const char* Name(AdKind kind) {
    switch (kind) {
        case AdKind::Banner:
            return "banner";
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
    }
    return "?";
}

// Used only to label traces, so no comparison depends on these words.
const char* Name(AdOutcome outcome) {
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

class SimulatedAdNetworkTest : public ::testing::Test {
  protected:
    // The observer is attached before anything else, so it is in place for the setup calls, and
    // lines_ is emptied at the end so that a test sees only what it caused itself.
    void SetUp() override {
        network_.SetObserver([this](std::string_view service, std::string_view what) {
            EXPECT_EQ(service, "network");
            lines_.emplace_back(what);
        });
        network_.Initialize("app-1");
        // Creation order matters: tests expect the rewarded video at index 0 of the network's
        // adverts and this banner at index 1, with the interstitial behind it in the pass over
        // them.
        banner_ = network_.CreateBanner("unit-b", BannerSize::SmartBanner, BannerPosition::Bottom);
        interstitial_ = network_.CreateInterstitial("unit-i");
        Record(banner_->Events(), "banner");
        Record(interstitial_->Events(), "interstitial");
        Record(network_.GetRewardedVideo().Events());
        lines_.clear();
    }

    // Every event becomes "<advert> <event>" in events_, in the order raised.
    void Record(AdEvents& events, const std::string& advert) {
        // The handlers hold a copy of the advert's name, since the reference passed in may be to a
        // temporary that ends with the call.
        events.loaded.Subscribe([this, advert] { events_.push_back(advert + " loaded"); });
        events.failedToLoad.Subscribe([this, advert](std::string_view message) {
            events_.push_back(advert + " failed: " + std::string(message));
        });
        events.opening.Subscribe([this, advert] { events_.push_back(advert + " opening"); });
        events.closed.Subscribe([this, advert] { events_.push_back(advert + " closed"); });
        events.leftApplication.Subscribe(
            [this, advert] { events_.push_back(advert + " left application"); });
    }
    void Record(RewardedVideoEvents& events) {
        // Picks the two-argument overload for the events shared with other adverts; only the two
        // extra ones are added here.
        Record(events, "rewarded");
        events.started.Subscribe([this] { events_.push_back("rewarded started"); });
        events.rewarded.Subscribe([this](std::string_view type, double amount) {
            // to_string prints six decimals, so a reward of 10 is recorded as "10.000000". The
            // observer's own line for a reward is shorter, such as "2.5".
            events_.push_back("rewarded reward: " + std::string(type) + " " +
                              std::to_string(amount));
        });
    }

    void Frames(int count, double dt = kFrame) {
        for (int i = 0; i < count; ++i) {
            network_.Advance(dt);
        }
    }
    // Hands over the list and leaves an empty one behind, so each check sees just the events
    // raised since the last call.
    Lines TakeEvents() { return std::exchange(events_, {}); }

    // The rewarded video is given its unit with every load; the other two got theirs when they
    // were created.
    void Load(AdKind kind) {
        switch (kind) {
            case AdKind::Banner:
                banner_->Load(AdRequest{});
                break;
            case AdKind::Interstitial:
                interstitial_->Load(AdRequest{});
                break;
            case AdKind::Rewarded:
                network_.GetRewardedVideo().Load(AdRequest{}, "unit-r");
                break;
        }
    }
    // Answers for the first advert of the kind. When two interstitials are alive, the second has
    // to be asked directly. Finding none fails the test, so the false returned then is not taken
    // for "not loaded".
    bool IsLoaded(AdKind kind) {
        for (const auto& advert : network_.Adverts()) {
            if (advert.kind == kind) {
                return advert.loaded;
            }
        }
        ADD_FAILURE() << "no " << Name(kind) << " alive";
        return false;
    }
    void Show(AdKind kind) {
        if (kind == AdKind::Interstitial) {
            interstitial_->Show();
        } else {
            // A banner is not accepted here. A failed assertion returns from this helper only; the
            // calling test goes on.
            ASSERT_EQ(kind, AdKind::Rewarded);
            network_.GetRewardedVideo().Show();
        }
    }
    // Thirty frames cover the half second that an advert needs under the default settings. Events
    // and lines are dropped afterwards, so the test starts from a loaded advert with nothing
    // recorded.
    void LoadAndWait(AdKind kind) {
        Load(kind);
        Frames(30);
        ASSERT_TRUE(IsLoaded(kind)) << Name(kind);
        TakeEvents();
        lines_.clear();
    }

    // Before the network: adverts dropped at tear-down still report to them.
    Lines events_;
    // Lines from the network's observer, kept apart from events_ because they also tell of calls
    // and refusals that raise no event.
    Lines lines_;
    SimulatedAdNetwork network_;
    // Declared after the network and so destroyed before it. The opposite order is tried
    // separately with an advert that outlives its network.
    std::unique_ptr<Banner> banner_;
    std::unique_ptr<Interstitial> interstitial_;
};

TEST_F(SimulatedAdNetworkTest, LoadEndsOnlyOnceItsDelayHasPassed) {
    struct Case {
        AdKind kind;
        double delay;
        double dt;
        int frames;  // the frame on which the load ends
    };
    // A load ends on the first frame whose total time reaches the delay: 0.25 in steps of 0.1
    // passes 0.1 and 0.2 and ends at 0.3, on frame 3. Ten steps of 0.1 add up to slightly less
    // than 1.0 in doubles, so a plain running sum would be a frame late in that row. A delay of 0
    // still takes one frame.
    const Case cases[] = {
        {AdKind::Banner, 0.5, kFrame, 30},         {AdKind::Interstitial, 0.5, kFrame, 30},
        {AdKind::Rewarded, 0.5, kFrame, 30},       {AdKind::Rewarded, 0.25, 0.1, 3},
        {AdKind::Interstitial, 1.0, 0.1, 10},      {AdKind::Banner, 0, kFrame, 1},
        {AdKind::Rewarded, 2.0 / 60.0, kFrame, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Name(c.kind)) + " delay " + std::to_string(c.delay));
        SimulatedAdConfig config;
        config.loadDelay = c.delay;
        network_.Configure(c.kind, config);
        Load(c.kind);
        // Adverts are reused between rows, so the later ones start out loaded; a new load must
        // drop that state at once.
        EXPECT_FALSE(IsLoaded(c.kind)) << "a load never ends inside the call";
        // For the zero delay this is Frames(0), which does not advance the network.
        Frames(c.frames - 1, c.dt);
        EXPECT_FALSE(IsLoaded(c.kind));
        EXPECT_TRUE(events_.empty());
        Frames(1, c.dt);
        EXPECT_TRUE(IsLoaded(c.kind));
        EXPECT_EQ(TakeEvents(), Lines{std::string(Name(c.kind)) + " loaded"});
    }
}

TEST_F(SimulatedAdNetworkTest, LoadFailureReportsItsMessageAndLeavesNothingToShow) {
    for (AdKind kind : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded}) {
        SCOPED_TRACE(Name(kind));
        SimulatedAdConfig config;
        // Setting the message is all it takes to make the load fail; the delay stays at its
        // default.
        config.failure = "no fill";
        network_.Configure(kind, config);
        Load(kind);
        Frames(30);
        EXPECT_FALSE(IsLoaded(kind));
        EXPECT_EQ(TakeEvents(), Lines{std::string(Name(kind)) + " failed: no fill"});
        // The observer gets the same text as the event handler, as its latest line.
        EXPECT_EQ(lines_.back(), std::string(Name(kind)) + " failed: no fill");
    }
    Show(AdKind::Interstitial);
    Show(AdKind::Rewarded);
    EXPECT_TRUE(events_.empty());
    EXPECT_FALSE(network_.IsShowing());
}

TEST_F(SimulatedAdNetworkTest, EachEndingOfAShownAdvertRaisesItsEventsInOrder) {
    const std::string displayFailure = "failed: advert failed during display";
    struct Case {
        AdKind kind;
        AdOutcome outcome;
        Lines onShow;  // raised by Show itself
        Lines onEnd;   // raised when the advert leaves the screen
    };
    // Only a finished rewarded video pays out, and the reward comes before the closing. A failure
    // is also reported before the closing. For an interstitial, finish and skip cannot be told
    // apart by their events.
    const Case cases[] = {
        {AdKind::Rewarded,
         AdOutcome::Finish,
         {"rewarded opening", "rewarded started"},
         {"rewarded reward: coins 10.000000", "rewarded closed"}},
        {AdKind::Rewarded,
         AdOutcome::Skip,
         {"rewarded opening", "rewarded started"},
         {"rewarded closed"}},
        {AdKind::Rewarded,
         AdOutcome::Fail,
         {"rewarded opening", "rewarded started"},
         {"rewarded " + displayFailure, "rewarded closed"}},
        {AdKind::Interstitial,
         AdOutcome::Finish,
         {"interstitial opening"},
         {"interstitial closed"}},
        {AdKind::Interstitial, AdOutcome::Skip, {"interstitial opening"}, {"interstitial closed"}},
        {AdKind::Interstitial,
         AdOutcome::Fail,
         {"interstitial opening"},
         {"interstitial " + displayFailure, "interstitial closed"}},
    };
    for (const Case& c : cases) {
        for (bool automatic : {false, true}) {
            SCOPED_TRACE(std::string(Name(c.kind)) + " " + Name(c.outcome) +
                         (automatic ? " automatic" : " settled"));
            // Made anew on each pass, so the automatic outcome of one pass does not carry over
            // into the next, which has to wait for Settle.
            SimulatedAdConfig config;
            if (automatic) {
                // With an outcome set in advance the advert ends by itself after showTime; without
                // one it stays up until it is settled.
                config.autoOutcome = c.outcome;
                config.showTime = 2.0;
            }
            network_.Configure(c.kind, config);
            LoadAndWait(c.kind);

            Show(c.kind);
            EXPECT_EQ(TakeEvents(), c.onShow);
            EXPECT_EQ(network_.ShowingKind(), std::optional<AdKind>(c.kind));
            // 119 frames are about 1.98 of the 2 seconds, so the automatic advert must still be up
            // and the next frame ends it. In the settled pass the same wait shows that nothing
            // ends unasked.
            Frames(119);
            EXPECT_TRUE(network_.IsShowing()) << "ended before its time";
            EXPECT_TRUE(events_.empty());
            if (automatic) {
                Frames(1);
            } else {
                EXPECT_TRUE(network_.Settle(c.outcome));
            }
            EXPECT_EQ(TakeEvents(), c.onEnd);
            EXPECT_FALSE(network_.IsShowing());
            EXPECT_FALSE(IsLoaded(c.kind)) << "a shown advert is used up";
            EXPECT_FALSE(network_.Settle(c.outcome)) << "nothing left to settle";
        }
    }
}

TEST_F(SimulatedAdNetworkTest, ShowingAnAdvertThatIsNotLoadedDoesNothing) {
    for (AdKind kind : {AdKind::Interstitial, AdKind::Rewarded}) {
        SCOPED_TRACE(Name(kind));
        Show(kind);
        EXPECT_FALSE(network_.IsShowing());
        EXPECT_EQ(lines_.back(), "show " + std::string(Name(kind)) + ": not loaded");

        // Nor twice on one load.
        LoadAndWait(kind);
        Show(kind);
        // Settling clears the screen, so the refusal that follows can come only from the used-up
        // load and not from an advert still showing.
        network_.Settle(AdOutcome::Finish);
        TakeEvents();
        Show(kind);
        EXPECT_FALSE(network_.IsShowing()) << "shown again without a new load";
        EXPECT_TRUE(events_.empty());
    }
}

TEST_F(SimulatedAdNetworkTest, OnlyOneFullScreenAdvertAtATime) {
    // Both are loaded before either is shown; otherwise the second show could be refused merely
    // for not being loaded.
    LoadAndWait(AdKind::Interstitial);
    LoadAndWait(AdKind::Rewarded);
    Show(AdKind::Interstitial);
    TakeEvents();
    Show(AdKind::Rewarded);
    EXPECT_EQ(lines_.back(), "show rewarded: interstitial on screen");
    EXPECT_TRUE(events_.empty());
    EXPECT_TRUE(network_.GetRewardedVideo().IsLoaded()) << "a refused show keeps the video";
    EXPECT_EQ(network_.ShowingKind(), std::optional<AdKind>(AdKind::Interstitial));
}

TEST_F(SimulatedAdNetworkTest, TappingThroughAShownAdvertLeavesItOnScreen) {
    EXPECT_FALSE(network_.ClickShowing());
    LoadAndWait(AdKind::Rewarded);
    Show(AdKind::Rewarded);
    TakeEvents();
    // True means there was an advert to tap. The tap raises a single event and no closing, so the
    // advert still needs an outcome to go away.
    EXPECT_TRUE(network_.ClickShowing());
    EXPECT_EQ(TakeEvents(), Lines{"rewarded left application"});
    EXPECT_TRUE(network_.IsShowing());
}

TEST_F(SimulatedAdNetworkTest, BannerLoadsShowsHidesAndIsDestroyed) {
    // Returns a copy of the entry, read afresh on every call, so each check sees the current
    // state. Index 0 is the rewarded video.
    auto banner = [this] { return network_.Adverts().at(1); };
    EXPECT_EQ(banner().kind, AdKind::Banner);
    EXPECT_EQ(banner().unitId, "unit-b");
    EXPECT_EQ(banner().size, BannerSize::SmartBanner);
    EXPECT_EQ(banner().position, BannerPosition::Bottom);
    EXPECT_FALSE(network_.ClickBanner()) << "nothing on screen before it loads";

    LoadAndWait(AdKind::Banner);
    EXPECT_TRUE(banner().visible) << "a loaded banner is on screen unless hidden";
    banner_->Hide();
    EXPECT_FALSE(banner().visible);
    EXPECT_FALSE(network_.ClickBanner()) << "a hidden banner cannot be tapped";
    banner_->Show();
    EXPECT_TRUE(banner().visible);
    EXPECT_FALSE(network_.IsShowing()) << "a banner is not a full-screen advert";

    // One tap raises the whole sequence before the call returns, with no Settle, since the banner
    // never takes over the screen.
    EXPECT_TRUE(network_.ClickBanner());
    EXPECT_EQ(TakeEvents(), (Lines{"banner opening", "banner left application", "banner closed"}));

    banner_->Destroy();
    // Destroying only marks the entry, which stays in the list until the banner object itself is
    // dropped further down.
    EXPECT_TRUE(banner().destroyed);
    EXPECT_FALSE(banner().visible);
    banner_->Load(AdRequest{});
    banner_->Show();
    // A full second, twice the default delay, so a load that had wrongly begun would have ended by
    // now.
    Frames(60);
    EXPECT_TRUE(events_.empty()) << "a destroyed banner raises nothing";
    EXPECT_FALSE(banner().loaded);
    EXPECT_EQ(lines_.back(), "show banner: destroyed");

    banner_.reset();
    for (const auto& advert : network_.Adverts()) {
        EXPECT_NE(advert.kind, AdKind::Banner) << "a dropped banner is gone";
    }
}

TEST_F(SimulatedAdNetworkTest, RewardedVideoIsOneSharedObject) {
    EXPECT_EQ(&network_.GetRewardedVideo(), &network_.GetRewardedVideo());
    EXPECT_EQ(network_.Adverts().front().kind, AdKind::Rewarded);
}

TEST_F(SimulatedAdNetworkTest, LoadBeforeInitialisationFails) {
    SimulatedAdNetwork fresh;
    auto interstitial = fresh.CreateInterstitial("unit-i");
    Lines failures;
    interstitial->Events().failedToLoad.Subscribe(
        [&](std::string_view message) { failures.emplace_back(message); });
    interstitial->Load(AdRequest{});
    // The Frames helper advances the fixture's network, which is initialised, so this one is
    // stepped by hand. The load is still accepted, and the failure comes through the event.
    for (int i = 0; i < 30; ++i) {
        fresh.Advance(kFrame);
    }
    EXPECT_EQ(failures, Lines{"network not initialised"});
    EXPECT_FALSE(fresh.IsInitialized());
}

TEST_F(SimulatedAdNetworkTest, KeepsTheLastRequestOfEachKind) {
    EXPECT_EQ(network_.LastRequest(AdKind::Banner), nullptr);
    const AdRequest request = AdRequest::Builder().AddKeyword("game").Build();
    banner_->Load(request);
    network_.GetRewardedVideo().Load(AdRequest{}, "unit-r");
    ASSERT_NE(network_.LastRequest(AdKind::Banner), nullptr);
    EXPECT_EQ(*network_.LastRequest(AdKind::Banner), request);
    ASSERT_NE(network_.LastRequest(AdKind::Rewarded), nullptr);
    // An empty request is still a request: the pointer is set, unlike that of the interstitial,
    // which was never loaded.
    EXPECT_TRUE(network_.LastRequest(AdKind::Rewarded)->IsEmpty());
    EXPECT_EQ(network_.LastRequest(AdKind::Interstitial), nullptr);
    EXPECT_EQ(network_.Adverts().front().unitId, "unit-r");
}

TEST_F(SimulatedAdNetworkTest, ObserverLinesOfARewardedVideo) {
    network_.SetReward("gems", 2.5);
    network_.GetRewardedVideo().Load(AdRequest{}, "unit-r");
    Frames(30);
    network_.GetRewardedVideo().Show();
    network_.Settle(AdOutcome::Finish);
    // Each call is reported before the events it causes, so "settle finish" precedes the reward.
    // Changing the reward adds no line of its own.
    EXPECT_EQ(lines_, (Lines{"load rewarded unit-r", "rewarded loaded", "show rewarded",
                             "rewarded opening", "rewarded started", "settle finish",
                             "rewarded reward: gems 2.5", "rewarded closed"}));
}

TEST_F(SimulatedAdNetworkTest, HandlersMayLoadTheRewardedVideoAgain) {
    // As a game does: a new video after every reward, closing and failure.
    RewardedVideo& video = network_.GetRewardedVideo();
    auto reload = [&video] { video.Load(AdRequest{}, "unit-r"); };
    // Finishing raises the reward and then the closing, so this handler and the next both call
    // Load within a single Settle.
    video.Events().rewarded.Subscribe([&](std::string_view, double) { reload(); });
    video.Events().closed.Subscribe(reload);
    video.Events().failedToLoad.Subscribe([&](std::string_view) { reload(); });

    LoadAndWait(AdKind::Rewarded);
    video.Show();
    network_.Settle(AdOutcome::Finish);
    EXPECT_FALSE(video.IsLoaded());
    TakeEvents();
    // The clock runs from the reloads inside Settle: 29 frames fall just short of half a second
    // and the thirtieth completes it.
    Frames(29);
    EXPECT_FALSE(video.IsLoaded());
    Frames(1);
    EXPECT_TRUE(video.IsLoaded());
    EXPECT_EQ(TakeEvents(), Lines{"rewarded loaded"}) << "the two reloads make one load";
}

TEST_F(SimulatedAdNetworkTest, HandlerMayDropTheAdvertWhoseEventItHandles) {
    // Subscribed after the recording handlers, so the failure is written to events_ before the
    // advert is dropped. The network is then still in the middle of raising its events and must
    // not go on to the closing.
    interstitial_->Events().failedToLoad.Subscribe(
        [this](std::string_view) { interstitial_.reset(); });
    LoadAndWait(AdKind::Interstitial);
    interstitial_->Show();
    network_.Settle(AdOutcome::Fail);
    EXPECT_EQ(interstitial_, nullptr);
    EXPECT_EQ(TakeEvents(),
              (Lines{"interstitial opening", "interstitial failed: advert failed during display"}))
        << "a dropped advert raises no more events";
    EXPECT_FALSE(network_.IsShowing());
    for (const auto& advert : network_.Adverts()) {
        EXPECT_NE(advert.kind, AdKind::Interstitial);
    }
    // One more pass over the adverts, to show that the network keeps nothing pointing at the
    // dropped one.
    Frames(1);
}

TEST_F(SimulatedAdNetworkTest, LoadStartedInsideAFrameStartsItsClockNextFrame) {
    SimulatedAdConfig instant;
    // With no delay to wait for, a load counted in the frame that began it would end in that same
    // frame and show up in the checks below.
    instant.loadDelay = 0;
    network_.Configure(AdKind::Interstitial, instant);
    std::unique_ptr<Interstitial> second;
    // The interstitial comes after the banner in the network's pass over its adverts.
    banner_->Events().loaded.Subscribe([&] {
        interstitial_->Load(AdRequest{});
        second = network_.CreateInterstitial("unit-i2");
        Record(second->Events(), "second");
        second->Load(AdRequest{});
    });
    // The banner's load ends on the last of the 30 frames, so no frame passes between the handler
    // and the checks that follow.
    LoadAndWait(AdKind::Banner);
    EXPECT_FALSE(interstitial_->IsLoaded()) << "loaded in the frame its load began";
    EXPECT_FALSE(second->IsLoaded()) << "loaded in the frame that created it";
    Frames(1);
    EXPECT_TRUE(interstitial_->IsLoaded());
    EXPECT_TRUE(second->IsLoaded());
    EXPECT_EQ(TakeEvents(), (Lines{"interstitial loaded", "second loaded"}));
}

TEST_F(SimulatedAdNetworkTest, AdvertOutlivingItsNetworkDoesNothing) {
    std::unique_ptr<Banner> orphan;
    {
        // The inner scope destroys the network first, leaving the banner to work without one.
        // Every call on it, its destructor included, must then do nothing.
        SimulatedAdNetwork shortLived;
        shortLived.Initialize("app-2");
        orphan = shortLived.CreateBanner("unit", BannerSize::Standard, BannerPosition::Top);
    }
    int calls = 0;
    orphan->Events().loaded.Subscribe([&] { ++calls; });
    orphan->Load(AdRequest{});
    orphan->Show();
    orphan->Hide();
    orphan->Destroy();
    orphan.reset();
    EXPECT_EQ(calls, 0);
}

TEST(AdOutcomeTest, ParsesTheScriptWords) {
    EXPECT_EQ(ParseAdOutcome("finish"), AdOutcome::Finish);
    EXPECT_EQ(ParseAdOutcome("skip"), AdOutcome::Skip);
    EXPECT_EQ(ParseAdOutcome("fail"), AdOutcome::Fail);
    // The whole word has to match, with case and spaces counted: "finished" is not cut down to
    // "finish", and "skip " is not trimmed.
    for (const char* word : {"", "Finish", "finished", "skip "}) {
        EXPECT_EQ(ParseAdOutcome(word), std::nullopt) << '"' << word << '"';
    }
}

}  // namespace
}  // namespace pb
