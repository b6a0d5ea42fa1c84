/*
 * Registers the screen behaviours with the component registry under text names. The strings are
 * separate from the class names, so renaming a class leaves its registered name as it was until
 * the string is edited too.
 */
#include "boot/GameTypes.h"
#include "platform/content/ComponentRegistry.h"
#include "screens/Shop.h"
#include "screens/SpinArrow.h"
#include "screens/SpinWheel.h"
#include "screens/UI_Handler.h"
#include "screens/UIelementsMovement.h"
#include "screens/WeaponCaches.h"
#include "screens/deactive.h"

namespace pullback {

void RegisterScreenTypes(pb::ComponentRegistry& registry) {
    registry.Register<UI_Handler>("UI_Handler");
    registry.Register<UIelementsMovement>("UIelementsMovement");
    registry.Register<deactive>("deactive");
    registry.Register<SpinWheel>("SpinWheel");
    registry.Register<SpinArrow>("SpinArrow");
    registry.Register<Shop>("Shop");
    registry.Register<WeaponCaches>("WeaponCaches");
}

}  // namespace pullback
