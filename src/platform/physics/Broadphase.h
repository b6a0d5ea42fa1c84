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

    // Ids are small indices (the table is by id).
    void Insert(std::uint32_t id, const Aabb& bounds, std::uint32_t group);
    void Update(std::uint32_t id, const Aabb& bounds, std::uint32_t group);
    void Remove(std::uint32_t id);
    bool Contains(std::uint32_t id) const {
        return id < boxes_.size() && boxes_[id].where != Where::None;
    }
    // As SweepAndPrune::Renumber: the map keeps the order of ids.
    void Renumber(const std::vector<std::uint32_t>& newIdOf);

    const std::vector<Pair>& FindPairs();

    std::size_t settled() const { return settled_; }

  private:
    enum class Where : std::uint8_t { None, Moving, Settled };
    struct Box {
        Aabb bounds;
        std::uint32_t group = 0;
        std::uint32_t index = 0;  // in moving_ or in the grid's build lists
        std::uint32_t quietSteps = 0;
        Where where = Where::None;
    };
    void StartMoving(std::uint32_t id);
    void StopMoving(std::uint32_t id);
    void Settle();

    std::vector<Box> boxes_;             // by id
    std::vector<std::uint32_t> moving_;  // ids in the sweep, in no order
    SweepAndPrune sweep_;
    SceneryGrid grid_;
    std::vector<std::uint32_t> gridIds_;  // what the grid was built from
    std::vector<Aabb> gridBounds_;
    std::size_t settled_ = 0;
    std::size_t tombstones_ = 0;
    std::vector<std::uint64_t> keys_, scratch_;
    std::vector<Pair> pairs_;
};

}  // namespace pb
