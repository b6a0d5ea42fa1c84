#pragma once
// The ad manager's slot and the names callers use. The manager itself comes
// with the advertising feature; until a scene holds one the slot stays empty
// and every advert step is skipped. Callers reach its operations by name
// (Component::Call), so they need nothing more from it than this.

#include <cstdint>

#include "platform/core/Behaviour.h"

namespace pullback {

class AdsManager : public pb::Behaviour {
  public:
    enum class Priority : std::int32_t { Plexa = 0, Admob = 1 };
    static inline pb::Ref<AdsManager> instance;

    // Operation names, with their arguments.
    static constexpr const char* ShowRewardedVideoOnPriority =
        "ShowRewardedVideoOnPriority";  // int
    static constexpr const char* ShowAlternateAd = "ShowAlternateAd";
    static constexpr const char* ShowBanner = "ShowBanner";
};

// Asks the ad manager for a rewarded video with the given priority; false
// when there is no manager (the request is then simply dropped).
bool AskRewardedVideo(AdsManager::Priority priority);
// The same for one full-screen advert and the banner.
bool AskAlternateAd();
bool AskBanner();

}  // namespace pullback
