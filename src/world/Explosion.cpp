/*
 * Sends the message before asking for removal, so that receivers are still there to act on it.
 */
#include "world/Explosion.h"

#include "platform/content/Declaration.h"
#include "platform/core/World.h"

namespace pullback {

void Explosion::StartExplosion() {
    world().SendMessage(object(), "Explode");
    world().Destroy(object());
}

void Explosion::Declare(pb::Declaration<Explosion>& d) {
    d.Op("StartExplosion", &Explosion::StartExplosion);
}

}  // namespace pullback
