#include "car/Revivebtn.h"

#include "car/PlayerCar.h"
#include "platform/content/Declaration.h"

namespace pullback {

void Revivebtn::Activate() { btncomp = object().Get<pb::Image>(); }

void Revivebtn::Tick() {
    pb::Image* image = btncomp.get();
    // The panel's animation runs the fill down; it lands on 0 exactly at its end.
    if (image == nullptr || image->fillAmount != 0.0f) {
        return;
    }
    if (PlayerCar* car = PlayerCar::instance.get()) {
        car->ReviveMiss();
    }
    image->object().SetActive(false);
    image->fillAmount = 1;
}

void Revivebtn::Deactivate() {
    btncomp = object().Get<pb::Image>();
    if (pb::Image* image = btncomp.get()) {
        image->fillAmount = 1;
    }
}

void Revivebtn::Declare(pb::Declaration<Revivebtn>& d) {
    // No scene data: the image is found on the object itself at each activation.
    (void)d;
}

}  // namespace pullback
