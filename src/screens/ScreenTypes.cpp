#include "boot/GameTypes.h"
#include "platform/content/ComponentRegistry.h"
#include "screens/UI_Handler.h"
#include "screens/UIelementsMovement.h"
#include "screens/deactive.h"

namespace pullback {

void RegisterScreenTypes(pb::ComponentRegistry& registry) {
    registry.Register<UI_Handler>("UI_Handler");
    registry.Register<UIelementsMovement>("UIelementsMovement");
    registry.Register<deactive>("deactive");
}

}  // namespace pullback
