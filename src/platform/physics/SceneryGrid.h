#pragma once
// Boxes that stay put (road, props, pickups: no body, not moved for a while),
// filed into cells along z so that a moving box finds the ones around it
// without a pass over the whole road. Built in one go; removal leaves a
// tombstone until the next build. A query visits the cells its z range
// covers and reports each box once, in the first cell the two share. Each
// cell holds copies of its boxes side by side (a box over several cells is
// copied to each), so a query reads one stretch of memory, not a box here
// and there along a table larger than the cache.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/physics/Obb.h"

namespace pb {

class SceneryGrid {
  public:
    // Replaces the contents with these boxes; `ids` and `bounds` run in step.
    void Build(const std::vector<std::uint32_t>& ids, const std::vector<Aabb>& bounds);
    // Room for a build of `boxes` boxes: each in a cell or two, and a few
    // that span the whole road (the ground under a level).
    void Reserve(std::size_t boxes);
    // `index` is the box's place in the lists given to Build.
    void Remove(std::size_t index);
    // Gives every present box the id newIdOf[id].
    void Renumber(const std::vector<std::uint32_t>& newIdOf);
    std::size_t size() const { return ids_.size(); }

    // Calls found(id) for every present box whose bounds overlap or touch
    // `bounds` on all three axes.
    template <class Found>
    void Query(const Aabb& bounds, Found found) const {
        if (entries_.empty() || bounds.max.z < zMin_ || bounds.min.z > zMax_) {
            return;
        }
        const std::uint32_t first = CellOf(bounds.min.z);
        const std::uint32_t last = CellOf(bounds.max.z);
        for (std::uint32_t cell = first; cell <= last; ++cell) {
            for (std::uint32_t e = cellStart_[cell]; e < cellStart_[cell + 1]; ++e) {
                const Entry& entry = entries_[e];
                if (entry.id == kDead || std::max(first, entry.firstCell) != cell) {
                    continue;
                }
                const Aabb& b = entry.bounds;
                if (b.min.x <= bounds.max.x && bounds.min.x <= b.max.x && b.min.y <= bounds.max.y &&
                    bounds.min.y <= b.max.y && b.min.z <= bounds.max.z && bounds.min.z <= b.max.z) {
                    found(entry.id);
                }
            }
        }
    }

    // Starts fetching the memory a query of `bounds` reads first: a long
    // road's table is larger than the cache, and queries along it hop.
    void Prefetch(const Aabb& bounds) const {
        if (!entries_.empty()) {
            __builtin_prefetch(entries_.data() + cellStart_[CellOf(bounds.min.z)]);
        }
    }

    static constexpr std::uint32_t kDead = UINT32_MAX;

  private:
    struct Entry {
        Aabb bounds;
        std::uint32_t id;
        std::uint32_t firstCell;
    };
    struct Cells {
        std::uint32_t first, last;
    };
    // Monotone in z, so two boxes that overlap in z share a cell.
    std::uint32_t CellOf(float z) const {
        const float at = std::floor((z - zMin_) * perCell_);
        // Clamped as a float first: a far-off z must not overflow the cast.
        return static_cast<std::uint32_t>(std::clamp(at, 0.0f, lastCell_));
    }

    std::vector<std::uint32_t> ids_;        // by index in Build's lists; kDead once removed
    std::vector<Cells> cellsOf_;            // by index: the cells holding its copies
    std::vector<std::uint32_t> cellStart_;  // entries of cell c: [cellStart_[c], cellStart_[c+1])
    std::vector<Entry> entries_;            // cell by cell
    std::vector<float> lengths_;            // scratch for the build
    float zMin_ = 0, zMax_ = 0, perCell_ = 1, lastCell_ = 0;
    std::uint32_t cells_ = 0;
};

}  // namespace pb
