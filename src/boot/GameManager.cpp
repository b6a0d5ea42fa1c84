/*
 * Starts a play scene and relays touches to the car. Begin clears the static run flags, which
 * outlive scenes, before it sets up labels, sky, music and banner. The Btn operations look the car
 * up through its slot on each touch and pass nothing on when there is none. On levels 1 to 5 they
 * also drive two hint labels held by UI_Handler: a press hides both, and the first release shows
 * the stop hint.
 */
#include "boot/GameManager.h"

#include "ads/AdsManager.h"
#include "audio/Sfx.h"
#include "boot/SavedKeys.h"
#include "boot/SavedNumbers.h"
#include "boot/Sounds.h"
#include "car/PlayerCar.h"
#include "platform/content/Declaration.h"
#include "platform/core/World.h"
#include "platform/store/ProgressStore.h"
#include "screens/UI_Handler.h"
#include "screens/Widgets.h"
#include "world/LevelManager.h"

namespace pullback {

namespace {

// The pull and stop hints belong to the first five levels only.
bool HintLevel(const pb::World& world) {
    const int level = LevelManager::PlayedLevel(world);
    return level >= 1 && level <= 5;
}

// Switches the label's whole object on or off; an unset label is skipped.
void ShowLabel(const pb::Ref<pb::Text>& label, bool shown) {
    if (pb::Text* text = label.get()) {
        text->object().SetActive(shown);
    }
}

}  // namespace

// A slot already held by another live manager is left alone, so the first one stays reachable
// through instance.
void GameManager::Init() {
    if (!instance) {
        instance = this;
    }
}

void GameManager::Begin() {
    checkOver = false;
    checkComplete = false;
    checkstart = false;

    const int level = LevelManager::PlayedLevel(world());
    widgets::SetNumber(Currentleveltext, level);
    widgets::SetNumber(Nextleveltext, saved::Saturated(level, 1));

    // A scene without sky materials keeps the sky its settings name; that is
    // a content choice, not a fault, so nothing is logged.
    if (!skybox_Mat.empty()) {
        // The index relies on Range leaving out its upper bound: with 3 materials, i is 0, 1 or 2.
        const int i = world().random().Range(0, static_cast<int>(skybox_Mat.size()));
        world().settings().sky = skybox_Mat[static_cast<std::size_t>(i)];
    }

    // Already playing from an earlier scene: the registry does not restart it.
    sfx::Play(sounds::Bg);

    if (level > 2) {
        AskBanner();
    }
}

void GameManager::BtnDown() {
    if (PlayerCar* car = PlayerCar::instance.get()) {
        car->FingerDown();
    }
    // The car has had its touch by now; outside levels 1 to 5 only the hints are skipped.
    if (!HintLevel(world())) {
        return;
    }
    if (UI_Handler* ui = UI_Handler::instance.get()) {
        ShowLabel(ui->pulltext, false);
        ShowLabel(ui->stoptext, false);
    }
}

void GameManager::BtnMove() {
    if (PlayerCar* car = PlayerCar::instance.get()) {
        car->FingerMove();
    }
}

void GameManager::BtnUp() {
    if (PlayerCar* car = PlayerCar::instance.get()) {
        car->FingerUp();
    }
    if (once || !HintLevel(world())) {
        return;
    }
    if (UI_Handler* ui = UI_Handler::instance.get()) {
        ShowLabel(ui->stoptext, true);
    }
    // Spent even when there is no UI_Handler, so the stop hint gets one try per manager; the next
    // press hides it for good.
    once = true;
}

void GameManager::BtnMoveStop() {
    if (PlayerCar* car = PlayerCar::instance.get()) {
        car->FingerStop();
    }
}

void GameManager::Declare(pb::Declaration<GameManager>& d) {
    d.Field("Currentleveltext", &GameManager::Currentleveltext, "label: the saved level")
        .Field("Nextleveltext", &GameManager::Nextleveltext, "label: the saved level plus one")
        .Field("goodjobtext", &GameManager::goodjobtext, "praise banners, one shown at random")
        .Field("skybox_Mat", &GameManager::skybox_Mat, "sky materials; one is picked per scene")
        .Field("lights", &GameManager::lights, "the car's brake-light sprites")
        .Field("resetPos", &GameManager::resetPos, "where a revived car is put back")
        .Op("BtnDown", &GameManager::BtnDown)
        .Op("BtnMove", &GameManager::BtnMove)
        .Op("BtnUp", &GameManager::BtnUp)
        .Op("BtnMoveStop", &GameManager::BtnMoveStop)
        .Slot(&GameManager::instance);
}

}  // namespace pullback
