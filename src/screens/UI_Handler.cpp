/*
 * Connects the play scene's panels, labels and progress bar to the saved balances and to the run's
 * state. Init fills in missing balances before Begin reads them for the labels; Begin also
 * schedules getEndPoint, which finds the car and the win point that Tick needs to move the bar.
 * Btn_Click turns a button's name into panel changes, a scene load or an advert request. Other
 * screens reach the panels through the static instance.
 */
#include "screens/UI_Handler.h"

#include <string>

#include "ads/AdsManager.h"
#include "boot/GameManager.h"
#include "boot/SavedKeys.h"
#include "boot/Scenes.h"
#include "boot/Tags.h"
#include "boot/Tutorial.h"
#include "platform/content/Declaration.h"
#include "platform/core/World.h"
#include "platform/store/ProgressStore.h"
#include "screens/Widgets.h"
#include "world/LevelManager.h"

namespace pullback {

namespace {

using widgets::SetNumber;
using widgets::Show;

}  // namespace

// The first handler keeps the instance slot while it is filled. Only absent keys are written, so a
// saved balance, even one of 0, is left as it is.
void UI_Handler::Init() {
    if (!instance) {
        instance = this;
    }
    pb::ProgressStore& store = world().store();
    for (const char* key : {keys::Coin, keys::Star, keys::Key}) {
        if (!store.HasKey(key)) {
            store.SetInt(key, 0);
        }
    }
}

void UI_Handler::Begin() {
    // The star label keeps its scene text until the first star is picked up.
    SetNumber(cointext, world().store().GetInt(keys::Coin));
    SetNumber(keytext, world().store().GetInt(keys::Key));
    // The call is made by name, so the string has to match the one declared for getEndPoint in
    // Declare.
    ScheduleCall("getEndPoint", 0.2);
}

// Both references are stored even when a lookup fails; Tick tests them and leaves the bar alone
// until both are there.
void UI_Handler::getEndPoint() {
    pb::SceneObject* car = world().FindWithTag(tags::Car);
    pb::SceneObject* winPoint = world().Find("PlayerWinPoint");
    player = car;
    endPoint = winPoint;
    // Without both the bar keeps what the scene gave it.
    if (car != nullptr && winPoint != nullptr) {
        if (pb::Slider* bar = slider.get()) {
            // The bar works in world z: with the win point at z 200 and a minimum of 0, a car at z
            // 50 stands at a quarter.
            bar->maxValue = winPoint->position().z;
        }
    }
}

void UI_Handler::Tick() {
    if (!GameManager::Live()) {
        return;
    }
    pb::Slider* bar = slider.get();
    const pb::SceneObject* car = player.get();
    if (bar != nullptr && car != nullptr && endPoint) {
        bar->value = car->position().z;
    }
}

// A name that matches no branch does nothing, so the strings must equal the ones the scene's
// buttons pass.
void UI_Handler::Btn_Click(const std::string& name) {
    const pb::ProgressStore& store = world().store();
    if (name == "Play") {
        Show(startPanel, false);
        Show(gamePanel, true);
        GameManager::checkstart = true;
        Show(keyShow, true);
        if (InTutorial(store)) {
            Show(tutorialFirsttext, true);
        }
        const int level = LevelManager::PlayedLevel(world());
        // The label's object is switched on here, its text is not changed; from level 6 on it
        // stays as it was.
        if (level >= 1 && level <= 5) {
            if (pb::Text* hint = pulltext.get()) {
                hint->object().SetActive(true);
            }
        }
    } else if (name == "Restart") {
        // The tutorial has its own scene and returns before the advert check, so restarting it
        // never asks for an advert here.
        if (InTutorial(store)) {
            world().LoadScene(scenes::Tutorial);
            return;
        }
        // The scene loads at once; the advert does not hold it up.
        if (LevelManager::PlayedLevel(world()) >= 3) {
            AskAlternateAd();
        }
        world().LoadScene(scenes::Game);
    } else if (name == "Back") {
        // The shop can also be left after play has begun, and then the start panel must not come
        // back over the run.
        if (!GameManager::checkstart) {
            Show(startPanel, true);
        }
        Show(Shoppanel, false);
    } else if (name == "WatchVideoCoin") {
        // Raised before the request, so the flag already names the asking feature when the video's
        // outcome is handled.
        clickAdCoin = true;
        AskRewardedVideo(AdsManager::Priority::Plexa);
    }
}

// Puts the time scale back to normal speed, whatever value it was set to.
void UI_Handler::time_remuse() { world().SetTimeScale(1); }

void UI_Handler::Declare(pb::Declaration<UI_Handler>& d) {
    d.Field("startPanel", &UI_Handler::startPanel, "start screen with the play button")
        .Field("gamePanel", &UI_Handler::gamePanel, "in-run screen: HUD and touch area")
        .Field("failPanel", &UI_Handler::failPanel, "screen of a failed run")
        .Field("completepanel", &UI_Handler::completepanel, "screen of a completed level")
        .Field("chestboxpanel", &UI_Handler::chestboxpanel, "the key chest room")
        .Field("Shoppanel", &UI_Handler::Shoppanel, "the car shop")
        .Field("revivepanel", &UI_Handler::revivepanel, "offer to revive by a video")
        .Field("spinpanel", &UI_Handler::spinpanel, "the prize wheel")
        .Field("perfecttext", &UI_Handler::perfecttext, "tutorial perfect-shot message")
        .Field("tutorialFirsttext", &UI_Handler::tutorialFirsttext, "first tutorial prompt")
        .Field("tutorialtouchtext", &UI_Handler::tutorialtouchtext, "prompt to touch the screen")
        .Field("tutorialtext", &UI_Handler::tutorialtext, "prompt over a stretch of road")
        .Field("tutorialstoptext", &UI_Handler::tutorialstoptext, "prompt at the perfect shot")
        .Field("keyShow", &UI_Handler::keyShow, "HUD key display, shown at play")
        .Field("cointext", &UI_Handler::cointext, "label: coin count (optional)")
        .Field("startext", &UI_Handler::startext, "label: star count")
        .Field("keytext", &UI_Handler::keytext, "label: key count")
        .Field("pulltext", &UI_Handler::pulltext, "label: pull hint, levels 1 to 5")
        .Field("stoptext", &UI_Handler::stoptext, "label: stop hint, levels 1 to 5")
        .Field("slider", &UI_Handler::slider, "level progress bar; its minimum is scene data")
        .Op("Btn_Click", &UI_Handler::Btn_Click)
        .Op("time_remuse", &UI_Handler::time_remuse)
        .Op("getEndPoint", &UI_Handler::getEndPoint)
        .Slot(&UI_Handler::instance);
}

}  // namespace pullback
