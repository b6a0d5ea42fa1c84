// The showing side of the ad manager: banner operations, the alternation of
// full-screen adverts, the choice of service for a rewarded video, the event
// handlers with their log lines, and the pay-out of a watched video.
//
// A reward is paid only from a video watched to the end: the network's first
// rewarded event of a showing (`check` holds off any repeat until the next
// opening) or the placement service's Finished result.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ads/AdsManager.h"
#include "boot/GameManager.h"
#include "boot/SavedKeys.h"
#include "boot/SavedNumbers.h"
#include "car/PlayerCar.h"
#include "platform/core/World.h"
#include "platform/store/ProgressStore.h"
#include "screens/RewardedBox.h"
#include "screens/UI_Handler.h"
#include "screens/Widgets.h"

namespace pullback {

namespace {

constexpr double kVideoPlacementPoll = 0.25;
constexpr int kCoinVideoReward = 20;

// The shortest text that reads back as the same number, without an exponent
// below 1e15 ("10", "2.5", "1e+20").
std::string NumberText(double value) {
    char text[32];
    int digits = 1;
    for (; digits < 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) {
            break;
        }
    }
    const double size = std::fabs(value);
    if (size >= 1 && size < 1e15) {
        digits = std::max(digits, static_cast<int>(std::floor(std::log10(size))) + 1);
    }
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

// A revive asked for but declined since (or already done) is no longer owed:
// paying it later would bring the car back to life under the fail panel.
bool ReviveStillOffered(const UI_Handler& ui) {
    if (const pb::SceneObject* panel = ui.revivepanel.get()) {
        return panel->activeInHierarchy();
    }
    return GameManager::checkOver;
}

// The wheel is reached by name so the pay-out works whether or not the build has it.
void CompleteSpinVideo(const pb::World& world) {
    if (const pb::TypeInfo* wheel = world.registry().Find("SpinWheel")) {
        if (wheel->slot) {
            if (pb::Component* spin = wheel->slot()) {
                spin->Call("OnCompleteVideo");
            }
        }
    }
}

}  // namespace

void AdsManager::ShowBanner() {
    if (bannerView) {
        bannerView->Show();
    }
}

void AdsManager::HideBanner() {
    if (bannerView) {
        bannerView->Hide();
    }
}

void AdsManager::DesroyBanner() {
    if (bannerView) {
        bannerView->Destroy();
        bannerView.reset();
    }
}

void AdsManager::ShowInterstitial() {
    if (interstitial && interstitial->IsLoaded()) {
        interstitial->Show();
    } else {
        RequestInterstitial();
    }
}

void AdsManager::ShowPlexaAd() { StartSequence(ShowAdWhenReady()); }

void AdsManager::ShowAlternateAd() {
    // A turn is used up even when nothing can be shown.
    if (counter != 0) {
        counter = 0;
        StartSequence(ShowAdWhenReady());
    } else {
        counter = 1;
        ShowInterstitial();
    }
}

void AdsManager::ShowAdMobRewardedAd() {
    if (rewardBasedVideo != nullptr && rewardBasedVideo->IsLoaded()) {
        rewardBasedVideo->Show();
    } else {
        RequestRewardBasedVideo();
    }
}

void AdsManager::ShowPlexaRewardedAd() { StartSequence(WaitForPlexaRewardedAd()); }

void AdsManager::ShowRewardedVideoOnPriority(int P) {
    if (P == static_cast<int>(Priority::Plexa)) {
        // Readiness of "video" decides, though "rewardedVideo" is what gets shown.
        const pb::PlacementService* service = placements();
        if (service != nullptr && service->IsReady(videoPlacementId)) {
            StartSequence(WaitForPlexaRewardedAd());
        } else {
            ShowAdMobRewardedAd();
        }
    } else if (P == static_cast<int>(Priority::Admob)) {
        if (rewardBasedVideo != nullptr && rewardBasedVideo->IsLoaded()) {
            ShowAdMobRewardedAd();
        } else {
            StartSequence(WaitForPlexaRewardedAd());
            RequestRewardBasedVideo();
        }
    }
}

pb::Sequence AdsManager::ShowAdWhenReady() {
    // No limit on the waits: the placement shows whenever it fills.
    while (true) {
        pb::PlacementService* service = placements();
        if (service == nullptr) {
            co_return;
        }
        if (service->IsReady(videoPlacementId)) {
            service->Show(videoPlacementId);
            co_return;
        }
        co_await pb::Wait{kVideoPlacementPoll};
    }
}

pb::Sequence AdsManager::WaitForPlexaRewardedAd() {
    while (true) {
        pb::PlacementService* service = placements();
        if (service == nullptr) {
            co_return;
        }
        if (service->IsReady(rewardedPlacementId)) {
            // The service may call back after this manager is gone.
            service->Show(rewardedPlacementId,
                          [self = pb::Ref<AdsManager>(this)](pb::ShowResult r) {
                              if (AdsManager* manager = self.get()) {
                                  manager->HandleShowResultPlexa(r);
                              }
                          });
            co_return;
        }
        co_await pb::NextFrame{};
    }
}

void AdsManager::HandleShowResultPlexa(pb::ShowResult result) {
    switch (result) {
        case pb::ShowResult::Failed:
            world().log().Error("The ad failed to be shown.");
            ClearRewardFlags();
            break;
        case pb::ShowResult::Skipped:
            // The flags stay: the next video watched to the end pays them.
            Info("The ad was skipped before reaching the end.");
            break;
        case pb::ShowResult::Finished:
            Info("The ad was successfully shown.");
            GiveRewardedVideoRewardOnSuccessfullyComplete();
            break;
    }
}

void AdsManager::GiveRewardedVideoRewardOnSuccessfullyComplete() {
    UI_Handler* ui = UI_Handler::instance.get();
    if (ui == nullptr) {
        return;
    }
    if (ui->clickAdCoin) {
        widgets::SetNumber(ui->cointext, saved::Add(world().store(), keys::Coin, kCoinVideoReward));
        ui->clickAdCoin = false;
    }
    if (ui->clickKey) {
        if (RewardedBox* room = RewardedBox::instance.get()) {
            room->OnComplete();
        }
        ui->clickKey = false;
    }
    if (ui->clickRevive) {
        if (PlayerCar* car = PlayerCar::instance.get(); car != nullptr && ReviveStillOffered(*ui)) {
            car->resetcar();
        }
        ui->clickRevive = false;
    }
    if (ui->clickSpin) {
        CompleteSpinVideo(world());
        ui->clickSpin = false;
    }
}

void AdsManager::ClearRewardFlags() const {
    if (UI_Handler* ui = UI_Handler::instance.get()) {
        ui->clickAdCoin = false;
        ui->clickKey = false;
        ui->clickRevive = false;
        ui->clickSpin = false;
    }
}

void AdsManager::Info(std::string_view text) const { world().log().Info(text); }

// --- banner

void AdsManager::HandleAdLoaded() { Info("HandleAdLoaded event received"); }

void AdsManager::HandleAdFailedToLoad(std::string_view message) {
    Info("HandleFailedToReceiveAd event received with message: " + std::string(message));
}

void AdsManager::HandleAdOpened() { Info("HandleAdOpened event received"); }

void AdsManager::HandleAdClosed() { Info("HandleAdClosed event received"); }

void AdsManager::HandleAdLeftApplication() { Info("HandleAdLeftApplication event received"); }

// --- interstitial

void AdsManager::HandleInterstitialLoaded() { Info("HandleInterstitialLoaded event received"); }

void AdsManager::HandleInterstitialFailedToLoad(std::string_view message) {
    Info("HandleInterstitialFailedToLoad event received with message: " + std::string(message));
}

void AdsManager::HandleInterstitialOpened() { Info("HandleInterstitialOpened event received"); }

void AdsManager::HandleInterstitialClosed() { Info("HandleInterstitialClosed event received"); }

void AdsManager::HandleInterstitialLeftApplication() {
    Info("HandleInterstitialLeftApplication event received");
}

// --- rewarded video

void AdsManager::HandleRewardBasedVideoLoaded() {
    Info("HandleRewardBasedVideoLoaded event received");
}

void AdsManager::HandleRewardBasedVideoFailedToLoad(std::string_view message) {
    Info("HandleRewardBasedVideoFailedToLoad event received with message: " + std::string(message));
    ClearRewardFlags();
    // At once, with no pause, after every failure.
    RequestRewardBasedVideo();
}

void AdsManager::HandleRewardBasedVideoOpened() {
    Info("HandleRewardBasedVideoOpened event received");
    check = false;
}

void AdsManager::HandleRewardBasedVideoStarted() {
    Info("HandleRewardBasedVideoStarted event received");
}

void AdsManager::HandleRewardBasedVideoRewarded(std::string_view type, double amount) {
    Info("HandleRewardBasedVideoRewarded event received for " + NumberText(amount) + " " +
         std::string(type));
    if (check) {
        return;
    }
    check = true;
    GiveRewardedVideoRewardOnSuccessfullyComplete();
    RequestRewardBasedVideo();
}

void AdsManager::HandleRewardBasedVideoClosed() {
    Info("HandleRewardBasedVideoClosed event received");
    RequestRewardBasedVideo();
}

void AdsManager::HandleRewardBasedVideoLeftApplication() {
    Info("HandleRewardBasedVideoLeftApplication event received");
}

}  // namespace pullback
