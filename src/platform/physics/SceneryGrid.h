#pragma once
// Boxes that stay put (road, props, pickups: no body, not moved for a while),
// filed into cells along z so that a moving box finds the ones around it
// without a pass over the whole road. Built in one go; removal leaves a
// tombstone until the next build. A query visits the cells its z range
// covers and reports each box once, in the first cell the two share.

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
    void Remove(std::size_t index) { items_[index].id = kDead; }
    // Gives every present box the id newIdOf[id].
    void Renumber(const std::vector<std::uint32_t>& newIdOf);
    std::size_t size() const { return items_.size(); }

    // Calls found(id) for every present box whose bounds overlap or touch
    // `bounds` on all three axes.
    template <class Found>
    void Query(const Aabb& bounds, Found found) const {
        if (items_.empty() || bounds.max.z < zMin_ || bounds.min.z > zMax_) {
            return;
        }
        const std::uint32_t first = CellOf(bounds.min.z);
        const std::uint32_t last = CellOf(bounds.max.z);
        for (std::uint32_t cell = first; cell <= last; ++cell) {
            for (std::uint32_t e = cellStart_[cell]; e < cellStart_[cell + 1]; ++e) {
                const Item& item = items_[entries_[e]];
                if (item.id == kDead || std::max(first, item.firstCell) != cell) {
                    continue;
                }
                const Aabb& b = item.bounds;
                if (b.min.x <= bounds.max.x && bounds.min.x <= b.max.x && b.min.y <= bounds.max.y &&
                    bounds.min.y <= b.max.y && b.min.z <= bounds.max.z && bounds.min.z <= b.max.z) {
                    found(item.id);
                }
            }
        }
    }

    static constexpr std::uint32_t kDead = UINT32_MAX;

  private:
    struct Item {
        Aabb bounds;
        std::uint32_t id;
        std::uint32_t firstCell;
    };
    // Monotone in z, so two boxes that overlap in z share a cell.
    std::uint32_t CellOf(float z) const;

    std::vector<Item> items_;
    std::vector<std::uint32_t> cellStart_;  // entries of cell c: [cellStart_[c], cellStart_[c+1])
    std::vector<std::uint32_t> entries_;    // indices into items_
    std::vector<float> lengths_;            // scratch for the build
    float zMin_ = 0, zMax_ = 0, cellSize_ = 1;
    std::uint32_t cells_ = 0;
};

}  // namespace pb
