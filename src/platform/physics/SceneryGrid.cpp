#include "platform/physics/SceneryGrid.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace pb {

void SceneryGrid::Build(const std::vector<std::uint32_t>& ids, const std::vector<Aabb>& bounds,
                        const std::vector<std::uint8_t>& kinds, std::uint8_t kind) {
    assert(ids.size() == bounds.size() && ids.size() == kinds.size());
    ids_.assign(ids.size(), kDead);
    cellsOf_.assign(ids.size(), {1, 0});  // none, for the boxes of other kinds
    cellStart_.clear();
    entries_.clear();
    cells_ = 0;
    lengths_.clear();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (kinds[i] != kind) {
            continue;
        }
        const Aabb& b = bounds[i];
        zMin_ = lengths_.empty() ? b.min.z : std::min(zMin_, b.min.z);
        zMax_ = lengths_.empty() ? b.max.z : std::max(zMax_, b.max.z);
        lengths_.push_back(b.max.z - b.min.z);
    }
    if (lengths_.empty()) {
        return;
    }
    // Cells about twice a typical box long keep most boxes in one or two
    // cells; a few long ones (the ground under a whole level) span many.
    // Where boxes stand far apart, cells hold about half a box each: more
    // cells, mostly empty, would only spread a lookup's reads wider.
    auto middle = lengths_.begin() + static_cast<std::ptrdiff_t>(lengths_.size() / 2);
    std::nth_element(lengths_.begin(), middle, lengths_.end());
    const float span = zMax_ - zMin_;
    const float most = static_cast<float>(2 * lengths_.size() + 64);  // bounds the table's size
    const float cellSize = std::max({2 * *middle, span / most, 1e-3f});
    cells_ = static_cast<std::uint32_t>(std::min(std::floor(span / cellSize) + 1, most));
    perCell_ = 1 / cellSize;
    lastCell_ = static_cast<float>(cells_ - 1);

    cellStart_.assign(cells_ + 1, 0);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (kinds[i] != kind) {
            continue;
        }
        ids_[i] = ids[i];
        cellsOf_[i] = {CellOf(bounds[i].min.z), CellOf(bounds[i].max.z)};
        for (std::uint32_t c = cellsOf_[i].first; c <= cellsOf_[i].last; ++c) {
            ++cellStart_[c + 1];
        }
    }
    for (std::uint32_t c = 0; c < cells_; ++c) {
        cellStart_[c + 1] += cellStart_[c];
    }
    entries_.resize(cellStart_[cells_]);
    // Fill from the back of each cell's range, then the starts are right again.
    for (std::size_t i = ids.size(); i-- > 0;) {
        for (std::uint32_t c = cellsOf_[i].first; c <= cellsOf_[i].last; ++c) {
            entries_[--cellStart_[c + 1]] = {bounds[i], ids[i], cellsOf_[i].first};
        }
    }
    // After the fill cellStart_[c + 1] holds cell c's start: shift down.
    for (std::uint32_t c = 0; c < cells_; ++c) {
        cellStart_[c] = cellStart_[c + 1];
    }
    cellStart_[cells_] = static_cast<std::uint32_t>(entries_.size());
}

void SceneryGrid::Reserve(std::size_t boxes) {
    constexpr std::size_t kRoadLong = 2;
    const std::size_t cells = 2 * boxes + 64 + 1;  // Build's bound on the cells
    ids_.reserve(boxes);
    cellsOf_.reserve(boxes);
    lengths_.reserve(boxes);
    cellStart_.reserve(cells);
    entries_.reserve(2 * boxes + kRoadLong * cells);
}

void SceneryGrid::Remove(std::size_t index) {
    const std::uint32_t id = ids_[index];
    ids_[index] = kDead;
    for (std::uint32_t c = cellsOf_[index].first; c <= cellsOf_[index].last; ++c) {
        for (std::uint32_t e = cellStart_[c]; e < cellStart_[c + 1]; ++e) {
            if (entries_[e].id == id) {
                entries_[e].id = kDead;
                break;
            }
        }
    }
}

void SceneryGrid::Renumber(const std::vector<std::uint32_t>& newIdOf) {
    for (std::uint32_t& id : ids_) {
        if (id != kDead) {
            id = newIdOf[id];
        }
    }
    for (Entry& entry : entries_) {
        if (entry.id != kDead) {
            entry.id = newIdOf[entry.id];
        }
    }
}

}  // namespace pb
