#pragma once
// The physics broadphase: every pair of boxes whose bounds overlap or touch,
// less the pairs of one group, sorted. Most boxes of a level never move
// (road, props, pickups), so a box of the scenery group that has kept its
// bounds for a few steps settles into a grid along z; only the rest (bodies,
// scenery being moved) go through the sweep-and-prune each step, and each
// box with a body looks up the settled boxes around it. A step costs the
// moving boxes and the pairs, however long the road.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/physics/Obb.h"
#include "platform/physics/SceneryGrid.h"
#include "platform/physics/SweepAndPrune.h"

namespace pb {

class Broadphase {
  public:
    using Pair = std::pair<std::uint32_t, std::uint32_t>;
    // Boxes without a body, which never pair with each other.
    static constexpr std::uint32_t kScenery = 0;

    Broadphase();
    // Room for ids below `ids` in every list, the pairs among them included.
    void Reserve(std::size_t ids);

    // Ids are small indices (the table is by id). A trigger box is one that
    // even a body nothing solid moves has to meet. Both return, for a box of
    // a body's group, its slot in the sweep (kNoSlot for the scenery, which
    // settles): Move takes it while the box keeps its group and kind.
    static constexpr std::uint32_t kNoSlot = UINT32_MAX;
    std::uint32_t Insert(std::uint32_t id, const Aabb& bounds, std::uint32_t group,
                         bool trigger = false);
    std::uint32_t Update(std::uint32_t id, const Aabb& bounds, std::uint32_t group,
                         bool trigger = false);
    // Update of a body's box whose group and kind are those it was last
    // given, by its slot: no look at the table by id, which on a long road
    // is a cache miss for every moving body.
    void Move(std::uint32_t slot, const Aabb& bounds, std::uint32_t group) {
        sweep_.UpdateSlot(slot, bounds, group);
    }
    [[gnu::always_inline]] void PrefetchMove(std::uint32_t slot) const {
        sweep_.PrefetchSlot(slot);
    }
    void Remove(std::uint32_t id);
    bool Contains(std::uint32_t id) const {
        return id < boxes_.size() && boxes_[id].where != Where::None;
    }
    // As SweepAndPrune::Renumber: the map keeps the order of ids.
    void Renumber(const std::vector<std::uint32_t>& newIdOf);

    // Less, too, the pairs of solid scenery with a box for which
    // meetsSolids(id) is false (a body that nothing solid moves, which
    // needs only its triggers): on a road such a body overlaps the ground
    // all the time, to no end.
    template <class MeetsSolids>
    const std::vector<Pair>& FindPairs(MeetsSolids meetsSolids) {
        Settle();
        const std::vector<Pair>& moving = sweep_.FindPairs();
        // Asked in the order the boxes came, which on a long road reads the
        // caller's tables by id in order rather than here and there.
        meetsSolids_.resize(sweep_.slots());
        for (const Mover& mover : moving_) {
            if (!mover.scenery) {
                meetsSolids_[mover.slot] = meetsSolids(mover.id) ? 1 : 0;
            }
        }
        // Along z, so that the lookups read the grids in order on a long road.
        triggerLookups_.clear();
        solidLookups_.clear();
        sweep_.ForEachAlongZ(kScenery,
                             [&](std::uint32_t id, std::uint32_t slot, const Aabb& bounds) {
                                 triggerLookups_.push_back(triggerGrid_.MakeLookup(id, bounds));
                                 if (meetsSolids_[slot] != 0) {
                                     solidLookups_.push_back(solidGrid_.MakeLookup(id, bounds));
                                 }
                             });
        movingPairs_.clear();
        for (const Pair& p : moving) {
            const Box& a = boxes_[p.first];
            const Box& b = boxes_[p.second];
            if ((a.group != kScenery || a.trigger || meetsSolids(p.second)) &&
                (b.group != kScenery || b.trigger || meetsSolids(p.first))) {
                movingPairs_.push_back(p);
            }
        }
        return MergeWithGrid();
    }
    const std::vector<Pair>& FindPairs() {
        return FindPairs([](std::uint32_t) { return true; });
    }

    std::size_t settled() const { return settled_; }

  private:
    // Joining: settled in this rebuild, its bounds in joining_ until the grid
    // is built.
    enum class Where : std::uint8_t { None, Moving, Settled, Joining };
    // Small, so that a long road's table stays in the cache: the bounds live
    // in the sweep while moving and in gridBounds_ once settled.
    struct Box {
        std::uint32_t group = 0;
        std::uint32_t index = 0;  // in moving_, the grid's build lists or joining_
        std::uint32_t slot = 0;   // in the sweep, while moving
        Where where = Where::None;
        bool trigger = false;
    };
    void StartMoving(std::uint32_t id, const Aabb& bounds);
    void StopMoving(std::uint32_t id);
    void Settle();
    // The grids' pairs for the lookups, merged with movingPairs_.
    const std::vector<Pair>& MergeWithGrid();

    std::vector<Box> boxes_;  // by id
    // The boxes in the sweep, in no order; the scenery among them counts
    // the steps it has kept its bounds (up to kQuietSteps).
    struct Mover {
        std::uint32_t id;
        std::uint32_t slot;  // in the sweep
        bool scenery;
        std::uint8_t quietSteps;
    };
    std::vector<Mover> moving_;
    std::vector<std::uint8_t> meetsSolids_;  // this step's answers, by slot
    SweepAndPrune sweep_;
    // Settled scenery, solid and trigger boxes apart, so that a body that
    // meets only triggers reads none of the ground's memory.
    SceneryGrid solidGrid_, triggerGrid_;
    SceneryGrid& GridOf(const Box& box) { return box.trigger ? triggerGrid_ : solidGrid_; }
    std::vector<std::uint32_t> gridIds_;  // what the grid was built from
    std::vector<Aabb> gridBounds_;
    std::vector<std::uint32_t> nextIds_;  // the next build's lists while they are made
    std::vector<Aabb> nextBounds_;
    std::vector<std::uint8_t> nextTriggers_;
    std::vector<Aabb> joining_;
    std::vector<SceneryGrid::Lookup> triggerLookups_, solidLookups_;  // along z
    std::size_t settled_ = 0;
    std::size_t tombstones_ = 0;
    std::vector<std::uint64_t> keys_, scratch_;
    std::vector<Pair> movingPairs_;
    std::vector<Pair> pairs_;
};

}  // namespace pb
