/*
 * Registers the two advert components, so that a ComponentRegistry can find them by name.
 */
#include "ads/AdsManager.h"
#include "ads/ShowAd.h"
#include "boot/GameTypes.h"
#include "platform/content/ComponentRegistry.h"

namespace pullback {

void RegisterAdTypes(pb::ComponentRegistry& registry) {
    registry.Register<AdsManager>("AdsManager");
    registry.Register<ShowAd>("ShowAd");
}

}  // namespace pullback
