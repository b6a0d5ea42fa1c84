/*
 * Turns an activation into an AskAlternateAd request when the saved level is 3 or more.
 */
#include "ads/ShowAd.h"

#include "ads/AdsManager.h"
#include "boot/SavedKeys.h"
#include "platform/core/World.h"
#include "platform/store/ProgressStore.h"

namespace pullback {

void ShowAd::Activate() {
    if (world().store().GetInt(keys::Level) > 2) {
        AskAlternateAd();
    }
}

}  // namespace pullback
