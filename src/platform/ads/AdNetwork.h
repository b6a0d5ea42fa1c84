#pragma once
// The mobile advert network as the game sees it: initialised once with the
// app's identifier, it makes banners and interstitials for unit identifiers
// and holds one rewarded video shared by everybody who asks for it. Adverts are
// loaded by an AdRequest and report through their events, which are raised on
// the game thread from inside the network's own calls and frame step. Message
// and reward-type texts passed to a handler are valid only during the call.

#include <memory>
#include <string_view>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdRequest.h"

namespace pb {

// SmartBanner spans the screen's width at a height the network picks for the screen.
enum class BannerSize { Standard, SmartBanner };
enum class BannerPosition { Top, Bottom };

struct AdEvents {
    AdEvent<> loaded;
    AdEvent<std::string_view> failedToLoad;  // the message says why
    AdEvent<> opening;                       // the advert takes the screen (or opens, for a banner)
    AdEvent<> closed;                        // the player is back in the game
    AdEvent<> leftApplication;               // the player tapped through to the advertiser
};

struct RewardedVideoEvents : AdEvents {
    AdEvent<> started;                           // playback began, after opening
    AdEvent<std::string_view, double> rewarded;  // reward type and amount
};

class Banner {
  public:
    virtual ~Banner() = default;
    virtual void Load(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Takes the banner off the screen for good; later calls on it do nothing.
    virtual void Destroy() = 0;
    virtual AdEvents& Events() = 0;
};

class Interstitial {
  public:
    virtual ~Interstitial() = default;
    virtual void Load(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    // Uses the loaded advert up: another must be loaded before the next show.
    virtual void Show() = 0;
    virtual void Destroy() = 0;
    virtual AdEvents& Events() = 0;
};

class RewardedVideo {
  public:
    virtual ~RewardedVideo() = default;
    virtual void Load(const AdRequest& request, std::string_view unitId) = 0;
    virtual bool IsLoaded() const = 0;
    // Uses the loaded video up: it must be loaded again before the next show.
    virtual void Show() = 0;
    virtual RewardedVideoEvents& Events() = 0;
};

class AdNetwork {
  public:
    AdNetwork() = default;
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;
    virtual ~AdNetwork() = default;

    virtual void Initialize(std::string_view appId) = 0;
    // The caller owns the advert; dropping it destroys the advert.
    virtual std::unique_ptr<Banner> CreateBanner(std::string_view unitId, BannerSize size,
                                                 BannerPosition position) = 0;
    virtual std::unique_ptr<Interstitial> CreateInterstitial(std::string_view unitId) = 0;
    // The same object on every call, owned by the network.
    virtual RewardedVideo& GetRewardedVideo() = 0;
};

}  // namespace pb
