/*
 * Lights a boost zone and arms the car while the ring overlaps it, and puts the light out on
 * leaving. The work is done during the overlap rather than on entry, so a car that stops being
 * pulled inside the zone is armed at the next step. Both handlers ignore colliders without the
 * zone's tag.
 */
#include "world/PerfectShot.h"

#include "boot/SavedKeys.h"
#include "boot/Tutorial.h"
#include "car/PlayerCar.h"
#include "platform/content/Declaration.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/store/ProgressStore.h"
#include "screens/UI_Handler.h"

namespace pullback {

namespace {

constexpr const char* kZoneTag = "Boost_1stEnd";

// Gives null when the zone has fewer children, so callers can treat a missing circle or marker as
// nothing to do.
pb::SceneObject* Child(const pb::SceneObject& zone, std::size_t i) {
    const auto& children = zone.children();
    return i < children.size() ? children[i] : nullptr;
}

// Does nothing outside the tutorial, whether asked to show or to hide.
void ShowPerfectText(const pb::World& world, bool shown) {
    if (!InTutorial(world.store())) {
        return;
    }
    if (UI_Handler* ui = UI_Handler::instance.get()) {
        if (pb::SceneObject* text = ui->perfecttext.get()) {
            text->SetActive(shown);
        }
    }
}

}  // namespace

void PerfectShot::ZoneStay(pb::BoxCollider& other) {
    pb::SceneObject& zone = other.object();
    if (zone.tag() != kZoneTag) {
        return;
    }
    PlayerCar* car = PlayerCar::instance.get();
    // Without a car the zone still lights up; only the arming below is skipped.
    if (car != nullptr && (car->Pull || car->movingBack)) {
        return;
    }
    // Repeated at every step of the overlap; setting what is already set changes nothing.
    CircleParticle = Child(zone, 0);
    if (pb::SceneObject* circle = CircleParticle.get()) {
        circle->SetActive(true);
    }
    if (pb::SceneObject* marker = Child(zone, 1)) {
        marker->SetActive(false);
    }
    if (car != nullptr) {
        car->first = true;
        car->Boost_Active = true;
        car->hurdleCrack = true;
    }
    ShowPerfectText(world(), true);
}

void PerfectShot::ZoneLeave(pb::BoxCollider& other) {
    pb::SceneObject& zone = other.object();
    if (zone.tag() != kZoneTag) {
        return;
    }
    // The marker stays hidden and the car stays armed: only the circle goes out.
    if (pb::SceneObject* circle = Child(zone, 0)) {
        circle->SetActive(false);
    }
    ShowPerfectText(world(), false);
}

void PerfectShot::Declare(pb::Declaration<PerfectShot>& d) {
    d.Field("CircleParticle", &PerfectShot::CircleParticle,
            "the circle effect lit last; filled in play");
}

}  // namespace pullback
