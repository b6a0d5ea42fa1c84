#pragma once
// Owns all advertising for the whole launch: sets up the advert network and
// the placement service, keeps a banner, an interstitial and the network's
// shared rewarded video loaded, shows them, and hands the reward of a watched
// video to whichever features asked for it (their flags on UI_Handler).
// Set-up and loading are in AdsManager.cpp, showing and the event handlers in
// AdsManagerShow.cpp.
//
// Callers reach the operations by name through the slot (Component::Call),
// with the helpers at the end of this file, so they need nothing more from it.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdRequest.h"
#include "platform/ads/PlacementService.h"
#include "platform/core/Behaviour.h"

namespace pullback {

class AdsManager : public pb::Behaviour {
  public:
    enum class Mode : std::int32_t { Live = 0, Test = 1 };
    enum class Priority : std::int32_t { Plexa = 0, Admob = 1 };
    enum class TestingDevice : std::int32_t { galaxyE7 = 0, J7 = 1, galaxyTabA = 2 };

    // The names callers use with Component::Call, with their arguments.
    struct Ops {
        static constexpr const char* ShowRewardedVideoOnPriority =
            "ShowRewardedVideoOnPriority";  // int: a Priority
        static constexpr const char* ShowAlternateAd = "ShowAlternateAd";
        static constexpr const char* ShowBanner = "ShowBanner";
    };

    static inline pb::Ref<AdsManager> instance;

    // The build's mode: Live unless the build defines PULLBACK_AD_TEST_MODE.
    AdsManager();
    ~AdsManager() override;

  private:
    std::unique_ptr<pb::Banner> bannerView;
    std::unique_ptr<pb::Interstitial> interstitial;
    pb::RewardedVideo* rewardBasedVideo = nullptr;
    pb::AdRequest video_request;
    int counter = 0;
    Mode gameMode = Mode::Live;

  public:
    TestingDevice device = TestingDevice::galaxyE7;

  private:
    bool isTestMode = false;

  public:
    std::string androidAdmobAppId;
    std::string androidAdmobBanner;
    std::string androidAdmobInterstitial;
    std::string androidAdmobRewarded;

  private:
    std::string androidAdmobTestAppId;
    std::string androidAdmobTestBanner;
    std::string androidAdmobTestInterstitial;
    std::string androidAdmobTestRewarded;

  public:
    // Held for an iOS build; this build never reads them.
    std::string iosAdmobAppId;
    std::string iosAdmobBanner;
    std::string iosAdmobInterstitial;
    std::string iosAdmobRewarded;

  private:
    std::string iosAdmobTestAppId;
    std::string iosAdmobTestBanner;
    std::string iosAdmobTestInterstitial;
    std::string iosAdmobTestRewarded;
    std::string rewardedPlacementId = "rewardedVideo";
    std::string videoPlacementId = "video";

  public:
    std::string androidPlexaId;
    std::string iosPlexaId;

  private:
    std::string appId;
    std::string adUnitIdBanner;
    std::string adUnitIdInterstitial;
    std::string adUnitIdRewarded;
    std::string deviceID;
    bool check = false;

  public:
    void Init() override;
    void Begin() override;
    void OnDetach() override;

    void RequestBanner();
    void RequestInterstitial();
    void RequestPlexaAd();
    void RequestRewardBasedVideo();

    void ShowBanner();
    void HideBanner();
    void DesroyBanner();
    void ShowInterstitial();
    void ShowPlexaAd();
    void ShowAlternateAd();
    void ShowAdMobRewardedAd();
    void ShowPlexaRewardedAd();
    // Any value other than a Priority asks for nothing.
    void ShowRewardedVideoOnPriority(int P);
    void GiveRewardedVideoRewardOnSuccessfullyComplete();

    // For tests and tools: what the manager holds.
    Mode mode() const { return gameMode; }
    bool testMode() const { return isTestMode; }
    int alternateCounter() const { return counter; }
    bool rewardGuard() const { return check; }
    const std::string& testDeviceId() const { return deviceID; }
    const std::string& testAppId() const { return androidAdmobTestAppId; }
    const pb::AdRequest& videoRequest() const { return video_request; }
    bool hasBanner() const { return bannerView != nullptr; }

    static void Declare(pb::Declaration<AdsManager>& d);

  protected:
    // For a test build of the other mode; scene data never chooses it.
    explicit AdsManager(Mode mode);

  private:
    void SetUpTestIds();
    void SetTestDeviceID();
    pb::AdRequest CreateAdRequest() const;

    pb::Sequence ShowAdWhenReady();
    pb::Sequence WaitForPlexaRewardedAd();
    void HandleShowResultPlexa(pb::ShowResult result);

    void HandleAdLoaded();
    void HandleAdFailedToLoad(std::string_view message);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleAdLeftApplication();
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(std::string_view message);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleInterstitialLeftApplication();
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(std::string_view message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoRewarded(std::string_view type, double amount);
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoLeftApplication();

    void SubscribeBanner();
    void SubscribeInterstitial();
    void SubscribeRewardedVideo();
    void ClearRewardFlags() const;
    void Info(std::string_view text) const;

    pb::AdNetwork* network() const;
    pb::PlacementService* placements() const;

    // The rewarded video is the network's: the manager unsubscribes when it goes.
    std::array<std::uint32_t, 7> rewardedSubscriptions_{};
};

// Asks the ad manager for a rewarded video with the given priority; false
// when there is no manager (the request is then simply dropped).
bool AskRewardedVideo(AdsManager::Priority priority);
// The same for one full-screen advert and the banner.
bool AskAlternateAd();
bool AskBanner();

}  // namespace pullback
