#include "boot/GameTypes.h"
#include "platform/content/ComponentRegistry.h"
#include "screens/UI_Handler.h"

namespace pullback {

void RegisterScreenTypes(pb::ComponentRegistry& registry) {
    registry.Register<UI_Handler>("UI_Handler");
}

}  // namespace pullback
