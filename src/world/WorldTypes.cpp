/*
 * Ties the world's behaviour types to the names they are registered under. Each name is spelled
 * like its class, and a new behaviour here needs its header included and a line of its own. Ground
 * comes in through GroundControl.h; Level has no line, being a plain record inside LevelManager
 * rather than a behaviour.
 */
#include "boot/GameTypes.h"
#include "platform/content/ComponentRegistry.h"
#include "world/BackLight.h"
#include "world/BreakObject.h"
#include "world/Destroy.h"
#include "world/Explosion.h"
#include "world/GroundControl.h"
#include "world/LevelManager.h"
#include "world/ObjectRotate.h"
#include "world/PerfectShot.h"
#include "world/Rotate.h"
#include "world/SpawnTraffic.h"
#include "world/TrafficMove.h"

namespace pullback {

void RegisterWorldTypes(pb::ComponentRegistry& registry) {
    registry.Register<LevelManager>("LevelManager");
    registry.Register<GroundControl>("GroundControl");
    registry.Register<Ground>("Ground");
    registry.Register<SpawnTraffic>("SpawnTraffic");
    registry.Register<TrafficMove>("TrafficMove");
    registry.Register<PerfectShot>("PerfectShot");
    registry.Register<BreakObject>("BreakObject");
    registry.Register<Explosion>("Explosion");
    registry.Register<Destroy>("Destroy");
    registry.Register<Rotate>("Rotate");
    registry.Register<ObjectRotate>("ObjectRotate");
    registry.Register<BackLight>("BackLight");
}

}  // namespace pullback
