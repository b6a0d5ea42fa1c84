// After the run: the panels that follow a finish, one after another, and the
// revive that a watched video buys after a crash.

#include "ads/AdsManager.h"
#include "boot/GameManager.h"
#include "boot/SavedKeys.h"
#include "car/CarSteps.h"
#include "car/LockSets.h"
#include "car/PlayerCar.h"
#include "platform/core/World.h"
#include "platform/store/ProgressStore.h"
#include "screens/Shop.h"
#include "screens/UI_Handler.h"
#include "screens/Widgets.h"

namespace pullback {

namespace {

using carsteps::SwitchCamera;
using widgets::Show;

constexpr double kChestPanelDelay = 0.5;
constexpr double kSpinPanelDelay = 2;
constexpr double kCompletePanelDelay = 3;
constexpr double kCarPanelDelay = 1;
constexpr int kCarPanelCoins = 500;
// A car that fell into a gap restarts this much further back than the
// revive position (which already lies before the gap).
constexpr float kAfterGapBack = 150;

void ShowPanel(pb::Ref<pb::SceneObject> UI_Handler::*panel, bool shown) {
    if (UI_Handler* ui = UI_Handler::instance.get()) {
        Show(ui->*panel, shown);
    }
}

}  // namespace

pb::Sequence PlayerCar::ActiveChestPanel() {
    co_await pb::Wait{kChestPanelDelay};
    ShowPanel(&UI_Handler::chestboxpanel, true);
}

pb::Sequence PlayerCar::ActiveSpinPanel() {
    co_await pb::Wait{kSpinPanelDelay};
    ShowPanel(&UI_Handler::spinpanel, true);
}

pb::Sequence PlayerCar::ActiveCarPanel() {
    co_await pb::Wait{kCarPanelDelay};
    ShowPanel(&UI_Handler::Shoppanel, true);
}

pb::Sequence PlayerCar::ActiveComplete() {
    // Runs on the chest's behaviour: the car is reached through a reference
    // that reads empty should it be gone by then.
    const pb::Ref<PlayerCar> self(this);
    co_await pb::Wait{kCompletePanelDelay};
    ShowPanel(&UI_Handler::completepanel, true);
    PlayerCar* car = self.get();
    const Shop* shop = Shop::Instance.get();
    if (car == nullptr || shop == nullptr || shop->Lock.empty()) {
        co_return;
    }
    if (car->world().store().GetInt(keys::Coin) >= kCarPanelCoins) {
        car->StartSequence("ActiveCarPanel", car->ActiveCarPanel());
    }
}

void PlayerCar::ResetPlayerPos() {
    if (UI_Handler* ui = UI_Handler::instance.get()) {
        ui->clickRevive = true;
    }
    // The video's pay-out calls resetcar; without an ad manager nothing follows.
    AskRewardedVideo(AdsManager::Priority::Plexa);
}

void PlayerCar::ReviveMiss() {
    if (UI_Handler* ui = UI_Handler::instance.get()) {
        Show(ui->revivepanel, false);
        Show(ui->failPanel, true);
        Show(ui->gamePanel, false);
    }
}

void PlayerCar::resetcar() {
    if (const GameManager* gm = GameManager::instance.get()) {
        pb::Vec3 at = gm->resetPos;
        if (hitemptyspace) {
            at.z -= kAfterGapBack;
        }
        object().SetPosition(at);
    }
    object().SetRotation(pb::Quat::Identity());
    // checkstart is still set: the run is live again.
    GameManager::checkOver = false;
    if (pb::SceneObject* hazard = lasthitObj.get()) {
        if (pb::BoxCollider* box = hazard->Get<pb::BoxCollider>()) {
            box->SetTrigger(true);
        } else {
            world().log().Error("PlayerCar: the hazard \"" + hazard->name() +
                                "\" has no box collider to pass through");
        }
    }
    ShowPanel(&UI_Handler::revivepanel, false);
    // Kinematic, gravity and velocity stay as the crash left them: the car
    // waits where it is put until the next launch.
    if (pb::PhysicsBody* body = rb.get()) {
        ApplyLocks(*body, locks::Road);
    }
    // A paid revive must leave a car that can drive on: one still flying from
    // the take-off before a gap ignores every touch, and a launch over a ground
    // the fall made a trigger would sink through the road again.
    InAir = false;
    carsteps::SetGroundTrigger(world(), false);
    object().SetActive(true);
    SwitchCamera(world(), true);
}

}  // namespace pullback
