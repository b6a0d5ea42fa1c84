/*
 * Registers the audio folder's one behaviour; Sound is a plain record inside it.
 */
#include "audio/AudioManager.h"
#include "boot/GameTypes.h"
#include "platform/content/ComponentRegistry.h"

namespace pullback {

void RegisterAudioTypes(pb::ComponentRegistry& registry) {
    registry.Register<AudioManager>("AudioManager");
}

}  // namespace pullback
