// The ad manager's start-up: which adverts it asks for at which level, the
// identifiers of each mode, the settings each request carries, and
// start-up requests that cannot be served keeping out of each other's way.

#include <optional>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ads/AdsRig.h"
#include "boot/SavedKeys.h"

namespace pullback::test {
namespace {

using pb::AdKind;

// Each test drives the ad manager through its start-up and then reads back what the simulated
// advert services and the log recorded. What start-up depends on, such as the saved level, a
// failing advert kind or the other mode, has to be in place before Started(), which reuses a
// manager already made by Manager() or else builds a live one, then runs a second of frames so the
// adverts can fill. Results come from three places: the network's advert list through Advert(),
// the last request per kind, and the lines the rig collects.
class AdSetUp : public AdsRig {
  protected:
    // Returns a copy of the first advert of that kind not yet destroyed. The copy is a snapshot,
    // so callers ask again after each operation instead of keeping one.
    std::optional<pb::SimulatedAdNetwork::AdvertInfo> Advert(AdKind kind) const {
        for (const auto& a : network.Adverts()) {
            if (a.kind == kind && !a.destroyed) {
                return a;
            }
        }
        return std::nullopt;
    }
};

// --- the banner and the level a launch starts at

class BannerAtLaunch : public AdSetUp, public ::testing::WithParamInterface<int> {};

TEST_P(BannerAtLaunch, RequestedOnlyFromLevelThree) {
    const int level = GetParam();
    // Saved before Started(), because the level is looked at while the manager starts.
    store.SetInt(keys::Level, level);
    Started();
    const auto banner = Advert(AdKind::Banner);
    // Compares presence with the rule itself: level 2 expects false on both sides and skips the
    // block below, level 3 expects true on both.
    ASSERT_EQ(banner.has_value(), level >= 3);
    if (banner) {
        EXPECT_EQ(banner->unitId, "live-banner");
        EXPECT_EQ(banner->size, pb::BannerSize::SmartBanner);
        EXPECT_EQ(banner->position, pb::BannerPosition::Bottom);
        EXPECT_TRUE(banner->loaded);
    }
    // The other three are asked for at every level.
    ASSERT_TRUE(Advert(AdKind::Interstitial).has_value());
    EXPECT_TRUE(Advert(AdKind::Interstitial)->loaded);
    EXPECT_TRUE(network.GetRewardedVideo().IsLoaded());
    EXPECT_TRUE(placements.IsInitialized());
}

// 2 and 3 sit on either side of the threshold. The values also become test names, such as
// "Level12", so they must stay distinct and non-negative: GoogleTest accepts only letters, digits
// and underscores there.
INSTANTIATE_TEST_SUITE_P(Levels, BannerAtLaunch, ::testing::Values(0, 1, 2, 3, 12),
                         [](const auto& p) { return "Level" + std::to_string(p.param); });

TEST_F(AdSetUp, ReachingLevelThreeDuringTheLaunchBringsNoBanner) {
    store.SetInt(keys::Level, 2);
    AdsManager& ads = Started();
    // Raised only after start-up has passed the banner by. The three calls below must then find
    // nothing to act on and must not create a banner.
    store.SetInt(keys::Level, 3);
    ads.ShowBanner();
    ads.HideBanner();
    ads.DesroyBanner();
    // Time enough for a late request to show up as an advert, so the absence below means
    // something.
    Seconds(1);
    EXPECT_FALSE(Advert(AdKind::Banner).has_value());
    EXPECT_FALSE(ads.hasBanner());
}

TEST_F(AdSetUp, BannerOperationsShowHideAndDestroyTheOneBanner) {
    store.SetInt(keys::Level, 3);
    AdsManager& ads = Started();
    ads.HideBanner();
    EXPECT_FALSE(Advert(AdKind::Banner)->visible);
    ads.ShowBanner();
    EXPECT_TRUE(Advert(AdKind::Banner)->visible);
    ads.DesroyBanner();
    // Advert() skips destroyed entries, so an empty result here means destroyed, not merely
    // hidden.
    EXPECT_FALSE(Advert(AdKind::Banner).has_value());
    ads.ShowBanner();  // nothing left to show
    EXPECT_FALSE(Advert(AdKind::Banner).has_value());
}

// --- identifiers

TEST_F(AdSetUp, LiveModeUsesTheSceneIdentifiers) {
    store.SetInt(keys::Level, 3);
    AdsManager& ads = Started();
    EXPECT_EQ(ads.mode(), AdsManager::Mode::Live) << "the build's mode";
    EXPECT_FALSE(ads.testMode());
    EXPECT_EQ(network.AppId(), "live-app");
    EXPECT_EQ(Advert(AdKind::Banner)->unitId, "live-banner");
    EXPECT_EQ(Advert(AdKind::Interstitial)->unitId, "live-interstitial");
    // Reads the first recorded advert, so this line also depends on the rewarded video being
    // requested ahead of the other two.
    EXPECT_EQ(network.Adverts().front().unitId, "live-rewarded");
    EXPECT_EQ(placements.GameId(), "plexa-live");
    EXPECT_FALSE(placements.TestMode());
}

TEST_F(AdSetUp, TestModeUsesTheSampleIdentifiersInTheNetworksFormat) {
    // Level 3 is needed for all three units to exist; below it there is no banner and the count of
    // three at the end would fail.
    store.SetInt(keys::Level, 3);
    // Made before Started(), which would otherwise build a live manager. Manager() fills in the
    // same "live-" identifiers, so matching the patterns below proves they were passed over.
    AdsManager& ads = Manager<TestModeAds>();
    Started();
    EXPECT_TRUE(ads.testMode());
    const std::regex app("pbsim-app-[0-9a-f]{16}");
    const std::regex unit("pbsim-app-[0-9a-f]{16}/(banner|interstitial|rewarded)-[0-9]{4}");
    EXPECT_TRUE(std::regex_match(network.AppId(), app)) << network.AppId();
    EXPECT_EQ(network.AppId(), ads.testAppId());
    std::set<std::string> units;
    for (const auto& a : network.Adverts()) {
        EXPECT_TRUE(std::regex_match(a.unitId, unit)) << a.unitId;
        // With a start position of 0, rfind can match only at the very beginning, so this is a
        // "starts with" test.
        EXPECT_EQ(a.unitId.rfind(network.AppId(), 0), 0u) << a.unitId << " is the app's unit";
        units.insert(a.unitId);
    }
    // The set drops repeats, so two kinds sharing a unit would leave fewer than three.
    EXPECT_EQ(units.size(), 3u) << "banner, interstitial and rewarded units differ";
    // The second service's identifier and test mode do not follow the mode.
    EXPECT_EQ(placements.GameId(), "plexa-live");
    EXPECT_FALSE(placements.TestMode());
}

TEST_F(AdSetUp, TheIosIdentifiersAreNeverRead) {
    store.SetInt(keys::Level, 3);
    Started();
    // The rig gives each iOS field a value starting with "ios-" and records what both services
    // report, so one search covers them all.
    for (const auto& line : adLines) {
        EXPECT_EQ(line.find("ios-"), std::string::npos) << line;
    }
}

TEST_F(AdSetUp, EachTestPhoneHasItsOwnDeviceIdAndAnyOtherValueThePlaceholder) {
    std::set<std::string> seen;
    for (const int device : {0, 1, 2, 3, -1, 99}) {
        SCOPED_TRACE(device);
        pb::SceneObject& o = Object("Ads" + std::to_string(device));
        // Kept inactive until the device is set, since Init reads the field when the object is
        // activated.
        o.SetActive(false);
        AdsManager& ads = Add<AdsManager>(o);
        ads.device = static_cast<AdsManager::TestingDevice>(device);
        o.SetActive(true);
        EXPECT_TRUE(std::regex_match(ads.testDeviceId(), std::regex("[0-9A-F]{32}")))
            << ads.testDeviceId();
        seen.insert(ads.testDeviceId());
    }
    // Six values give four identifiers: -1 and 99 share the placeholder with one of 0 to 3.
    EXPECT_EQ(seen.size(), 4u) << "three phones and one placeholder";
}

// --- requests

TEST_F(AdSetUp, BannerAndInterstitialCarryEverySettingTheRewardedVideoNone) {
    store.SetInt(keys::Level, 3);
    AdsManager& ads = Manager();
    ads.device = AdsManager::TestingDevice::J7;
    Started();
    // The device field is read at Init, before it was set above: galaxyE7.
    const pb::AdRequest expected = pb::AdRequest::Builder()
                                       .AddTestDevice("SIMULATOR")
                                       .AddTestDevice(ads.testDeviceId())
                                       .AddKeyword("game")
                                       .SetGender(pb::Gender::Male)
                                       .SetBirthday({1985, 1, 1})
                                       .TagForChildDirectedTreatment(false)
                                       .AddExtra("color_bg", "9B30FF")
                                       .Build();
    for (const AdKind kind : {AdKind::Banner, AdKind::Interstitial}) {
        const pb::AdRequest* request = network.LastRequest(kind);
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(*request, expected) << pb::Describe(*request);
        // Comparing the whole list also pins its order and rules out a third test device.
        EXPECT_EQ(request->TestDevices(),
                  (std::vector<std::string>{"SIMULATOR", ads.testDeviceId()}));
        EXPECT_EQ(request->ChildDirectedTreatment(), pb::ChildDirected::No);
    }
    // A request that exists but is empty is different from one never made, hence the null check
    // before IsEmpty().
    ASSERT_NE(network.LastRequest(AdKind::Rewarded), nullptr);
    EXPECT_TRUE(network.LastRequest(AdKind::Rewarded)->IsEmpty());
    EXPECT_TRUE(ads.videoRequest().IsEmpty());
}

TEST_F(AdSetUp, ARequestThatCannotBeServedKeepsNoneOfTheOthersFromStarting) {
    store.SetInt(keys::Level, 3);
    // Set before Started(), as the banner is requested during start-up. Level 3 matters too: at a
    // lower level no banner would be asked for and nothing would fail.
    NetworkFails(AdKind::Banner, "banner refused");
    Started();
    EXPECT_TRUE(Logged("HandleFailedToReceiveAd event received with message: banner refused"));
    EXPECT_TRUE(Logged("HandleInterstitialLoaded event received"));
    EXPECT_TRUE(Logged("HandleRewardBasedVideoLoaded event received"));
    EXPECT_TRUE(placements.IsInitialized());
    EXPECT_TRUE(placements.IsReady("video"));
}

TEST_F(AdSetUp, WithoutAdvertServicesTheManagerStartsAndAsksForNothing) {
    // A second world that shares the registry and the log but is handed only the store, so the
    // manager in it finds no advert service.
    pb::World bare(registry, log, {&store});
    pb::SceneObject& o = bare.CreateObject("AdsManager");
    AdsManager& ads = bare.AddComponent<AdsManager>(o);
    bare.Frame(1.0 / 60);
    ads.ShowAlternateAd();
    ads.ShowAlternateAd();
    ads.ShowRewardedVideoOnPriority(0);
    ads.ShowRewardedVideoOnPriority(1);
    bare.Frame(1.0 / 60);
    // A sequence still running here would be one waiting for an advert that can never arrive.
    EXPECT_EQ(bare.runningSequences(), 0u) << "no service to wait for";
    EXPECT_TRUE(logLines.empty());
}

TEST_F(AdSetUp, TheManagerOutlivesSceneLoadsAndTheLastOneCreatedTakesTheSlot) {
    AdsManager& first = Started();
    EXPECT_EQ(AdsManager::instance.get(), &first);
    pb::SceneObject& o = Object("SecondAds");
    // Added to an active object, so it initialises at once and replaces the first manager in the
    // slot without any frame passing.
    AdsManager& second = Add<AdsManager>(o);
    EXPECT_EQ(AdsManager::instance.get(), &second);
}

}  // namespace
}  // namespace pullback::test
