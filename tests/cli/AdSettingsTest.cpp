// Advert settings of `pullback run` reach the simulated services: each one
// changes only what it names, on the kind or placement it names.

#include <string>

#include <gtest/gtest.h>

#include "../../apps/cli/AdSettings.h"

namespace pb::cli {
namespace {

// Applies advert settings, parsed from the text a user would write, to simulated services and
// reads back their configurations. Parsed turns the text into a setting, ApplyAdSetting passes it
// to the network or the placement service, and the checks look both at what was named and at its
// neighbours. Settings accumulate on the same two services, so their order within a test matters.
// The second test also advances the placement clock, because readiness depends on time.
AdSetting Parsed(const std::string& text) {
    AdSetting setting;
    std::string error;
    EXPECT_TRUE(ParseAdSetting(text, setting, error)) << text << ": " << error;
    return setting;
}

TEST(CliAdSettings, EachSettingChangesWhatItNames) {
    SimulatedAdNetwork network;
    SimulatedPlacementService placements;
    const SimulatedAdConfig defaults;
    for (const char* text :
         {"rewarded nofill out of videos", "rewarded delay 3", "interstitial ends skip after 2",
          "placement:video nofill", "placements delay 0.25", "rewarded pays gems 2.5"}) {
        ApplyAdSetting(Parsed(text), network, placements);
    }
    const SimulatedAdConfig& rewarded = network.Config(AdKind::Rewarded);
    EXPECT_EQ(rewarded.failure, "out of videos");
    EXPECT_DOUBLE_EQ(rewarded.loadDelay, 3) << "a later setting keeps the earlier one";
    // No "ends" setting named rewarded adverts, so their outcome stays unset; the skip below
    // belongs to interstitials alone.
    EXPECT_FALSE(rewarded.autoOutcome.has_value());
    const SimulatedAdConfig& interstitial = network.Config(AdKind::Interstitial);
    EXPECT_EQ(interstitial.autoOutcome, AdOutcome::Skip);
    EXPECT_DOUBLE_EQ(interstitial.showTime, 2);
    EXPECT_EQ(interstitial.failure, "");
    EXPECT_DOUBLE_EQ(network.Config(AdKind::Banner).loadDelay, defaults.loadDelay);
    EXPECT_EQ(placements.Config("video").failure, "no fill");
    EXPECT_DOUBLE_EQ(placements.Config("rewardedVideo").loadDelay, 0.25) << "the default";
    EXPECT_EQ(placements.Config("rewardedVideo").failure, "");

    // "fill" undoes "nofill" by emptying the failure text, and "ends wait" undoes a chosen outcome
    // by leaving it unset.
    ApplyAdSetting(Parsed("rewarded fill"), network, placements);
    ApplyAdSetting(Parsed("interstitial ends wait"), network, placements);
    EXPECT_EQ(network.Config(AdKind::Rewarded).failure, "");
    EXPECT_FALSE(network.Config(AdKind::Interstitial).autoOutcome.has_value());
}

TEST(CliAdSettings, APlacementMadeReadyFillsThatLongFromNow) {
    SimulatedAdNetwork network;
    SimulatedPlacementService placements;
    placements.Initialize("game", false);
    ApplyAdSetting(Parsed("placement:rewardedVideo nofill"), network, placements);
    // Two seconds pass first, so a delay of 1 counted from Initialize would already be over and
    // the placement would be ready too early.
    for (int i = 0; i < 120; ++i) {
        placements.Advance(1.0 / 60);
    }
    ASSERT_FALSE(placements.IsReady("rewardedVideo"));
    ApplyAdSetting(Parsed("placement:rewardedVideo ready after 1"), network, placements);
    // Sixty steps of 1/60 make the one second: frame 59 is still unready, 60 and 61 are ready.
    for (int frame = 1; frame <= 61; ++frame) {
        placements.Advance(1.0 / 60);
        EXPECT_EQ(placements.IsReady("rewardedVideo"), frame >= 60) << "frame " << frame;
    }
    EXPECT_EQ(AdSettingService(Parsed("placement:video fill")), "placements");
    EXPECT_EQ(AdSettingService(Parsed("banner fill")), "network");
}

}  // namespace
}  // namespace pb::cli
