/*
 * Runs rounds of a chest room in which each opening spends one saved key and pays the chosen
 * chest's worth through a timed count. Btn_Click puts the worth in getcoin and starts CoinCounter,
 * which tracks what it has paid in counted. A normal end and an early finish both go through
 * EndCount, which unlocks the chests or, after the last opening, shows the video button.
 * OnComplete adds keys, closes the chests and begins a new round.
 */
#include "screens/RewardedBox.h"

#include <string>

#include "ads/AdsManager.h"
#include "audio/Sfx.h"
#include "boot/SavedKeys.h"
#include "boot/SavedNumbers.h"
#include "boot/Sounds.h"
#include "platform/content/Declaration.h"
#include "platform/core/World.h"
#include "platform/store/ProgressStore.h"
#include "platform/ui/Text.h"
#include "screens/ScreenSteps.h"
#include "screens/UI_Handler.h"
#include "screens/Widgets.h"

namespace pullback {

namespace {

constexpr int kOpenings = 3;
// Equal to kOpenings, so one refill covers a whole new round even from a balance of zero keys.
constexpr int kRefillKeys = 3;
constexpr double kCoinStep = 0.01;

using screensteps::At;
using widgets::SetNumber;
using widgets::Show;

}  // namespace

// Resets the round but not the saved keys, so more openings can be left than the player has keys;
// Btn_Click checks both.
void RewardedBox::Begin() {
    if (!instance) {
        instance = this;
    }
    boxCount = kOpenings;
    for (int i = 0; i < kOpenings; ++i) {
        if (pb::SceneObject* key = At(Keys, i)) {
            key->SetActive(true);
        }
    }
    DrawValues();
}

void RewardedBox::DrawValues() {
    // Drawn for the scene to show; a chest still pays BoxValue of its own
    // position, so what the player is told a position holds stays true.
    GetValue.resize(BoxValue.size());
    const int n = static_cast<int>(BoxValue.size());
    for (int& value : GetValue) {
        // Each value is drawn on its own, so repeats can occur. The index needs Range to leave out
        // n; with an empty BoxValue the loop does not run.
        value = BoxValue[static_cast<std::size_t>(world().random().Range(0, n))];
    }
}

void RewardedBox::Btn_Click(int value) {
    if (value < 0 || value >= kChests) {
        return;
    }
    pb::ProgressStore& store = world().store();
    if (store.GetInt(keys::Key) < 1 || boxCount <= 0) {
        return;
    }
    // Only a direct call can get here mid-count (the buttons are off): one count at a time.
    FinishCountNow();
    // Icons go out from the end: a boxCount of 3, 2, 1 hides index 2, 1, 0, so this comes before
    // the decrement.
    if (pb::SceneObject* key = At(Keys, boxCount - 1)) {
        key->SetActive(false);
    }
    --boxCount;
    const int keysLeft = saved::Add(store, keys::Key, -1);
    if (UI_Handler* ui = UI_Handler::instance.get()) {
        SetNumber(ui->keytext, keysLeft);
    }
    // A position past the end of BoxValue is worth 0: the key is spent, but the count ends without
    // paying.
    getcoin = static_cast<std::size_t>(value) < BoxValue.size()
                  ? BoxValue[static_cast<std::size_t>(value)]
                  : 0;
    // The other chests are locked before the count starts rather than after:
    // a chest worth 0 ends its count at once, and its end must unlock them.
    for (int i = 0; i < static_cast<int>(LockChest.size()); ++i) {
        if (pb::Button* chest = At(LockChest, i)) {
            chest->SetEnabled(i == value);
        }
    }
    StartSequence("CoinCounter", CoinCounter());
    // The button is a child of the closed chest, so the parent is what gets hidden.
    if (pb::Button* closed = At(LockChest, value)) {
        if (pb::SceneObject* parent = closed->object().parent()) {
            parent->SetActive(false);
        }
    }
    if (pb::Image* open = At(UnLockChest, value)) {
        open->object().SetActive(true);
    }
    sfx::PlayComplete(sounds::ChestOpen);
}

void RewardedBox::AddCoins(int n) const {
    pb::ProgressStore& store = world().store();
    const int coins = saved::Add(store, keys::Coin, n);
    if (UI_Handler* ui = UI_Handler::instance.get()) {
        SetNumber(ui->cointext, coins);
    }
}

// Nothing suspends between paying a coin and raising counted, so wherever this sequence can be
// stopped, counted equals the coins paid. A worth of 0 skips the loop and its waits.
pb::Sequence RewardedBox::CoinCounter() {
    counted = 0;
    while (counted < getcoin) {
        co_await pb::Wait{kCoinStep};
        AddCoins(1);
        ++counted;
    }
    EndCount();
}

void RewardedBox::EndCount() {
    getcoin = 0;
    counted = 0;
    // After the third opening boxCount is 0: the buttons stay as Btn_Click left them until
    // OnComplete, and the video is offered instead.
    if (boxCount != 0) {
        for (int i = 0; i < kChests; ++i) {
            if (pb::Button* chest = At(LockChest, i)) {
                chest->SetEnabled(true);
            }
        }
    } else {
        Show(watchVideoBtn, true);
    }
}

void RewardedBox::FinishCountNow() {
    if (getcoin <= 0) {
        return;
    }
    // Stopped before paying, so the sequence cannot add coins on top of the remainder. Interrupted
    // at 12 of 50, it leaves 50 - 12 = 38. EndCount comes last because it clears both numbers.
    StopSequence("CoinCounter");
    AddCoins(getcoin - counted);
    EndCount();
}

void RewardedBox::Deactivate() {
    // Closed mid-count: the coins the opened chest showed are paid now, and the
    // room is left as after a finished count should it be shown again.
    FinishCountNow();
}

void RewardedBox::Nothanks() {
    if (UI_Handler* ui = UI_Handler::instance.get()) {
        Show(ui->chestboxpanel, false);
    }
}

void RewardedBox::WatchVideo() {
    if (UI_Handler* ui = UI_Handler::instance.get()) {
        // Set before the request, so anything the request runs at once already finds the flag
        // raised.
        ui->clickKey = true;
    }
    AskRewardedVideo(AdsManager::Priority::Plexa);
}

void RewardedBox::OnComplete() {
    Show(watchVideoBtn, false);
    pb::ProgressStore& store = world().store();
    const int keysNow = saved::Add(store, keys::Key, kRefillKeys);
    if (UI_Handler* ui = UI_Handler::instance.get()) {
        SetNumber(ui->keytext, keysNow);
    }
    // Reverses what Btn_Click did to each position: closed chest and button back on, open image
    // hidden.
    for (int i = 0; i < static_cast<int>(BoxValue.size()); ++i) {
        if (pb::Button* chest = At(LockChest, i)) {
            if (pb::SceneObject* parent = chest->object().parent()) {
                parent->SetActive(true);
            }
            chest->SetEnabled(true);
        }
        if (pb::Image* open = At(UnLockChest, i)) {
            open->object().SetActive(false);
        }
    }
    for (int i = 0; i < kOpenings; ++i) {
        if (pb::SceneObject* key = At(Keys, i)) {
            key->SetActive(true);
        }
    }
    boxCount = kOpenings;
    DrawValues();
}

// Btn_Click receives the chest position as its binding's argument. The 3s in the texts repeat
// kOpenings and kRefillKeys, so they change together.
void RewardedBox::Declare(pb::Declaration<RewardedBox>& d) {
    d.Field("Keys", &RewardedBox::Keys, "key icons, at least 3; one hides per opening")
        .Field("watchVideoBtn", &RewardedBox::watchVideoBtn, "offers 3 more keys for a video")
        .Field("playAgainBtn", &RewardedBox::playAgainBtn, "a button of the room; no rule uses it")
        .Field("BoxValue", &RewardedBox::BoxValue, "coins of each chest position 0..8")
        .Field("GetValue", &RewardedBox::GetValue, "run time: values drawn from BoxValue to show")
        .Field("LockChest", &RewardedBox::LockChest, "closed chest buttons; parent is the chest")
        .Field("UnLockChest", &RewardedBox::UnLockChest, "open chest images, one per position")
        .Op("Btn_Click", &RewardedBox::Btn_Click)
        .Op("Nothanks", &RewardedBox::Nothanks)
        .Op("WatchVideo", &RewardedBox::WatchVideo)
        .Op("OnComplete", &RewardedBox::OnComplete)
        .Slot(&RewardedBox::instance);
}

}  // namespace pullback
