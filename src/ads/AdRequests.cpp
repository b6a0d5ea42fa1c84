/*
 * Lets callers ask for an advert without holding the manager: the functions look up the current
 * AdsManager and pass the request on through Call, answering false when there is none.
 */
#include "ads/AdsManager.h"

namespace pullback {

bool AskRewardedVideo(AdsManager::Priority priority) {
    AdsManager* ads = AdsManager::instance.get();
    return ads != nullptr && ads->Call(AdsManager::ShowRewardedVideoOnPriority,
                                       pb::OpArg::Int(static_cast<int>(priority)));
}

bool AskAlternateAd() {
    AdsManager* ads = AdsManager::instance.get();
    return ads != nullptr && ads->Call(AdsManager::ShowAlternateAd);
}

bool AskBanner() {
    AdsManager* ads = AdsManager::instance.get();
    return ads != nullptr && ads->Call(AdsManager::ShowBanner);
}

}  // namespace pullback
