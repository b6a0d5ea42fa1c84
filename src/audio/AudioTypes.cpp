#include "audio/AudioManager.h"
#include "boot/GameTypes.h"
#include "platform/ComponentRegistry.h"

namespace pullback {

void RegisterAudioTypes(pb::ComponentRegistry& registry) {
    registry.Register<AudioManager>("AudioManager");
}

}  // namespace pullback
