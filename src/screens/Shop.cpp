/*
 * Keeps car ownership and selection in the saved store and redraws the shop's covers and borders
 * from it. UnlockBtn takes the price and starts a timed border animation that ends in MakeDraw
 * choosing a car. Lock, rebuilt from the store, is both the pool for that draw and the test for
 * whether anything is left to unlock. drawing_ spans the time from payment to draw, so a second
 * purchase is refused and closing the shop can settle the pending one.
 */
#include "screens/Shop.h"

#include <set>
#include <string>

#include "audio/Sfx.h"
#include "boot/SavedKeys.h"
#include "car/PlayerCar.h"
#include "platform/content/Declaration.h"
#include "platform/core/World.h"
#include "platform/store/ProgressStore.h"
#include "screens/ScreenSteps.h"
#include "screens/UI_Handler.h"
#include "screens/Widgets.h"

namespace pullback {

namespace {

using screensteps::ShowObjectAt;
using widgets::Show;

constexpr double kBorderStep = 0.2;

}  // namespace

void Shop::Init() {
    if (!Instance) {
        Instance = this;
    }
    pb::ProgressStore& store = world().store();
    // Only a store without a selection gets the default, so an earlier choice is kept.
    if (!store.HasKey(keys::Item)) {
        store.SetInt(keys::Item, 0);
    }
}

void Shop::Activate() { Refresh(); }

void Shop::Refresh() {
    Lock.clear();
    // Car 0 is marked as owned before RebuildLock reads ownership; otherwise it would be covered
    // and could be drawn as a prize.
    if (!Blackbtn.empty()) {
        world().store().SetInt(keys::IsItemPurchased(0), 1);
    }
    RebuildLock(false);
    const int item = world().store().GetInt(keys::Item);
    for (int i = 0; i < static_cast<int>(Borderbtn.size()); ++i) {
        ShowObjectAt(Borderbtn, i, i == item);
    }
    SetUnlockInteractable(!drawing_);
}

// Appends to Lock without clearing it, so callers empty it first or cars would be listed twice.
// Only a stored 1 counts as owned.
void Shop::RebuildLock(bool hideLockedBorders) {
    const pb::ProgressStore& store = world().store();
    for (int i = 0; i < static_cast<int>(Blackbtn.size()); ++i) {
        pb::Image* cover = Blackbtn[static_cast<std::size_t>(i)].get();
        if (cover == nullptr) {
            continue;
        }
        const bool owned = store.GetInt(keys::IsItemPurchased(i)) == 1;
        cover->SetEnabled(!owned);
        if (!owned) {
            if (hideLockedBorders) {
                ShowObjectAt(Borderbtn, i, false);
            }
            Lock.emplace_back(&cover->object());
        }
    }
}

void Shop::SetUnlockInteractable(bool on) const {
    // With every car owned there is nothing to draw: the button stays off.
    if (pb::Button* button = UnlockUiBtn.get()) {
        button->interactable = on && !Lock.empty();
    }
}

void Shop::UnlockBtn() {
    pb::ProgressStore& store = world().store();
    if (store.GetInt(keys::Coin) < kUnlockPrice || drawing_ || Lock.empty()) {
        return;
    }
    // Raised before the sequence starts, to refuse further presses. Lock is not empty here, so the
    // sequence waits at least once before drawing, and the price below is taken first.
    drawing_ = true;
    SetUnlockInteractable(false);
    StartSequence("randomBorder", randomBorder());
    screensteps::AddCoins(store, -kUnlockPrice);
}

pb::Sequence Shop::randomBorder() {
    // The border marks time over the first N buttons; it does not point at the winner.
    for (int k = 0; k <= static_cast<int>(Lock.size()) - 1; ++k) {
        ShowObjectAt(Borderbtn, k, true);
        sfx::PlayComplete("Random");
        co_await pb::Wait{kBorderStep};
        ShowObjectAt(Borderbtn, k, false);
        // With three cars locked the borders take 3 x 0.2 = 0.6 and the draw comes at k = 2.
        // MakeDraw may shorten Lock, which the loop condition reads again; on the last pass that
        // still ends the loop.
        if (k == static_cast<int>(Lock.size()) - 1) {
            MakeDraw();
        }
    }
}

void Shop::MakeDraw() {
    drawing_ = false;
    pb::ProgressStore& store = world().store();
    const int locked = static_cast<int>(Lock.size());
    // With cars 2, 5 and 7 locked, a result of 1 from Range(0, 3) picks the cover of car 5.
    const int b = world().random().Range(0, locked);
    pb::SceneObject* winner = locked > 0 ? Lock[static_cast<std::size_t>(b)].get() : nullptr;
    int w = -1;
    if (winner != nullptr) {
        winner->SetActive(false);
        // Lock holds cover objects, not car numbers, so the number is recovered by name. The first
        // match wins, which is why Validate wants distinct names.
        for (int i = 0; i < static_cast<int>(Blackbtn.size()) && w < 0; ++i) {
            const pb::Image* cover = Blackbtn[static_cast<std::size_t>(i)].get();
            if (cover != nullptr && cover->object().name() == winner->name()) {
                w = i;
            }
        }
    }
    if (w < 0) {
        // Nothing to hand over for the coins taken: they go back.
        screensteps::AddCoins(store, kUnlockPrice);
        SetUnlockInteractable(true);
        return;
    }
    Lock.clear();
    // Ownership is stored before RebuildLock runs, or the winner would be listed as locked again.
    store.SetInt(keys::IsItemPurchased(w), 1);
    store.SetInt(keys::Item, w);
    ShowObjectAt(Borderbtn, w, true);
    RebuildLock(true);
    ShowSelection();
    SetUnlockInteractable(true);
}

void Shop::Deactivate() {
    if (drawing_) {
        // Stopped first, so the animation cannot go on to a second draw. While drawing_ is set,
        // the price is taken and no car has been drawn for it.
        StopSequence("randomBorder");
        MakeDraw();
    }
}

void Shop::SelectCar(int car) {
    // A number outside 0..8 leaves the stored choice alone; the display is still redrawn from it.
    if (car >= 0 && car < kCars) {
        world().store().SetInt(keys::Item, car);
    }
    ShowSelection();
}

// Draws both the car model and the borders from the stored item, so callers save a new choice
// before calling this.
void Shop::ShowSelection() const {
    const int item = world().store().GetInt(keys::Item);
    if (const PlayerCar* player = PlayerCar::instance.get()) {
        for (int j = 0; j < static_cast<int>(player->CARS.size()); ++j) {
            Show(player->CARS[static_cast<std::size_t>(j)], j == item);
        }
    }
    for (int j = 0; j < static_cast<int>(Borderbtn.size()); ++j) {
        ShowObjectAt(Borderbtn, j, j == item);
    }
}

void Shop::OpenShop() {
    screensteps::ShowPanel(&UI_Handler::startPanel, false);
    screensteps::ShowPanel(&UI_Handler::Shoppanel, true);
}

void Shop::Validate(std::vector<std::string>& problems) const {
    if (Blackbtn.size() != kCars || Borderbtn.size() != kCars) {
        problems.push_back("Blackbtn and Borderbtn need one entry per car (" +
                           std::to_string(kCars) + ")");
    }
    // The winner of a draw is found by its cover's name.
    std::set<std::string> names;
    // insert reports false for a name already in the set, so of two equal covers the later one is
    // listed. A null cover gets its own line and adds no name.
    for (std::size_t i = 0; i < Blackbtn.size(); ++i) {
        const pb::Image* cover = Blackbtn[i].get();
        if (cover == nullptr) {
            problems.push_back("Blackbtn/" + std::to_string(i) + ": no cover image");
        } else if (!names.insert(cover->object().name()).second) {
            problems.push_back("Blackbtn/" + std::to_string(i) + ": cover name \"" +
                               cover->object().name() + "\" is used twice");
        }
    }
}

// The 400 in the unlock button's text repeats kUnlockPrice and has to change with it.
void Shop::Declare(pb::Declaration<Shop>& d) {
    d.Field("Blackbtn", &Shop::Blackbtn, "lock cover image of each car's button, distinct names")
        .Field("Borderbtn", &Shop::Borderbtn, "selection border image of each car's button")
        .Field("UnlockUiBtn", &Shop::UnlockUiBtn, "the unlock button: 400 coins, a random car")
        .Op("UnlockBtn", &Shop::UnlockBtn)
        .Op("SelectCar", &Shop::SelectCar)
        .Op("OpenShop", &Shop::OpenShop)
        .Slot(&Shop::Instance);
}

}  // namespace pullback
