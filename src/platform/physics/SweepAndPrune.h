#pragma once
// Broadphase along z, the road axis: boxes sorted by their lowest z, then one
// sweep that pairs each box with the boxes starting before it ends. Levels
// lie along a road, so few boxes share a stretch of z and the sweep is linear
// in the number of boxes plus the pairs that overlap in z.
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

    // Boxes of one group never pair (the static scenery with itself, the
    // boxes of one body); kAlone boxes pair with every box.
    static constexpr std::uint32_t kAlone = UINT32_MAX;

    SweepAndPrune() {
        keys_.reserve(64);
        pairs_.reserve(64);
    }

    // Room for this many boxes without growing.
    void Reserve(std::size_t count);
    // `id` is the caller's and must not be present already. Small ids (an
    // index, below kFlatIds) are looked up in a flat table, larger ones in a
    // hash map: both work, small ones are faster.
    // Returns the box's slot, which stays its own while it is present.
    std::uint32_t Insert(std::uint32_t id, const Aabb& bounds, std::uint32_t group = kAlone);
    // `id` must be present. Cheap when the bounds did not change; false then
    // (nothing stored).
    bool Update(std::uint32_t id, const Aabb& bounds, std::uint32_t group = kAlone) {
        return UpdateSlot(SlotOf(id), bounds, group);
    }
    // As Update, by the slot Insert gave: for a caller that keeps it, which
    // saves a look at a table by id (on a long road, a cache miss).
    bool UpdateSlot(std::uint32_t slot, const Aabb& bounds, std::uint32_t group = kAlone);
    void Remove(std::uint32_t id);
    bool Contains(std::uint32_t id) const { return SlotOf(id) != kNone; }
    // `id` must be present.
    Aabb BoundsOf(std::uint32_t id) const { return BoundsAt(positionOfSlot_[SlotOf(id)]); }
    std::size_t Size() const { return size_; }
    // Gives every present box the id newIdOf[id]. The map must keep the order
    // of ids (a < b gives newIdOf[a] < newIdOf[b]), so the order of the boxes
    // and of the pairs stays as it was.
    void Renumber(const std::vector<std::uint32_t>& newIdOf);

    static constexpr std::uint32_t kFlatIds = 1u << 20;

    // Every pair of present boxes whose bounds overlap or touch on all three
    // axes, as (smaller id, larger id), sorted. Valid until the next call.
    const std::vector<Pair>& FindPairs();

    // After FindPairs: visit(id, slot, bounds) for every box not of
    // `skipped`, by lowest z, so that lookups elsewhere along the road go in
    // order too.
    template <class Visit>
    void ForEachAlongZ(std::uint32_t skipped, Visit visit) const {
        for (std::size_t i = 0; i < spans_.size(); ++i) {
            if (rests_[i].group != skipped) {
                visit(rests_[i].id, rests_[i].slot, BoundsAt(i));
            }
        }
    }
    // Slots are below this.
    std::size_t slots() const { return positionOfSlot_.size(); }
    // Starts fetching what UpdateSlot(slot) reads: a caller updating many
    // boxes calls it a few boxes ahead. Always inlined, or GCC drops it as
    // a call without effects.
    [[gnu::always_inline]] void PrefetchSlot(std::uint32_t slot) const {
        const std::uint32_t position = positionOfSlot_[slot];
        __builtin_prefetch(spans_.data() + position);
        __builtin_prefetch(rests_.data() + position);
    }

  private:
    // The sort key and the sweep read only z, kept apart from the rest so
    // the passes over every box stream through as little memory as possible.
    struct Span {
        float minZ, maxZ;
    };
    // Never across two cache lines.
    struct alignas(32) Rest {
        float minX, maxX, minY, maxY;
        std::uint32_t slot;  // kDead once removed, until compacted away
        std::uint32_t id;
        std::uint32_t group;
    };
    struct Entry {
        Span span;
        Rest rest;
    };
    static constexpr std::uint32_t kDead = UINT32_MAX;
    static constexpr std::uint32_t kNone = UINT32_MAX;
    static bool Before(const Entry& a, const Entry& b) {
        return a.span.minZ < b.span.minZ || (a.span.minZ == b.span.minZ && a.rest.id < b.rest.id);
    }
    bool Before(std::size_t i, std::size_t j) const {
        return spans_[i].minZ < spans_[j].minZ ||
               (spans_[i].minZ == spans_[j].minZ && rests_[i].id < rests_[j].id);
    }
    Aabb BoundsAt(std::size_t i) const {
        const Rest& r = rests_[i];
        return {{r.minX, r.minY, spans_[i].minZ}, {r.maxX, r.maxY, spans_[i].maxZ}};
    }
    static Entry MakeEntry(std::uint32_t slot, std::uint32_t id, const Aabb& bounds,
                           std::uint32_t group);
    void Store(std::size_t position, const Entry& entry);

    void Compact();
    void RepairOrder();
    void SortAll(std::size_t sortedPrefix);
    void Reindex();

    // [0, sorted_) in order but for moved boxes, then newcomers unsorted.
    std::vector<Span> spans_;
    std::vector<Rest> rests_;
    std::size_t sorted_ = 0;
    std::size_t dead_ = 0;
    bool moved_ = false;
    std::vector<Entry> scratch_, merged_;

    std::uint32_t SlotOf(std::uint32_t id) const;
    void SetSlot(std::uint32_t id, std::uint32_t slot);

    // Slots are stable handles for a box while its entry moves in the order.
    std::vector<std::uint32_t> flatSlotOfId_;  // kNone where absent
    std::unordered_map<std::uint32_t, std::uint32_t> slotOfLargeId_;
    std::size_t size_ = 0;
    std::vector<std::uint32_t> positionOfSlot_;
    std::vector<std::uint32_t> freeSlots_;

    std::vector<std::uint64_t> keys_;
    std::vector<Pair> pairs_;
};

}  // namespace pb
