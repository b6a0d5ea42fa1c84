#pragma once
// Small, exact, deterministic physics: integrates the bodies, finds the
// touching boxes with a sweep-and-prune along the road (z) and the
// separating-axis test, pushes dynamic bodies out of solid boxes, and turns
// the touching trigger pairs into enter/stay/leave hooks by diffing this
// step's sorted pair list against the last one's. Pairs are ordered by
// collider id, which follows creation order, so every run repeats exactly.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/ContactTracker.h"
#include "platform/physics/Obb.h"
#include "platform/physics/SweepAndPrune.h"

namespace pb {

class BoxCollider;
class PhysicsBody;
class World;

class PhysicsSystem {
  public:
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem();

    void Step(double h);

    struct RayHit {
        BoxCollider* collider;
        float distance;
    };
    // The nearest live collider along the ray, triggers included; boxes the
    // origin is inside do not count.
    std::optional<RayHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance) const;

    // The part of `delta` that `mover`'s box can travel before it runs into a solid box
    // it is clear of now: for code that moves a body directly, which the solver never
    // pushes back. Triggers, boxes it already touches (the road under it) and boxes of
    // its own body do not stop it.
    Vec3 ClearMove(const BoxCollider& mover, Vec3 delta) const;

    // Component bookkeeping.
    void Add(BoxCollider& collider);
    void Remove(BoxCollider& collider);
    void Add(PhysicsBody& body);
    void Remove(PhysicsBody& body);
    // Ends every contact of the collider now (it was deactivated, disabled,
    // destroyed or made solid): sides of a trigger contact that are still
    // active get ZoneLeave, solid contacts end quietly.
    void EndContacts(BoxCollider& collider);

    static Obb WorldBox(const BoxCollider& collider);

  private:
    using Pair = ContactTracker::Pair;
    bool Participates(const BoxCollider& c) const;
    void Integrate(float h);
    void DispatchTriggers();
    void DispatchLeaves(const std::vector<Pair>& ended);
    // How many sides of a trigger pair have had its ZoneEnter (0, 1 or 2).
    int SidesTold(const Pair& p) const;
    BoxCollider* ById(std::uint32_t id) const { return id < byId_.size() ? byId_[id] : nullptr; }

    World& world_;
    std::vector<BoxCollider*> byId_;  // id -> collider; ids follow creation order
    std::vector<PhysicsBody*> bodies_;
    std::uint32_t nextId_ = 0;
    SweepAndPrune broadphase_;
    ContactTracker triggers_;
    ContactTracker solids_;
    std::vector<Pair> touchingTriggers_;
    std::vector<Pair> touchingSolids_;
    std::vector<Pair> scratch_;
    std::vector<Pair> leaves_;
    std::vector<Pair> forgotten_;
    // This step's begun trigger pairs while their enters go out: the one at
    // enterAt_ is being told, sidesTold_ of its sides so far.
    std::vector<Pair> entering_;
    std::size_t enterAt_ = 0;
    int sidesTold_ = 0;
};

}  // namespace pb
