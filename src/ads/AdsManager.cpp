/*
 * Requests the game's adverts and wires their events to the manager's handlers. Init publishes the
 * instance and prepares the test ids and the mode; Begin needs those to choose between test and
 * live ids, then connects to the ad network and sends the first requests. A Request method picks
 * its unit id, replaces any earlier advert of its kind and loads the new one. The rewarded video
 * is obtained from the network instead of being created here, so OnDetach has to undo its
 * subscriptions. The Ask functions at the end reach the current manager through operations named
 * in Declare.
 */
#include "ads/AdsManager.h"

#include "boot/SavedKeys.h"
#include "platform/content/Declaration.h"
#include "platform/core/World.h"
#include "platform/store/ProgressStore.h"

namespace pullback {

namespace {

#ifdef PULLBACK_AD_TEST_MODE
// The build flag decides only the mode of a default-constructed manager; the constructor that
// takes a Mode ignores it.
constexpr AdsManager::Mode kBuildMode = AdsManager::Mode::Test;
#else
constexpr AdsManager::Mode kBuildMode = AdsManager::Mode::Live;
#endif

// The simulated network's sample registrations, in its own identifier format:
// "pbsim-app-<16 hex>" for an app, "<app>/<kind>-<4 digits>" for a unit.
constexpr const char* kAndroidTestApp = "pbsim-app-7e3a90c4d51b26f8";
constexpr const char* kIosTestApp = "pbsim-app-c2f81d6e0a9b4735";

// Hashed device identifiers of the phones registered as test devices.
constexpr const char* kTestDeviceIds[] = {
    "A3F1C9E27B4D6058E1C3A5B7D9F1E2C4",  // galaxyE7
    "5D8E2B7A1C9F4E3D6B0A8C2E4F6A1B3D",  // J7
    "E9C4A7B21F6D3E8C5A0B9D7F2E4C6A8B",  // galaxyTabA
};
constexpr const char* kUnknownTestDeviceId = "0000000000000000FFFFFFFFFFFFFFFF";

}  // namespace

AdsManager::AdsManager() : AdsManager(kBuildMode) {}

AdsManager::AdsManager(Mode mode) : gameMode(mode) {}

AdsManager::~AdsManager() = default;

void AdsManager::Init() {
    // The last manager created wins, even over a live one.
    instance = this;
    // Must come before Begin, which reads the test app id, and before any request, which reads a
    // test unit id or deviceID.
    SetUpTestIds();
    SetTestDeviceID();
    isTestMode = gameMode == Mode::Test;
    world().MarkPersistent(object());
}

// The order matters: the network is initialised and the rewarded video fetched and subscribed
// before anything is requested. Without a network rewardBasedVideo stays null and the banner,
// interstitial and rewarded requests load nothing, while the placement service is still set up.
void AdsManager::Begin() {
    appId = isTestMode ? androidAdmobTestAppId : androidAdmobAppId;
    if (pb::AdNetwork* ads = network()) {
        ads->Initialize(appId);
        rewardBasedVideo = &ads->GetRewardedVideo();
        SubscribeRewardedVideo();
    }
    // Each request stands alone: one that cannot be made leaves the others be.
    if (world().store().GetInt(keys::Level) > 2) {
        // The banner is requested at the start only from saved level 3 on: a saved 2 skips it, a 3
        // does not.
        RequestBanner();
    }
    RequestInterstitial();
    RequestPlexaAd();
    RequestRewardBasedVideo();
}

// The rewarded video's handlers capture this, and the video is reached through a plain pointer to
// something the network handed out. Left subscribed, they could be called on a manager that is
// gone. Clearing the pointer makes a second call do nothing and stops later rewarded loads.
void AdsManager::OnDetach() {
    if (rewardBasedVideo == nullptr) {
        return;
    }
    pb::RewardedVideoEvents& events = rewardBasedVideo->Events();
    // The positions must match those filled in SubscribeRewardedVideo, from 0 for loaded to 6 for
    // leftApplication; a new event needs a line in both.
    const auto& ids = rewardedSubscriptions_;
    events.loaded.Unsubscribe(ids[0]);
    events.failedToLoad.Unsubscribe(ids[1]);
    events.opening.Unsubscribe(ids[2]);
    events.started.Unsubscribe(ids[3]);
    events.rewarded.Unsubscribe(ids[4]);
    events.closed.Unsubscribe(ids[5]);
    events.leftApplication.Unsubscribe(ids[6]);
    rewardBasedVideo = nullptr;
}

void AdsManager::SetUpTestIds() {
    androidAdmobTestAppId = kAndroidTestApp;
    androidAdmobTestBanner = std::string(kAndroidTestApp) + "/banner-0001";
    androidAdmobTestInterstitial = std::string(kAndroidTestApp) + "/interstitial-0002";
    androidAdmobTestRewarded = std::string(kAndroidTestApp) + "/rewarded-0003";
    iosAdmobTestAppId = kIosTestApp;
    iosAdmobTestBanner = std::string(kIosTestApp) + "/banner-0001";
    iosAdmobTestInterstitial = std::string(kIosTestApp) + "/interstitial-0002";
    iosAdmobTestRewarded = std::string(kIosTestApp) + "/rewarded-0003";
}

void AdsManager::SetTestDeviceID() {
    // The unsigned cast lets one comparison cover both ends: a device of 1 picks the second id,
    // while 3 is out of range and a negative value wraps to a huge index, so both get the
    // placeholder id.
    const auto index = static_cast<std::size_t>(device);
    deviceID = index < std::size(kTestDeviceIds) ? kTestDeviceIds[index] : kUnknownTestDeviceId;
}

// Shared by the banner and the interstitial; the rewarded video builds its own request. It reads
// deviceID, so SetTestDeviceID must have run.
pb::AdRequest AdsManager::CreateAdRequest() const {
    return pb::AdRequest::Builder()
        .AddTestDevice("SIMULATOR")
        .AddTestDevice(deviceID)
        .AddKeyword("game")
        .SetGender(pb::Gender::Male)
        .SetBirthday({1985, 1, 1})
        .TagForChildDirectedTreatment(false)
        .AddExtra("color_bg", "9B30FF")
        .Build();
}

void AdsManager::RequestBanner() {
    // The unit id is chosen and stored before the network check, so it is up to date even when no
    // banner can be made.
    adUnitIdBanner = isTestMode ? androidAdmobTestBanner : androidAdmobBanner;
    pb::AdNetwork* ads = network();
    if (ads == nullptr) {
        return;
    }
    // A repeated request destroys the earlier banner first, so the manager never drops a banner
    // without having told it to go.
    if (bannerView) {
        bannerView->Destroy();
    }
    bannerView =
        ads->CreateBanner(adUnitIdBanner, pb::BannerSize::SmartBanner, pb::BannerPosition::Bottom);
    // Creation may yield nothing, in which case there is nothing to subscribe to or load. Handlers
    // are attached before Load, so an event raised during loading still reaches them.
    if (bannerView) {
        SubscribeBanner();
        bannerView->Load(CreateAdRequest());
    }
}

// Follows the same steps as RequestBanner: choose the id, destroy the earlier advert, create a new
// one, then subscribe before loading.
void AdsManager::RequestInterstitial() {
    adUnitIdInterstitial = isTestMode ? androidAdmobTestInterstitial : androidAdmobInterstitial;
    pb::AdNetwork* ads = network();
    if (ads == nullptr) {
        return;
    }
    if (interstitial) {
        interstitial->Destroy();
    }
    interstitial = ads->CreateInterstitial(adUnitIdInterstitial);
    if (interstitial) {
        SubscribeInterstitial();
        interstitial->Load(CreateAdRequest());
    }
}

// Goes to the placement service, not the ad network, so it works without the latter. The same game
// id is used in test and live mode.
void AdsManager::RequestPlexaAd() {
    // The service's own test mode stays off in both modes.
    if (pb::PlacementService* service = placements()) {
        service->Initialize(androidPlexaId, false);
    }
}

void AdsManager::RequestRewardBasedVideo() {
    adUnitIdRewarded = isTestMode ? androidAdmobTestRewarded : androidAdmobRewarded;
    // Deliberately bare: no test devices, keyword, gender, birthday, child flag or extras.
    video_request = pb::AdRequest::Builder().Build();
    // Null when Begin found no network and again after OnDetach; the unit id and the request are
    // then stored but nothing is loaded.
    if (rewardBasedVideo != nullptr) {
        rewardBasedVideo->Load(video_request, adUnitIdRewarded);
    }
}

// Runs once for each newly created banner, so a handler is attached once per view. The
// subscription ids are not kept, unlike those of the rewarded video.
void AdsManager::SubscribeBanner() {
    pb::AdEvents& events = bannerView->Events();
    events.loaded.Subscribe([this] { HandleAdLoaded(); });
    events.failedToLoad.Subscribe([this](std::string_view m) { HandleAdFailedToLoad(m); });
    events.opening.Subscribe([this] { HandleAdOpened(); });
    events.closed.Subscribe([this] { HandleAdClosed(); });
    events.leftApplication.Subscribe([this] { HandleAdLeftApplication(); });
}

void AdsManager::SubscribeInterstitial() {
    pb::AdEvents& events = interstitial->Events();
    events.loaded.Subscribe([this] { HandleInterstitialLoaded(); });
    events.failedToLoad.Subscribe(
        [this](std::string_view m) { HandleInterstitialFailedToLoad(m); });
    events.opening.Subscribe([this] { HandleInterstitialOpened(); });
    events.closed.Subscribe([this] { HandleInterstitialClosed(); });
    events.leftApplication.Subscribe([this] { HandleInterstitialLeftApplication(); });
}

// Keeps the id of each subscription at a fixed position for OnDetach. Called from Begin once
// rewardBasedVideo is set, as it dereferences the pointer unchecked.
void AdsManager::SubscribeRewardedVideo() {
    pb::RewardedVideoEvents& events = rewardBasedVideo->Events();
    auto& ids = rewardedSubscriptions_;
    ids[0] = events.loaded.Subscribe([this] { HandleRewardBasedVideoLoaded(); });
    ids[1] = events.failedToLoad.Subscribe(
        [this](std::string_view m) { HandleRewardBasedVideoFailedToLoad(m); });
    ids[2] = events.opening.Subscribe([this] { HandleRewardBasedVideoOpened(); });
    ids[3] = events.started.Subscribe([this] { HandleRewardBasedVideoStarted(); });
    // The only rewarded-video handler given a reward: its type and amount are passed on unchanged.
    ids[4] = events.rewarded.Subscribe([this](std::string_view type, double amount) {
        HandleRewardBasedVideoRewarded(type, amount);
    });
    ids[5] = events.closed.Subscribe([this] { HandleRewardBasedVideoClosed(); });
    ids[6] = events.leftApplication.Subscribe([this] { HandleRewardBasedVideoLeftApplication(); });
}

// May be null, so callers check the result before using it; the same goes for placements.
pb::AdNetwork* AdsManager::network() const { return world().adNetwork(); }

pb::PlacementService* AdsManager::placements() const { return world().placements(); }

// Binds names to fields and operations. The three operations the Ask functions call take their
// names from Ops, so the declared name and the called one cannot drift apart; the others are
// spelled out here. Renaming one of those strings changes the name callers must use.
void AdsManager::Declare(pb::Declaration<AdsManager>& d) {
    d.Field("device", &AdsManager::device,
            "test phone: 0 galaxyE7, 1 J7, 2 galaxyTabA (any other: a placeholder id)")
        .Field("androidAdmobAppId", &AdsManager::androidAdmobAppId, "live network app id")
        .Field("androidAdmobBanner", &AdsManager::androidAdmobBanner, "live banner unit id")
        .Field("androidAdmobInterstitial", &AdsManager::androidAdmobInterstitial,
               "live interstitial unit id")
        .Field("androidAdmobRewarded", &AdsManager::androidAdmobRewarded,
               "live rewarded-video unit id")
        .Field("iosAdmobAppId", &AdsManager::iosAdmobAppId, "iOS live app id (not read)")
        .Field("iosAdmobBanner", &AdsManager::iosAdmobBanner, "iOS banner unit id (not read)")
        .Field("iosAdmobInterstitial", &AdsManager::iosAdmobInterstitial,
               "iOS interstitial unit id (not read)")
        .Field("iosAdmobRewarded", &AdsManager::iosAdmobRewarded,
               "iOS rewarded-video unit id (not read)")
        .Field("androidPlexaId", &AdsManager::androidPlexaId, "the game's placement-service id")
        .Field("iosPlexaId", &AdsManager::iosPlexaId, "iOS placement-service id (not read)")
        .Op("RequestBanner", &AdsManager::RequestBanner)
        .Op("RequestInterstitial", &AdsManager::RequestInterstitial)
        .Op("RequestPlexaAd", &AdsManager::RequestPlexaAd)
        .Op("RequestRewardBasedVideo", &AdsManager::RequestRewardBasedVideo)
        .Op(Ops::ShowBanner, &AdsManager::ShowBanner)
        .Op("HideBanner", &AdsManager::HideBanner)
        .Op("DesroyBanner", &AdsManager::DesroyBanner)
        .Op("ShowInterstitial", &AdsManager::ShowInterstitial)
        .Op("ShowPlexaAd", &AdsManager::ShowPlexaAd)
        .Op(Ops::ShowAlternateAd, &AdsManager::ShowAlternateAd)
        .Op("ShowAdMobRewardedAd", &AdsManager::ShowAdMobRewardedAd)
        .Op("ShowPlexaRewardedAd", &AdsManager::ShowPlexaRewardedAd)
        .Op(Ops::ShowRewardedVideoOnPriority, &AdsManager::ShowRewardedVideoOnPriority)
        .Op("GiveRewardedVideoRewardOnSuccessfullyComplete",
            &AdsManager::GiveRewardedVideoRewardOnSuccessfullyComplete)
        .Slot(&AdsManager::instance);
}

// The priority travels as an integer argument, so the enum's numeric values are what the operation
// receives. False means there is no manager or Call itself answered false.
bool AskRewardedVideo(AdsManager::Priority priority) {
    AdsManager* ads = AdsManager::instance.get();
    return ads != nullptr && ads->Call(AdsManager::Ops::ShowRewardedVideoOnPriority,
                                       pb::OpArg::Int(static_cast<int>(priority)));
}

// The null check comes first, so Call is reached only with a live manager; AskBanner works alike.
bool AskAlternateAd() {
    AdsManager* ads = AdsManager::instance.get();
    return ads != nullptr && ads->Call(AdsManager::Ops::ShowAlternateAd);
}

bool AskBanner() {
    AdsManager* ads = AdsManager::instance.get();
    return ads != nullptr && ads->Call(AdsManager::Ops::ShowBanner);
}

}  // namespace pullback
