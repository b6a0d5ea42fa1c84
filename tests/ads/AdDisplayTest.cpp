// Showing adverts and paying for them: the alternation of full-screen
// adverts, the choice of service for a rewarded video, the pay-out of every
// flag set, failures clearing them, a repeated reward event, the handlers'
// log lines and ShowAd.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads/AdsRig.h"
#include "ads/ShowAd.h"
#include "boot/SavedKeys.h"
#include "support/CaseName.h"

namespace pullback::test {
namespace {

using pb::AdKind;
using pb::AdOutcome;

// Seconds, far longer than any test here runs. In the priority table it also marks a placement
// that is not ready at all.
constexpr double kNever = 1e6;

// Adds to the rig a common view of both advert services, so a test can ask what is on screen and
// end it without knowing which service shows it.
class AdDisplay : public AdsRig {
  protected:
    // The network's rewarded video loads (default) or stays loading for the whole test.
    void NetworkRewardedLoads(bool loads) {
        // Starts from the present configuration so that only the load delay changes.
        pb::SimulatedAdConfig config = network.Config(AdKind::Rewarded);
        config.loadDelay = loads ? 0.5 : kNever;
        network.Configure(AdKind::Rewarded, config);
    }
    // A running total of requests; tests compare it before and after a call to see whether a new
    // load was asked for.
    int RewardedLoads() const { return Count(adLines, "network: load rewarded live-rewarded"); }
    // What is on screen: "rewardedVideo", "video", "interstitial", "rewarded" or "".
    std::string OnScreen() const {
        // The network is asked first; when it shows nothing, the placements' own answer is used,
        // which is empty if they are idle too.
        if (auto kind = network.ShowingKind()) {
            return *kind == AdKind::Rewarded ? "rewarded" : "interstitial";
        }
        return std::string(placements.Showing());
    }
    // Ends whichever advert is showing. A failed assertion here leaves only this helper, so the
    // calling test runs on.
    void Settle(AdOutcome outcome) {
        if (network.IsShowing()) {
            network.Settle(outcome);
        } else {
            ASSERT_TRUE(placements.Settle(outcome)) << "nothing on screen";
        }
    }
    int Coins() const { return store.GetInt(keys::Coin); }
    int Keys() const { return store.GetInt(keys::Key); }
    // Both conditions are needed: the run must be going again and the revive panel must be gone.
    bool Revived() const { return !GameManager::checkOver && !Shown(revivePanel); }
};

// --- the choice of service

struct PriorityCase {
    const char* name;
    // In the table 0 tries the placements first, 1 tries the network first, and 7 stands for a
    // value that matches neither.
    int priority;
    // Readiness of the "video" placement, which is a different one from "rewardedVideo".
    bool videoReady;
    double rewardedVideoDelay;  // kNever: the placement never fills
    bool networkLoaded;
    const char* shown;  // at once, and (for a late placement) once it fills
    const char* shownLater;
    bool reloads;  // a new network video is asked for
};

// Makes GoogleTest print the case's name in failure messages instead of its raw bytes.
void PrintTo(const PriorityCase& c, std::ostream* os) { *os << c.name; }

class PriorityChoice : public AdDisplay, public ::testing::WithParamInterface<PriorityCase> {};

// Sets up the readiness of each service before the manager starts, then looks at the screen twice:
// after one frame and again 2 s later.
TEST_P(PriorityChoice, PicksTheServiceByReadiness) {
    const PriorityCase& c = GetParam();
    Placement("video", c.videoReady);
    Placement("rewardedVideo", c.rewardedVideoDelay < kNever, c.rewardedVideoDelay);
    NetworkRewardedLoads(c.networkLoaded);
    AdsManager& ads = Started();
    ui->clickAdCoin = true;
    // Taken after the start, so loads asked for while starting up do not count as a reload.
    const int loads = RewardedLoads();

    ads.ShowRewardedVideoOnPriority(c.priority);
    Frames(1);
    EXPECT_EQ(OnScreen(), c.shown);
    EXPECT_EQ(RewardedLoads() > loads, c.reloads);
    // Long enough for the one late placement, whose delay is 2, to fill and be shown.
    Seconds(2);
    EXPECT_EQ(OnScreen(), c.shownLater) << "after the late placement filled";
    EXPECT_TRUE(ui->clickAdCoin) << "nothing has paid or failed yet";
}

// The "video" placement decides the route for priority 0: when it is not ready, the network is
// used even though "rewardedVideo" could be shown. Priority 1 does not look at it: with the
// network not loaded, "rewardedVideo" comes up although "video" is not ready.
INSTANTIATE_TEST_SUITE_P(
    Table, PriorityChoice,
    ::testing::Values(
        PriorityCase{"PlexaBothPlacementsReady", 0, true, 0, true, "rewardedVideo", "rewardedVideo",
                     false},
        PriorityCase{"PlexaWaitsFrameByFrameForRewardedVideo", 0, true, 2, true, "",
                     "rewardedVideo", false},
        PriorityCase{"PlexaWithoutVideoTakesTheNetwork", 0, false, 0, true, "rewarded", "rewarded",
                     false},
        PriorityCase{"PlexaWithNothingRequestsANetworkVideo", 0, false, 0, false, "", "", true},
        PriorityCase{"AdmobLoaded", 1, true, 0, true, "rewarded", "rewarded", false},
        PriorityCase{"AdmobNotLoadedWaitsForThePlacement", 1, false, 0, false, "rewardedVideo",
                     "rewardedVideo", true},
        PriorityCase{"AdmobWithNothingKeepsWaiting", 1, true, kNever, false, "", "", true},
        PriorityCase{"UnknownPriorityAsksForNothing", 7, true, 0, true, "", "", false}),
    pb::test::CaseName());

// --- the pay-out

struct PayoutCase {
    const char* name;
    // In the order coin, key, revive, spin, as the single-flag cases of the table show.
    Flags flags;
    bool network;  // the video comes from the network, else from the placements
};

void PrintTo(const PayoutCase& c, std::ostream* os) { *os << c.name; }

class Payout : public AdDisplay, public ::testing::WithParamInterface<PayoutCase> {};

// Finishes one video with the given flags set, checks each reward and the cleared flags, then
// finishes a second video to show that nothing is left to pay.
TEST_P(Payout, EveryFlagSetIsPaidOnceAndCleared) {
    const PayoutCase& c = GetParam();
    // With "video" not ready, priority 0 goes to the network; this is how the case picks its
    // service.
    Placement("video", !c.network);
    store.SetInt(keys::Coin, 100);
    store.SetInt(keys::Key, 1);
    AdsManager& ads = Started();
    // The run must be over first, or Revived() would be true even in the cases that pay no revive.
    Crash();
    SetFlags(c.flags);
    ads.ShowRewardedVideoOnPriority(0);
    Frames(1);
    ASSERT_EQ(OnScreen(), c.network ? "rewarded" : "rewardedVideo");
    Settle(AdOutcome::Finish);

    // A coin reward adds 20 to the 100 stored above; a key reward below adds 3 to the 1 stored.
    EXPECT_EQ(Coins(), c.flags.coin ? 120 : 100);
    EXPECT_EQ(Text(cointext), c.flags.coin ? "120" : "100") << "the label shows the new balance";
    EXPECT_EQ(Keys(), c.flags.key ? 4 : 1);
    EXPECT_EQ(Revived(), c.flags.revive);
    if (SpinProbe::instance) {
        EXPECT_EQ(SpinProbe::videos, c.flags.spin ? 1 : 0);
    }
    EXPECT_EQ(FlagsNow(), (Flags{false, false, false, false}));

    // Nothing is paid twice: the next finished video finds no flag set.
    Frames(40);
    ads.ShowRewardedVideoOnPriority(0);
    Frames(1);
    // Settle asserts that something is on screen, so a second video must really have come up. Had
    // the coin flag survived, the balance would now be 140.
    Settle(AdOutcome::Finish);
    EXPECT_EQ(Coins(), c.flags.coin ? 120 : 100);
    EXPECT_EQ(Keys(), c.flags.key ? 4 : 1);
}

// The last two cases repeat earlier flag sets through the network, because each service reports a
// finished video by its own route.
INSTANTIATE_TEST_SUITE_P(
    Table, Payout,
    ::testing::Values(PayoutCase{"NoFlag", {false, false, false, false}, false},
                      PayoutCase{"Coin", {true, false, false, false}, false},
                      PayoutCase{"Key", {false, true, false, false}, false},
                      PayoutCase{"Revive", {false, false, true, false}, false},
                      PayoutCase{"Spin", {false, false, false, true}, false},
                      PayoutCase{"AllFour", {true, true, true, true}, false},
                      PayoutCase{"CoinFromTheNetwork", {true, false, false, false}, true},
                      PayoutCase{"AllFourFromTheNetwork", {true, true, true, true}, true}),
    pb::test::CaseName());

// --- failures and videos not watched to the end

struct EndingCase {
    const char* name;
    enum How {
        NetworkLoadFails,
        PlacementFailed,
        NetworkShowFails,
        PlacementSkipped,
        NetworkSkipped
    };
    // The first three are failures, at load or on screen; the last two are videos closed before
    // the end.
    How how;
    // True when the ending resets all four flags, false when it leaves all four set.
    bool clears;
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class Ending : public AdDisplay, public ::testing::WithParamInterface<EndingCase> {};

// Sets every flag, brings about one kind of ending, and checks that no reward was given and that
// the flags were cleared or kept as a whole.
TEST_P(Ending, NothingIsPaidAndOnlyFailuresClearAllFourFlags) {
    const EndingCase& c = GetParam();
    // True only for endings that need a network video on screen. The load failure is not among
    // them, since it happens with nothing showing.
    const bool viaNetwork =
        c.how == EndingCase::NetworkShowFails || c.how == EndingCase::NetworkSkipped;
    Placement("video", !viaNetwork);
    store.SetInt(keys::Coin, 100);
    AdsManager& ads = Started();
    Crash();
    SetFlags({true, true, true, true});
    if (c.how == EndingCase::NetworkLoadFails) {
        NetworkFails(AdKind::Rewarded);
        ads.RequestRewardBasedVideo();
        // Gives the requested load time to fail.
        Seconds(0.6);
    } else {
        ads.ShowRewardedVideoOnPriority(0);
        Frames(1);
        ASSERT_EQ(OnScreen(), viaNetwork ? "rewarded" : "rewardedVideo");
        const bool fails =
            c.how == EndingCase::PlacementFailed || c.how == EndingCase::NetworkShowFails;
        // A failure and a skip differ only in the outcome passed here, so the flags checked below
        // depend on that alone.
        Settle(fails ? AdOutcome::Fail : AdOutcome::Skip);
    }
    EXPECT_EQ(Coins(), 100);
    EXPECT_FALSE(Revived());
    EXPECT_EQ(SpinProbe::videos, 0);
    const bool kept = !c.clears;
    // Flags kept after a skip are still owed: the next finished video pays them.
    EXPECT_EQ(FlagsNow(), (Flags{kept, kept, kept, kept}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Ending,
    ::testing::Values(EndingCase{"NetworkLoadFailure", EndingCase::NetworkLoadFails, true},
                      EndingCase{"PlacementFailed", EndingCase::PlacementFailed, true},
                      EndingCase{"NetworkFailsOnScreen", EndingCase::NetworkShowFails, true},
                      EndingCase{"PlacementSkipped", EndingCase::PlacementSkipped, false},
                      EndingCase{"NetworkClosedEarly", EndingCase::NetworkSkipped, false}),
    pb::test::CaseName());

// Rewards a showing twice by hand and then finishes it, and expects a single pay-out. The guard
// that stops the repeats must open again for the next showing, so the whole is done twice.
TEST_F(AdDisplay, TwoRewardEventsInOneShowingPayOnce) {
    Placement("video", false);
    // The advert's own amount does not set the pay-out: 2.5 gems still bring 20 coins.
    network.SetReward("gems", 2.5);
    store.SetInt(keys::Coin, 100);
    AdsManager& ads = Started();
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        ui->clickAdCoin = true;
        ads.ShowRewardedVideoOnPriority(0);
        ASSERT_EQ(OnScreen(), "rewarded");
        EXPECT_FALSE(ads.rewardGuard()) << "each opening starts unpaid";
        network.RewardShowing();
        network.RewardShowing();
        network.Settle(AdOutcome::Finish);
        // The balance is 120 after the first showing and 140 after the second.
        EXPECT_EQ(Coins(), 100 + 20 * showing);
        Seconds(1);
    }
    // Each showing logs three events, two sent by hand and one from finishing, so two showings
    // give 6. Repeats are logged even though they pay nothing.
    EXPECT_EQ(Count(logLines, "HandleRewardBasedVideoRewarded event received for 2.5 gems"), 6);
}

// A skip pays nothing but leaves clickRevive set, so one later video settles the old revive
// together with the new coins.
TEST_F(AdDisplay, ASkippedReviveIsPaidByTheNextFinishedVideoWithTheCoins) {
    store.SetInt(keys::Coin, 100);
    AdsManager& ads = Started();
    Crash();
    ui->clickRevive = true;
    ads.ShowRewardedVideoOnPriority(0);
    Frames(1);
    Settle(AdOutcome::Skip);
    EXPECT_FALSE(Revived());
    Seconds(1);
    ui->clickAdCoin = true;
    ads.ShowRewardedVideoOnPriority(0);
    Frames(1);
    Settle(AdOutcome::Finish);
    EXPECT_TRUE(Revived());
    EXPECT_EQ(Coins(), 120);
}

// Both services share one set of flags, so a failed network load wipes the reward of a placement
// video that is still playing.
TEST_F(AdDisplay, ANetworkLoadFailureDuringAPlacementVideoCancelsItsReward) {
    AdsManager& ads = Started();
    Crash();
    ui->clickRevive = true;
    ads.ShowRewardedVideoOnPriority(0);
    Frames(1);
    ASSERT_EQ(OnScreen(), "rewardedVideo");
    NetworkFails(AdKind::Rewarded);
    ads.RequestRewardBasedVideo();
    Seconds(0.6);
    EXPECT_FALSE(ui->clickRevive);
    // The video still ends normally and logs its success, but finds no flag left to pay.
    Settle(AdOutcome::Finish);
    EXPECT_TRUE(Logged("The ad was successfully shown."));
    EXPECT_FALSE(Revived());
}

// Declines the revive while the video is still awaited, then lets it play to the end. The late
// reward must not bring the car back.
TEST_F(AdDisplay, ARevivePaidAfterTheRevivePanelWasDeclinedIsDropped) {
    Placement("rewardedVideo", true, 3);
    AdsManager& ads = Started();
    Crash();
    car->ResetPlayerPos();  // sets clickRevive and asks
    ads.ShowRewardedVideoOnPriority(0);
    Frames(1);
    EXPECT_EQ(OnScreen(), "") << "waiting for rewardedVideo";
    car->ReviveMiss();
    Seconds(3);
    ASSERT_EQ(OnScreen(), "rewardedVideo") << "nothing cancels the wait";
    Settle(AdOutcome::Finish);
    EXPECT_TRUE(GameManager::checkOver) << "the car stays out under the fail panel";
    EXPECT_TRUE(Shown(failPanel));
    // The dropped revive is still used up, so it cannot be paid by a later video.
    EXPECT_FALSE(ui->clickRevive);
}

// --- full-screen adverts

TEST_F(AdDisplay, AlternateAdvertsTakeTurnsEvenWhenNothingIsShown) {
    // Odd turns belong to the interstitial and even turns to "video". The turn passes on even when
    // its advert is missing, as the third one shows.
    AdsManager& ads = Started();
    struct Turn {
        const char* shown;
        bool newInterstitial;
    };
    // Nothing reloads a shown interstitial, so the third turn only asks for one.
    const Turn turns[] = {{"interstitial", false}, {"video", false},        {"", true},
                          {"video", false},        {"interstitial", false}, {"video", false}};
    // Turn 1 shows the interstitial loaded at the start, turn 3 finds none and asks for one, and
    // turn 5 shows that one.
    int turn = 0;
    for (const Turn& t : turns) {
        SCOPED_TRACE(++turn);
        const int created = Count(adLines, "network: create interstitial live-interstitial");
        ads.ShowAlternateAd();
        // The counter goes 1, 0, 1, 0, 1, 0 over the six turns.
        EXPECT_EQ(ads.alternateCounter(), turn % 2);
        EXPECT_EQ(OnScreen(), t.shown);
        EXPECT_EQ(Count(adLines, "network: create interstitial live-interstitial") > created,
                  t.newInterstitial);
        // Turn 3 leaves the screen empty, and Settle would fail with nothing to end.
        if (!OnScreen().empty()) {
            Settle(AdOutcome::Finish);
        }
        // Time for the interstitial requested in turn 3 to load before its next turn.
        Seconds(1);
    }
}

// Asks for "video" before it has filled and expects it to come up later without a second call.
TEST_F(AdDisplay, TheVideoPlacementIsShownWheneverItFills) {
    Placement("video", true, 2);
    AdsManager& ads = Started();
    ads.ShowPlexaAd();
    EXPECT_EQ(OnScreen(), "");
    Seconds(1.5);
    EXPECT_EQ(OnScreen(), "video");
    Settle(AdOutcome::Finish);
    EXPECT_FALSE(Logged("The ad was successfully shown.")) << "shown without a callback";
}

// Switches a panel on three times at level 2 and again at level 3, and reads from the alternation
// counter whether an advert was asked for.
TEST_F(AdDisplay, ShowAdAsksOnEveryActivationFromLevelThree) {
    for (const int level : {2, 3}) {
        SCOPED_TRACE(level);
        store.SetInt(keys::Level, level);
        // The manager is started once and serves both levels, so the counter is compared with
        // where it stood and not with zero.
        AdsManager& ads = manager != nullptr ? *manager : Started();
        const int before = ads.alternateCounter();
        pb::SceneObject& panel = Object("Panel" + std::to_string(level));
        // Switched off before ShowAd is added, so that the first activation counted is the one in
        // the loop.
        panel.SetActive(false);
        Add<ShowAd>(panel);
        int asked = 0;
        for (int i = 0; i < 3; ++i) {
            panel.SetActive(true);
            // Three turns from 0 give 1, 0, 1, so the counter differs from its start twice; at
            // level 2 it never moves.
            asked += ads.alternateCounter() != before ? 1 : 0;
            panel.SetActive(false);
            if (!OnScreen().empty()) {
                Settle(AdOutcome::Skip);
            }
        }
        EXPECT_EQ(ads.alternateCounter(), level > 2 ? 1 - before : before)
            << "three turns from where it stood";
        EXPECT_EQ(asked > 0, level > 2);
    }
}

// --- log lines

TEST_F(AdDisplay, EveryHandlerWritesItsLine) {
    store.SetInt(keys::Level, 3);
    // Set before the start, so the interstitial's load failure falls between the start-up lines
    // and the banner's.
    NetworkFails(AdKind::Interstitial, "no interstitial");
    AdsManager& ads = Started();
    network.ClickBanner();
    // Priority 1 takes the loaded network video, so the click and the finish that follow belong to
    // it.
    ads.ShowRewardedVideoOnPriority(1);
    network.ClickShowing();
    network.Settle(AdOutcome::Finish);
    NetworkFails(AdKind::Rewarded, "no video");
    ads.RequestRewardBasedVideo();
    Seconds(1);
    ui->clickAdCoin = true;
    ads.ShowPlexaRewardedAd();
    Frames(1);
    placements.Settle(AdOutcome::Fail);
    Seconds(1);
    ads.ShowPlexaRewardedAd();
    Frames(1);
    placements.Settle(AdOutcome::Skip);
    Seconds(1);
    ads.ShowPlexaRewardedAd();
    Frames(1);
    placements.Settle(AdOutcome::Finish);

    const char* const expected[] = {
        "HandleRewardBasedVideoLoaded event received",
        "HandleAdLoaded event received",
        "HandleInterstitialFailedToLoad event received with message: no interstitial",
        "HandleAdOpened event received",
        "HandleAdLeftApplication event received",
        "HandleAdClosed event received",
        "HandleRewardBasedVideoOpened event received",
        "HandleRewardBasedVideoStarted event received",
        "HandleRewardBasedVideoLeftApplication event received",
        "HandleRewardBasedVideoRewarded event received for 10 coins",
        "HandleRewardBasedVideoClosed event received",
        "HandleRewardBasedVideoFailedToLoad event received with message: no video",
        "error: The ad failed to be shown.",
        "The ad was skipped before reaching the end.",
        "The ad was successfully shown.",
    };
    // Only moves forward, so the expected lines must appear in this order, though others may lie
    // between them. One missing line runs it to the end and makes all later ones fail too.
    std::size_t at = 0;
    for (const char* line : expected) {
        while (at < logLines.size() && logLines[at] != line) {
            ++at;
        }
        EXPECT_LT(at, logLines.size()) << "missing, or out of order: " << line;
    }
    // Only the placement's failure is an error; every handler line is a normal one.
    EXPECT_EQ(Count(logLines, "error: The ad failed to be shown."), 1);
    for (const std::string& line : logLines) {
        // With a start position of 0, rfind can match only at the beginning, so 0 would mean that
        // a handler's line was written as an error.
        EXPECT_NE(line.rfind("error: Handle", 0), 0u) << line;
    }
}

// Covers the interstitial that loads and is shown, where the test above has it fail. Only the
// presence of each line is checked, not the order.
TEST_F(AdDisplay, InterstitialLinesFromLoadToClose) {
    AdsManager& ads = Started();
    ads.ShowInterstitial();
    network.ClickShowing();
    network.Settle(AdOutcome::Skip);
    for (const char* line :
         {"HandleInterstitialLoaded event received", "HandleInterstitialOpened event received",
          "HandleInterstitialLeftApplication event received",
          "HandleInterstitialClosed event received"}) {
        EXPECT_TRUE(Logged(line)) << line;
    }
}

}  // namespace
}  // namespace pullback::test
