/*
 * Turns the loaded scene into road distances the player bot can plan with. The constructor walks
 * the scene's objects once and keeps the car, the red zones and the hazard cycles, so the queries
 * about zones and cycles answer from that snapshot. The search for deadly objects walks the world
 * again on each call, because those objects move. Comparisons are made between z intervals, with
 * the car treated as an interval around its z, and sideways position and height play no part.
 */
#include "SceneView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "RunFlags.h"
#include "boot/Tags.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/effects/Animation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "world/SpawnTraffic.h"

namespace pb::cli {

namespace {

// Cycles longer than this are not hazards worth waiting for.
constexpr double kLongestWait = 8;
// Gap left between the car's front and a zone it has backed out of. Being above 0, it still leaves
// a gap if the arithmetic rounds.
constexpr double kClearance = 1;

// Climbs to the topmost ancestor and tests its name. An object without a parent is its own root.
bool UnderInterface(const SceneObject& object) {
    const SceneObject* root = &object;
    while (root->parent() != nullptr) {
        root = root->parent();
    }
    return root->name() == "Canvas";
}

}  // namespace

Span RoadSpan(const BoxCollider& box) {
    const SceneObject& o = box.object();
    Span span{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    // The three low bits of `corner` pick the side on x, y and z: corner 5 (binary 101) is +x, -y,
    // +z. All eight are transformed because under a rotation any of them may reach furthest along
    // z.
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 local{box.center.x + box.size.x * ((corner & 1) ? 0.5f : -0.5f),
                         box.center.y + box.size.y * ((corner & 2) ? 0.5f : -0.5f),
                         box.center.z + box.size.z * ((corner & 4) ? 0.5f : -0.5f)};
        const double z = o.TransformPoint(local).z;
        span.zmin = std::min(span.zmin, z);
        span.zmax = std::max(span.zmax, z);
    }
    return span;
}

// Four cases go by tag and one by object name, all by exact, case-sensitive comparison.
bool IsDeadly(const SceneObject& object) {
    const std::string& tag = object.tag();
    return tag == "Hurdle" || tag == "Punch" || tag == "UpDown" || tag == "emptyspace" ||
           object.name() == "MoveUp";
}

// Takes the snapshot. Objects inactive at this moment are left out of the zones and cycles for
// good, so a new scene needs a new SceneView.
SceneView::SceneView(World& world) : world_(&world) {
    if (SceneObject* car = world.FindWithTag(pullback::tags::Car)) {
        car_ = car->ref();
        // Without a box the default half length of 2 stays in force.
        if (const auto* box = car->Get<BoxCollider>()) {
            carHalfLength_ = box->size.z * car->lossyScale().z / 2;
        }
    }
    for (const auto& o : world.objects()) {
        if (!o->activeInHierarchy()) {
            continue;
        }
        if (o->tag() == "RedArea") {
            if (const auto* box = o->Get<BoxCollider>()) {
                redAreas_.push_back(RoadSpan(*box));
            }
        }
        if (const auto* animation = o->Get<Animation>();
            animation != nullptr && animation->loop && !UnderInterface(*o)) {
            const auto* box = o->Get<BoxCollider>();
            const double z = o->position().z;
            // A looping animation without a box counts as a single point at its object's z.
            cycles_.push_back({box != nullptr ? RoadSpan(*box) : Span{z, z},
                               std::min(animation->length(), kLongestWait)});
        }
        // A crossing's vehicles come round once every delayTime.
        if (const auto* crossing = o->Get<pullback::SpawnTraffic>()) {
            const double z = o->position().z;
            cycles_.push_back(
                {{z, z}, std::min(static_cast<double>(crossing->delayTime), kLongestWait)});
        }
    }
}

double SceneView::LongestCycleAhead(double z, double reach) const {
    const Span ahead{z - carHalfLength_, z + reach};
    double longest = 0;
    for (const Cycle& c : cycles_) {
        // The second test matters for point spans on the window's edge: with a window of 8 to 30,
        // a point at 30 fails Overlaps (30 < 30) but still counts.
        if (c.span.Overlaps(ahead) || (c.span.zmin >= ahead.zmin && c.span.zmax <= ahead.zmax)) {
            longest = std::max(longest, c.seconds);
        }
    }
    return longest;
}

double SceneView::carZ() const { return car_ ? car_->position().z : 0; }

double SceneView::speed() const {
    const auto* body = car_ ? car_->Get<PhysicsBody>() : nullptr;
    return body != nullptr ? body->velocity.z : 0;
}

Span SceneView::carSpanAt(double z) const { return {z - carHalfLength_, z + carHalfLength_}; }
Span SceneView::carSpan() const { return carSpanAt(carZ()); }

bool SceneView::failed() const { return CurrentRunFlags().checkOver; }
bool SceneView::finished() const { return CurrentRunFlags().checkComplete; }

// Overlap is strict: a car spanning 5 to 9 is not in a zone that starts at 9.
bool SceneView::InRedArea(double z) const {
    const Span car = carSpanAt(z);
    return std::any_of(redAreas_.begin(), redAreas_.end(),
                       [&](Span red) { return red.Overlaps(car); });
}

// With a half length of 2 and a zone from 10 to 14, z = 12 becomes 10 - 2 - 1 = 7, and the car
// then spans 5 to 9. Since z only decreases, a cleared zone is not met again, so one pass per zone
// plus a final check is enough.
double SceneView::ClearOfRedAreas(double z) const {
    // Each step back clears one zone; zones may touch, so go on until none is met.
    for (std::size_t guard = 0; guard <= redAreas_.size(); ++guard) {
        const Span car = carSpanAt(z);
        auto hit = std::find_if(redAreas_.begin(), redAreas_.end(),
                                [&](Span red) { return red.Overlaps(car); });
        if (hit == redAreas_.end()) {
            break;
        }
        z = hit->zmin - carHalfLength_ - kClearance;
    }
    return z;
}

double SceneView::HazardEdgeAhead(double z) const {
    const Span car = carSpanAt(z);
    // The car moves up to about 3.2 units a physics step: look that far ahead.
    const Span near{car.zmin, car.zmax + 4};
    double edge = car.zmax;
    bool found = false;
    for (const auto& o : world_->objects()) {
        if (!o->activeInHierarchy() || !IsDeadly(*o)) {
            continue;
        }
        if (const auto* box = o->Get<BoxCollider>()) {
            const Span span = RoadSpan(*box);
            // `found` lets the first hit replace the default even when it lies beyond the car's
            // front. For a car at 8 to 12 and a hazard at 14, the test 14 < 12 alone would drop
            // it.
            if (span.Overlaps(near) && (!found || span.zmin < edge)) {
                edge = span.zmin;
                found = true;
            }
        }
    }
    return edge;
}

}  // namespace pb::cli
