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
    // Replaces the contents with the boxes of these lists (which run in
    // step) whose kind is `kind`.
    void Build(const std::vector<std::uint32_t>& ids, const std::vector<Aabb>& bounds,
               const std::vector<std::uint8_t>& kinds, std::uint8_t kind);
    // Room for a build of `boxes` boxes: each in a cell or two, and a few
    // that span the whole road (the ground under a level).
    void Reserve(std::size_t boxes);
    // `index` is the box's place in the lists given to Build.
    void Remove(std::size_t index);
    // Gives every present box the id newIdOf[id].
    void Renumber(const std::vector<std::uint32_t>& newIdOf);
    std::size_t size() const { return ids_.size(); }

    // A box to look up, with the cells it covers worked out once
    // (firstCell > lastCell: none).
    struct Lookup {
        std::uint32_t id;
        std::uint32_t firstCell, lastCell;
        Aabb bounds;
    };
    Lookup MakeLookup(std::uint32_t id, const Aabb& bounds) const {
        if (entries_.empty() || bounds.max.z < zMin_ || bounds.min.z > zMax_) {
            return {id, 1, 0, bounds};
        }
        return {id, CellOf(bounds.min.z), CellOf(bounds.max.z), bounds};
    }

    // Calls found(id) for every present box whose bounds overlap or touch
    // the lookup's bounds on all three axes.
    template <class Found>
    void Query(const Lookup& lookup, Found found) const {
        const Aabb& bounds = lookup.bounds;
        const std::uint32_t first = lookup.firstCell;
        for (std::uint32_t cell = first; cell <= lookup.lastCell; ++cell) {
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

    // Query for each lookup in turn, calling found(lookup id, id). A long
    // road's grid is larger than the cache and lookups along it hop, so the
    // memory of the lookups a few places on is fetched early: their cells'
    // starts first, then (once those are in) their boxes.
    template <class Found>
    void QueryEach(const std::vector<Lookup>& lookups, Found found) const {
        constexpr std::size_t kCellsLead = 32, kBoxesLead = 12;
        const std::size_t n = lookups.size();
        for (std::size_t i = 0; i < std::min(n, kCellsLead); ++i) {
            PrefetchCells(lookups[i]);
        }
        for (std::size_t i = 0; i < std::min(n, kBoxesLead); ++i) {
            PrefetchBoxes(lookups[i]);
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (i + kCellsLead < n) {
                PrefetchCells(lookups[i + kCellsLead]);
            }
            if (i + kBoxesLead < n) {
                PrefetchBoxes(lookups[i + kBoxesLead]);
            }
            const std::uint32_t id = lookups[i].id;
            Query(lookups[i], [&](std::uint32_t other) { found(id, other); });
        }
    }

    static constexpr std::uint32_t kDead = UINT32_MAX;

  private:
    // Always inlined: GCC takes a function whose only effect is a prefetch
    // for one without effects, and drops its calls.
    [[gnu::always_inline]] void PrefetchCells(const Lookup& lookup) const {
        if (lookup.firstCell <= lookup.lastCell) {
            __builtin_prefetch(cellStart_.data() + lookup.firstCell);
        }
    }
    // The first and the last of the boxes a query reads.
    [[gnu::always_inline]] void PrefetchBoxes(const Lookup& lookup) const {
        if (lookup.firstCell <= lookup.lastCell) {
            const std::uint32_t first = cellStart_[lookup.firstCell];
            const std::uint32_t end = cellStart_[lookup.lastCell + 1];
            __builtin_prefetch(entries_.data() + first);
            __builtin_prefetch(entries_.data() + std::max(end, first + 1) - 1);
        }
    }
    // Never across two cache lines.
    struct alignas(32) Entry {
        Aabb bounds;
        std::uint32_t id;
        std::uint32_t firstCell;
    };
    struct Cells {
        std::uint32_t first, last;
    };
    // Monotone in z, so two boxes that overlap in z share a cell.
    std::uint32_t CellOf(float z) const {
        // Clamped as a float first: a far-off z must not overflow the cast,
        // which then rounds down as floor would (the value is not negative).
        return static_cast<std::uint32_t>(std::clamp((z - zMin_) * perCell_, 0.0f, lastCell_));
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
