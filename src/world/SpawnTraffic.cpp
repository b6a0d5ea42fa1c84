/*
 * Feeds one crossing with vehicles. Begin sets up a repeating call to spawn, which copies a random
 * template at the start point and hands the copy its destination; from there TrafficMove drives
 * it.
 */
#include "world/SpawnTraffic.h"

#include "boot/GameManager.h"
#include "platform/content/Declaration.h"
#include "platform/core/World.h"
#include "world/TrafficMove.h"

namespace pullback {

namespace {
constexpr double kFirstVehicleAfter = 1.0;
}  // namespace

void SpawnTraffic::Begin() { Repeat("spawn", kFirstVehicleAfter, delayTime); }

void SpawnTraffic::spawn() {
    // Only this turn is skipped: the repetition goes on, so vehicles appear again once checkOver
    // is cleared.
    if (GameManager::checkOver) {
        return;
    }
    const pb::SceneObject* start = startPoint.get();
    if (start == nullptr || trafficObjs.empty()) {
        return;
    }
    // The empty list was turned away above, so there is at least one index to draw.
    const auto k =
        static_cast<std::size_t>(world().random().Range(0, static_cast<int>(trafficObjs.size())));
    const pb::SceneObject* kind = trafficObjs[k].root.get();
    if (kind == nullptr) {
        return;
    }
    pb::SceneObject& vehicle = world().Instantiate(*kind, start->position(), start->rotation());
    // The target is set on the copy, leaving the shared template untouched.
    if (TrafficMove* move = vehicle.Get<TrafficMove>()) {
        move->currentTarget = endPoint;
    }
}

void SpawnTraffic::Declare(pb::Declaration<SpawnTraffic>& d) {
    d.Field("startPoint", &SpawnTraffic::startPoint, "where vehicles appear, and their rotation")
        .Field("endPoint", &SpawnTraffic::endPoint, "where vehicles head")
        .Field("trafficObjs", &SpawnTraffic::trafficObjs,
               "vehicle templates, one picked at random each time")
        .Field("delayTime", &SpawnTraffic::delayTime, "seconds between two vehicles")
        .Op("spawn", &SpawnTraffic::spawn);
}

}  // namespace pullback
