/*
 * Sells weapons and health packs against the saved TotalCoins balance and shows the result in
 * labels, an alert line and the disabled button. Begin fills the labels from the saved purchase
 * flags; Btn_Controller picks a page through two static flags that Tick turns into visible
 * objects. A purchase parses the index text, checks the range, price and flag, then calls Pay, and
 * only after a successful Pay stores the flag and grants the goods. The label and price lists are
 * parallel, indexed by weapon or pack number.
 */
#include "screens/WeaponCaches.h"

#include <charconv>

#include "boot/GameManager.h"
#include "boot/SavedKeys.h"
#include "boot/SavedNumbers.h"
#include "platform/content/Declaration.h"
#include "platform/core/World.h"
#include "platform/input/InputState.h"
#include "platform/store/ProgressStore.h"
#include "platform/ui/Button.h"
#include "screens/ScreenSteps.h"
#include "screens/Widgets.h"

namespace pullback {

namespace {

using screensteps::At;
using widgets::SetLabel;
using widgets::Show;

constexpr const char* kPurchased = "Purchased";
constexpr const char* kNotEnoughCash = "Not Enough Cash!";
constexpr const char* kBought = "Buy Successfully!";
constexpr double kAlertSeconds = 1;

// The whole text as a decimal integer, or false.
bool ReadIndex(const std::string& text, int& out) {
    // The text "12a" is refused although out has by then taken 12, while "a" leaves out unchanged.
    // Callers must therefore not use out after a false result.
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, out);
    return !text.empty() && error == std::errc() && last == end;
}

// Gives null for an index outside the list, so callers can test one pointer in place of a range.
// The pointer is into the list and holds only until the list is resized.
template <class T>
const T* Entry(const std::vector<T>& list, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? &list[static_cast<std::size_t>(i)]
                                                               : nullptr;
}

void SetLabelAt(const std::vector<pb::Ref<pb::Text>>& labels, int i, const std::string& text) {
    if (pb::Text* label = At(labels, i)) {
        label->SetText(text);
    }
}

// A missing price gives an empty label, not a 0 that would read as free.
std::string PriceLabel(const std::vector<int>& prices, int i) {
    const int* price = Entry(prices, i);
    return price != nullptr ? std::to_string(*price) : std::string();
}

}  // namespace

// Rebuilds the labels from the store, so earlier purchases show again. Weapon 0 has no flag
// lookup: it is labelled Free and PurchaseWeapons refuses it.
void WeaponCaches::Begin() {
    const pb::ProgressStore& store = world().store();
    for (int i = 0; i < static_cast<int>(WeaponText.size()); ++i) {
        if (i == 0) {
            SetLabelAt(WeaponText, i, "Free");
        } else if (store.GetInt(keys::isWeaponPurchased(i)) == 1) {
            SetLabelAt(WeaponText, i, kPurchased);
        } else {
            SetLabelAt(WeaponText, i, PriceLabel(WeaponPrice, i));
        }
    }
    for (int i = 0; i < static_cast<int>(HealthText.size()); ++i) {
        SetLabelAt(HealthText, i,
                   store.GetInt(keys::isHealthPurchased(i)) == 1 ? std::string(kPurchased)
                                                                 : PriceLabel(HealthPrice, i));
    }
}

// With both flags down neither page is touched, so the scene's own setup stays until a page is
// chosen.
void WeaponCaches::Tick() {
    if (IsHealth) {
        Show(gos_WeaponSystem, false);
        Show(gos_HealthSystem, true);
    } else if (IsWeapon) {
        Show(gos_WeaponSystem, true);
        Show(gos_HealthSystem, false);
    }
    // If both flags are up, the weapons page wins: this Tick still shows health, then drops
    // IsHealth, and the next Tick shows weapons. Btn_Controller itself raises one flag and lowers
    // the other.
    if (IsWeapon) {
        IsHealth = false;
    }
    if (IsHealth) {
        IsWeapon = false;
    }
}

void WeaponCaches::Btn_Controller(const std::string& btnName) {
    if (btnName == "Health") {
        IsHealth = true;
        IsWeapon = false;
    } else if (btnName == "Weapon") {
        IsWeapon = true;
        IsHealth = false;
    } else if (btnName == "Back") {
        Show(AttachmentSystem, false);
        Show(gos_Menu, true);
    }
}

// A balance equal to the price is enough: 500 coins buy an item of 500 and leave 0. On failure the
// hiding of the alert is scheduled here; on success the caller schedules it.
bool WeaponCaches::Pay(int price) {
    pb::ProgressStore& store = world().store();
    const int balance = store.GetInt(keys::TotalCoins);
    if (balance < price) {
        SetLabel(buyAlert, kNotEnoughCash);
        ScheduleCall("HideAlert", kAlertSeconds);
        return false;
    }
    // The price is widened before it is negated, so the change is computed in 64 bits.
    saved::Add(store, keys::TotalCoins, -static_cast<std::int64_t>(price));
    SetLabel(buyAlert, kBought);
    return true;
}

void WeaponCaches::PurchaseWeapons(const std::string& btnWeaponIndex) {
    // The selected object is taken first, so the button disabled at the end is the one that was
    // selected when the purchase began.
    const pb::Ref<pb::SceneObject> go = world().input().selected;
    if (!ReadIndex(btnWeaponIndex, WeaponIndex)) {
        return;
    }
    world().log().Info("Weapon Index:" + std::to_string(WeaponIndex));
    const int* price = Entry(WeaponPrice, WeaponIndex);
    // Both tests are needed: the price list also has an entry for weapon 0, which is not for sale,
    // and it may be shorter than the weapon range.
    if (WeaponIndex < kFirstWeapon || WeaponIndex > kLastWeapon || price == nullptr) {
        return;
    }
    pb::ProgressStore& store = world().store();
    const std::string flag = keys::isWeaponPurchased(WeaponIndex);
    // The flag is tested before Pay, and || stops there, so an owned weapon is not charged again
    // and shows no alert.
    if (store.GetInt(flag) != 0 || !Pay(*price)) {
        return;
    }
    store.SetInt(flag, 1);
    // Buying also writes the weapon's index under the Gun key, replacing the one stored before.
    store.SetInt(keys::Gun, WeaponIndex);
    SetLabelAt(WeaponText, WeaponIndex, kPurchased);
    ScheduleCall("HideAlert", kAlertSeconds);
    FindButtonClickedName(go);
}

// Follows the same order as PurchaseWeapons, except that index 0 is a real pack here and the goods
// are an amount of health.
void WeaponCaches::PurchaseHealths(const std::string& btnHealthIndex) {
    const pb::Ref<pb::SceneObject> go = world().input().selected;
    if (!ReadIndex(btnHealthIndex, HealthIndex)) {
        return;
    }
    world().log().Info("Health Index:" + std::to_string(HealthIndex));
    const int* price = Entry(HealthPrice, HealthIndex);
    if (HealthIndex < 0 || HealthIndex >= kHealthPacks || price == nullptr) {
        return;
    }
    pb::ProgressStore& store = world().store();
    const std::string flag = keys::isHealthPurchased(HealthIndex);
    if (store.GetInt(flag) != 0 || !Pay(*price)) {
        return;
    }
    store.SetInt(flag, 1);
    // Pack 0 sets the health outright; the others add to it.
    static constexpr int kAdded[kHealthPacks] = {0, 30, 50};
    // From a health of 40, pack 1 gives 70 and pack 2 gives 90, while pack 0 sets it to 10, which
    // can also lower it. The 0 in kAdded only keeps the indices aligned and is not read.
    if (HealthIndex == 0) {
        store.SetInt(keys::Health, 10);
    } else {
        saved::Add(store, keys::Health, kAdded[static_cast<std::size_t>(HealthIndex)]);
    }
    SetLabelAt(HealthText, HealthIndex, kPurchased);
    ScheduleCall("HideAlert", kAlertSeconds);
    FindButtonClickedName(go);
}

// Runs after the purchase is stored, so returning early on a missing object leaves the purchase
// intact. The disabling is not saved; on a later visit the purchase flag is what refuses a second
// sale.
void WeaponCaches::FindButtonClickedName(const pb::Ref<pb::SceneObject>& go) const {
    const pb::SceneObject* pressed = go.get();
    if (pressed == nullptr) {
        world().log().Error("WeaponCaches: no object is selected");
        return;
    }
    // The pressed button itself rather than the first object of its name:
    // the same thing when names are distinct, and never some other button.
    if (auto* button = pressed->Get<pb::Button>()) {
        button->SetEnabled(false);
    }
    world().log().Info("Clicked on : " + pressed->name());
}

// Reached by name through ScheduleCall, so the Op entry in Declare must keep the same string.
void WeaponCaches::HideAlert() { SetLabel(buyAlert, ""); }

// Each detail panel is switched on its own; opening one does not close another.
void WeaponCaches::ak47() { Show(ak47panel, true); }
void WeaponCaches::mp5() { Show(mp5panel, true); }
void WeaponCaches::m4() { Show(m4panel, true); }
void WeaponCaches::sniper() { Show(sniperpanel, true); }
void WeaponCaches::shotgun() { Show(shotgunPanel, true); }
void WeaponCaches::Ak47Back() { Show(ak47panel, false); }
void WeaponCaches::mp5Back() { Show(mp5panel, false); }
void WeaponCaches::m4Back() { Show(m4panel, false); }
void WeaponCaches::sniperBack() { Show(sniperpanel, false); }
void WeaponCaches::shotgunBack() { Show(shotgunPanel, false); }

void WeaponCaches::OpenStore() {
    screensteps::ShowPanel(&UI_Handler::startPanel, false);
    object().SetActive(true);
}

// Leaves the start panel hidden once a run has begun, the same test UI_Handler uses for its "Back"
// button.
void WeaponCaches::CloseStore() {
    object().SetActive(false);
    if (!GameManager::checkstart) {
        screensteps::ShowPanel(&UI_Handler::startPanel, true);
    }
}

void WeaponCaches::Validate(std::vector<std::string>& problems) const {
    // The count must match exactly, since longer lists are reported too. With 16 weapon prices the
    // message reads "WeaponPrice: needs 17 entries, has 16".
    const auto need = [&](std::size_t have, std::size_t want, const char* field) {
        if (have != want) {
            problems.push_back(std::string(field) + ": needs " + std::to_string(want) +
                               " entries, has " + std::to_string(have));
        }
    };
    constexpr std::size_t kWeaponEntries = kLastWeapon + 1;  // weapon 0 is the free one
    need(WeaponText.size(), kWeaponEntries, "WeaponText");
    need(WeaponPrice.size(), kWeaponEntries, "WeaponPrice");
    need(HealthText.size(), kHealthPacks, "HealthText");
    need(HealthPrice.size(), kHealthPacks, "HealthPrice");
}

// The index ranges in these descriptions follow kLastWeapon and kHealthPacks and have to be
// changed along with them.
void WeaponCaches::Declare(pb::Declaration<WeaponCaches>& d) {
    d.Field("ak47panel", &WeaponCaches::ak47panel, "detail panel of the AK-47")
        .Field("mp5panel", &WeaponCaches::mp5panel, "detail panel of the MP5")
        .Field("sniperpanel", &WeaponCaches::sniperpanel, "detail panel of the sniper rifle")
        .Field("m4panel", &WeaponCaches::m4panel, "detail panel of the M4")
        .Field("shotgunPanel", &WeaponCaches::shotgunPanel, "detail panel of the shotgun")
        .Field("gos_Menu", &WeaponCaches::gos_Menu, "the store's menu")
        .Field("gos_WeaponSystem", &WeaponCaches::gos_WeaponSystem, "the weapons page")
        .Field("gos_HealthSystem", &WeaponCaches::gos_HealthSystem, "the health page")
        .Field("AttachmentSystem", &WeaponCaches::AttachmentSystem, "a page that \"Back\" hides")
        .Field("buyAlert", &WeaponCaches::buyAlert, "alert line after a purchase attempt")
        .Field("HealthText", &WeaponCaches::HealthText, "price or Purchased, per pack 0..2")
        .Field("WeaponText", &WeaponCaches::WeaponText, "Free, price or Purchased, weapons 0..16")
        .Field("WeaponPrice", &WeaponCaches::WeaponPrice, "price in TotalCoins, weapons 0..16")
        .Field("HealthPrice", &WeaponCaches::HealthPrice, "price in TotalCoins, packs 0..2")
        .Op("Btn_Controller", &WeaponCaches::Btn_Controller)
        .Op("PurchaseWeapons", &WeaponCaches::PurchaseWeapons)
        .Op("PurchaseHealths", &WeaponCaches::PurchaseHealths)
        .Op("ak47", &WeaponCaches::ak47)
        .Op("mp5", &WeaponCaches::mp5)
        .Op("m4", &WeaponCaches::m4)
        .Op("sniper", &WeaponCaches::sniper)
        .Op("shotgun", &WeaponCaches::shotgun)
        .Op("Ak47Back", &WeaponCaches::Ak47Back)
        .Op("mp5Back", &WeaponCaches::mp5Back)
        .Op("m4Back", &WeaponCaches::m4Back)
        .Op("sniperBack", &WeaponCaches::sniperBack)
        .Op("shotgunBack", &WeaponCaches::shotgunBack)
        .Op("OpenStore", &WeaponCaches::OpenStore)
        .Op("CloseStore", &WeaponCaches::CloseStore)
        .Op("HideAlert", &WeaponCaches::HideAlert);
}

}  // namespace pullback
