#pragma once
// The car shop: one button per car, a cover over each car not owned and a
// border on the car in use. The unlock button takes 400 coins and, after a
// border that steps over the buttons, draws one of the locked cars, which
// is then owned and selected. Any owned car is selected by its button.

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace pullback {

class Shop : public pb::Behaviour {
  public:
    static inline pb::Ref<Shop> Instance;
    static constexpr int kCars = 9;
    static constexpr int kUnlockPrice = 400;

    std::vector<pb::Ref<pb::Image>> Blackbtn;
    std::vector<pb::Ref<pb::Image>> Borderbtn;
    // Covers of the cars still locked, in car order.
    std::vector<pb::Ref<pb::SceneObject>> Lock;
    pb::Ref<pb::Button> UnlockUiBtn;

    void Init() override;
    void Activate() override;
    // A draw that was paid for is made at once when the shop goes away
    // mid-animation: the coins never leave without a car.
    void Deactivate() override;
    void UnlockBtn();
    void SelectCar(int car);
    // The start panel's way in: the shop replaces the start panel until "Back".
    void OpenShop();

    bool drawing() const { return drawing_; }

    static void Declare(pb::Declaration<Shop>& d);
    void Validate(std::vector<std::string>& problems) const override;

  private:
    void Refresh();
    void RebuildLock(bool hideLockedBorders);
    void ShowSelection() const;
    void MakeDraw();
    void SetUnlockInteractable(bool on) const;
    pb::Sequence randomBorder();
    bool drawing_ = false;
};

}  // namespace pullback
