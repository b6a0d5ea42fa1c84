#pragma once
// Small, exact, deterministic physics: integrates the bodies, finds the
// touching boxes with a sweep-and-prune along the road (z) and the
// separating-axis test, pushes dynamic bodies out of solid boxes, and turns
// the touching trigger pairs into enter/stay/leave hooks by diffing this
// step's sorted pair list against the last one's. Pairs are ordered by
// collider id, which follows creation order, so every run repeats exactly.
//
// A step costs the boxes that moved plus the pairs, not the whole scene:
// each collider's world box and body are cached, and only colliders whose
// object (or an ancestor) moved, or whose state changed, are refreshed. Ids
// of destroyed colliders are reclaimed by renumbering the live ones in order
// once the dead outnumber them, so the tables follow the live scene and the
// order of every list stays what creation order made it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Broadphase.h"
#include "platform/physics/ContactTracker.h"
#include "platform/physics/Obb.h"

namespace pb {

class BoxCollider;
class PhysicsBody;
class SceneObject;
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

    // Room in every table for `colliders` live at once (and the dead ids
    // that wait for a renumbering), so that adding them in play takes no
    // memory. At scene loads.
    void Reserve(std::size_t colliders);

    // Component bookkeeping.
    void Add(BoxCollider& collider);
    void Remove(BoxCollider& collider);
    void Add(PhysicsBody& body);
    void Remove(PhysicsBody& body);
    // The object's world transform changed (it or an ancestor moved).
    void Moved(SceneObject& object);
    // The colliders at and below `root` may have another body now (a body
    // came or goes, the tree was re-parented); `leaving` no longer counts.
    void BodiesChanged(SceneObject& root, const PhysicsBody* leaving = nullptr);
    // The collider's box, trigger switch or liveness changed.
    void Changed(BoxCollider& collider);
    // Transform changes since the last refresh of boxes share this mark, so a
    // tree that moves again in the same step is not walked twice.
    std::uint32_t moveEpoch() const { return moveEpoch_; }
    // Ends every contact of the collider now (it was deactivated, disabled,
    // destroyed or made solid): sides of a trigger contact that are still
    // active get ZoneLeave, solid contacts end quietly.
    void EndContacts(BoxCollider& collider);

    static Obb WorldBox(const BoxCollider& collider);

    // Slots in the collider table, live or awaiting reuse; stays within a
    // small multiple of the live colliders however many come and go.
    std::size_t colliderSlots() const { return records_.size(); }
    std::size_t liveColliders() const { return liveColliders_; }
    // Trigger pairs touching as of the last step.
    std::size_t touchingTriggers() const { return triggers_.Touching().size(); }

  private:
    using Pair = ContactTracker::Pair;
    // One cache line each: a long road's table is larger than the cache,
    // and a step reads the records of the boxes that moved and of their pairs.
    struct alignas(64) Record {
        BoxCollider* collider = nullptr;  // null once removed
        PhysicsBody* body = nullptr;      // the collider's AttachedBody()
        Obb box;                          // world box as of the last refresh
        bool trigger = false;
        bool inBroadphase = false;
        // The broadphase holds a body's box under `slot` with this body's
        // group and this trigger switch: a move needs only Broadphase::Move.
        bool slotKnown = false;
        std::uint32_t slot = 0;
    };
    static_assert(sizeof(Record) == 64);
    static bool Participates(const BoxCollider& c);
    void MarkDirty(std::uint32_t id);
    // The object's list of colliders changed: its copy of the first id.
    static void ListChanged(SceneObject& object);
    void Refresh();
    void Renumber();
    // The box as it is now: a body pushed earlier in this step has moved.
    Obb BoxNow(std::uint32_t id) const {
        return dirtyMarks_[id] != 0 ? WorldBox(*records_[id].collider) : records_[id].box;
    }
    void Integrate(float h);
    void DispatchTriggers();
    void DispatchLeaves(const std::vector<Pair>& ended);
    // How many sides of a trigger pair have had its ZoneEnter (0, 1 or 2).
    int SidesTold(const Pair& p) const;
    BoxCollider* ById(std::uint32_t id) const {
        return id < records_.size() ? records_[id].collider : nullptr;
    }
    // Scratch lists for leave hooks, which may end further contacts while
    // one list is being dispatched.
    std::vector<Pair>& TakeScratch();
    void GiveBackScratch() { --scratchDepth_; }

    World& world_;
    std::vector<Record> records_;  // by id; ids follow creation order
    std::size_t liveColliders_ = 0;
    std::vector<std::uint32_t> dirty_;
    // By id: box, body or liveness to refresh at the next step. Apart from
    // the records, so that marking a moved object's collider (in game code's
    // transform sets) reads a byte of a small table, not a line of a large one.
    std::vector<std::uint8_t> dirtyMarks_;
    std::vector<std::uint32_t> renumbered_;
    std::uint32_t moveEpoch_ = 1;
    std::vector<PhysicsBody*> bodies_;
    std::vector<std::unique_ptr<std::vector<Pair>>> scratchStack_;
    std::size_t scratchDepth_ = 0;
    Broadphase broadphase_;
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
