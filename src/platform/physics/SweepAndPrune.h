#pragma once
// Broadphase along z, the road axis: boxes sorted by their lowest z, then one
// sweep that pairs each box with the boxes starting before it ends. Levels
// lie along a road, so few boxes share a stretch of z and the sweep is linear
// in the number of boxes plus the pairs it finds.
//
// Between steps most boxes keep their place in the order, so the order is
// repaired by insertion sort (linear when nearly sorted) and falls back to a
// full sort when a step scrambles it (a level reset), keeping every step
// within n log n. New boxes wait in an unsorted tail and are merged in;
// removed ones are compacted out in the same pass. After warm-up a step that
// only moves boxes allocates nothing.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/physics/Obb.h"

namespace pb {

class SweepAndPrune {
  public:
    using Pair = std::pair<std::uint32_t, std::uint32_t>;

    // Room for this many boxes without growing.
    void Reserve(std::size_t count);
    // `id` is the caller's and must not be present already.
    void Insert(std::uint32_t id, const Aabb& bounds);
    // `id` must be present.
    void Update(std::uint32_t id, const Aabb& bounds);
    void Remove(std::uint32_t id);
    bool Contains(std::uint32_t id) const { return slotOfId_.count(id) != 0; }
    std::size_t Size() const { return slotOfId_.size(); }

    // Every pair of present boxes whose bounds overlap or touch on all three
    // axes, as (smaller id, larger id), sorted. Valid until the next call.
    const std::vector<Pair>& FindPairs();

  private:
    // Bounds sit beside the sort key so the sweep reads one array in order.
    struct Entry {
        float minZ, maxZ, minX, maxX, minY, maxY;
        std::uint32_t slot;  // kDead once removed, until compacted away
        std::uint32_t id;
    };
    static constexpr std::uint32_t kDead = UINT32_MAX;
    static bool Before(const Entry& a, const Entry& b) {
        return a.minZ < b.minZ || (a.minZ == b.minZ && a.id < b.id);
    }
    static Entry MakeEntry(std::uint32_t slot, std::uint32_t id, const Aabb& bounds);

    void Compact();
    void RepairOrder();
    void MergeNewcomers();
    void Reindex(std::size_t from);

    std::vector<Entry> entries_;  // [0, sorted_) in order but for moved boxes; then newcomers
    std::vector<Entry> scratch_;
    std::size_t sorted_ = 0;
    std::size_t dead_ = 0;
    bool moved_ = false;

    // Slots are stable handles for a box while its entry moves in the order.
    std::unordered_map<std::uint32_t, std::uint32_t> slotOfId_;
    std::vector<std::uint32_t> positionOfSlot_;
    std::vector<std::uint32_t> freeSlots_;

    std::vector<Pair> pairs_;
};

}  // namespace pb
