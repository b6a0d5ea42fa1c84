#pragma once
// The weapon and health store: a menu with a weapons page and a health page,
// five weapon detail panels and an alert line. Each weapon (1 to 16) and
// health pack (0 to 2) is bought once, from the store's own balance
// "TotalCoins", never from the game's coins.

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/ui/Text.h"

namespace pullback {

class WeaponCaches : public pb::Behaviour {
  public:
    static constexpr int kFirstWeapon = 1;
    static constexpr int kLastWeapon = 16;
    static constexpr int kHealthPacks = 3;

    pb::Ref<pb::SceneObject> ak47panel;
    pb::Ref<pb::SceneObject> mp5panel;
    pb::Ref<pb::SceneObject> sniperpanel;
    pb::Ref<pb::SceneObject> m4panel;
    pb::Ref<pb::SceneObject> shotgunPanel;
    pb::Ref<pb::SceneObject> gos_Menu;
    pb::Ref<pb::SceneObject> gos_WeaponSystem;
    pb::Ref<pb::SceneObject> gos_HealthSystem;
    pb::Ref<pb::SceneObject> AttachmentSystem;
    pb::Ref<pb::Text> buyAlert;
    // The page chosen; they live for the whole run of the app.
    static inline bool IsHealth = false;
    static inline bool IsWeapon = false;
    int WeaponIndex = 0;
    int HealthIndex = 0;
    std::vector<pb::Ref<pb::Text>> HealthText;
    std::vector<pb::Ref<pb::Text>> WeaponText;
    std::vector<int> WeaponPrice;
    std::vector<int> HealthPrice;

    void Begin() override;
    void Tick() override;
    void Btn_Controller(const std::string& btnName);
    void PurchaseWeapons(const std::string& btnWeaponIndex);
    void PurchaseHealths(const std::string& btnHealthIndex);
    void ak47();
    void mp5();
    void m4();
    void sniper();
    void shotgun();
    void Ak47Back();
    void mp5Back();
    void m4Back();
    void sniperBack();
    void shotgunBack();
    // The store's way in from the start panel and its way out.
    void OpenStore();
    void CloseStore();
    void HideAlert();

    static void Declare(pb::Declaration<WeaponCaches>& d);
    void Validate(std::vector<std::string>& problems) const override;

  private:
    // Takes the price from "TotalCoins" when it covers it; shows the alert either way.
    bool Pay(int price);
    void FindButtonClickedName(const pb::Ref<pb::SceneObject>& go) const;
};

}  // namespace pullback
