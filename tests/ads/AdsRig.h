#pragma once
// A play scene with the ad manager on the engine's simulated advert services:
// the car rig (car, interface handler with its panels and flags, game
// manager), a chest room, and a wheel stand-in when the build has no wheel.

#include <string>
#include <string_view>
#include <vector>

#include "ads/AdsManager.h"
#include "car/CarRig.h"
#include "screens/RewardedBox.h"

namespace pullback::test {

// Answers the wheel's pay-out where the build has no prize wheel of its own.
class SpinProbe : public pb::Behaviour {
  public:
    static inline pb::Ref<SpinProbe> instance;
    static inline int videos = 0;
    void Init() override { instance = this; }
    void OnCompleteVideo() { ++videos; }
    static void Declare(pb::Declaration<SpinProbe>& d) {
        d.Op("OnCompleteVideo", &SpinProbe::OnCompleteVideo).Slot(&SpinProbe::instance);
    }
};

// The same manager in the build's other mode.
class TestModeAds : public AdsManager {
  public:
    TestModeAds() : AdsManager(Mode::Test) {}
};

// The four reward flags of UI_Handler, in the pay-out's order.
struct Flags {
    bool coin, key, revive, spin;
    friend bool operator==(const Flags&, const Flags&) = default;
};

class AdsRig : public CarRig {
  protected:
    AdsRig() {
        if (registry.Find("SpinWheel") == nullptr) {
            registry.Register<SpinProbe>("SpinWheel");
        }
        registry.Register<TestModeAds>("TestModeAds");
        SpinProbe::videos = 0;
        network.SetObserver([this](std::string_view, std::string_view what) {
            adLines.push_back("network: " + std::string(what));
        });
        placements.SetObserver([this](std::string_view, std::string_view what) {
            adLines.push_back("placements: " + std::string(what));
        });
        room = &Add<RewardedBox>(Object("ChestRoom"));
        world.AddComponent(Object("Wheel"), *registry.Find("SpinWheel"));
    }
    // The world goes after this rig's members; what its teardown tells the observers is not kept.
    ~AdsRig() override {
        network.SetObserver({});
        placements.SetObserver({});
    }

    // A manager with the game's live identifiers, initialised; it starts with the next frame.
    template <class T = AdsManager>
    T& Manager() {
        pb::SceneObject& o = Object("AdsManager");
        o.SetActive(false);  // scene data is set before Init
        T& ads = Add<T>(o);
        ads.androidAdmobAppId = "live-app";
        ads.androidAdmobBanner = "live-banner";
        ads.androidAdmobInterstitial = "live-interstitial";
        ads.androidAdmobRewarded = "live-rewarded";
        ads.iosAdmobAppId = "ios-app";
        ads.iosAdmobBanner = "ios-banner";
        ads.iosAdmobInterstitial = "ios-interstitial";
        ads.iosAdmobRewarded = "ios-rewarded";
        ads.androidPlexaId = "plexa-live";
        ads.iosPlexaId = "ios-plexa";
        o.SetActive(true);
        manager = &ads;
        return ads;
    }
    // Begin, then long enough for every advert of the default set-up to fill.
    AdsManager& Started() {
        AdsManager& ads = manager != nullptr ? *manager : Manager();
        Seconds(1);
        return ads;
    }

    // The car crashed at a hurdle and the revive panel is up.
    void Crash() {
        StartRun();
        carObj->SetPosition({1.17f, -3.62f, 250});
        pb::SceneObject& hazard = Zone("Hurdle", "Hazard");
        Enter(hazard);
        Frames(1);
        ASSERT_TRUE(GameManager::checkOver);
        ASSERT_TRUE(Shown(revivePanel));
    }

    Flags FlagsNow() const {
        return {ui->clickAdCoin, ui->clickKey, ui->clickRevive, ui->clickSpin};
    }
    void SetFlags(Flags f) const {
        ui->clickAdCoin = f.coin;
        ui->clickKey = f.key;
        ui->clickRevive = f.revive;
        ui->clickSpin = f.spin;
    }

    // Placement readiness: filled at once, never, or after some seconds.
    void Placement(const char* name, bool fills, double delay = 0) {
        pb::SimulatedAdConfig config;
        config.loadDelay = delay;
        if (!fills) {
            config.failure = "no fill";
        }
        placements.Configure(name, config);
    }
    void NetworkFails(pb::AdKind kind, const char* message = "no fill") {
        pb::SimulatedAdConfig config = network.Config(kind);
        config.failure = message;
        network.Configure(kind, config);
    }

    int Count(const std::vector<std::string>& lines, const std::string& line) const {
        int n = 0;
        for (const std::string& l : lines) {
            n += l == line ? 1 : 0;
        }
        return n;
    }
    bool Logged(const std::string& line) const { return Count(logLines, line) > 0; }

    AdsManager* manager = nullptr;
    RewardedBox* room = nullptr;
    std::vector<std::string> adLines;
};

}  // namespace pullback::test
