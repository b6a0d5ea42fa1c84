#include "platform/physics/SceneryGrid.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace pb {

std::uint32_t SceneryGrid::CellOf(float z) const {
    const float at = std::floor((z - zMin_) / cellSize_);
    // Clamped as a float first: a far-off z must not overflow the cast.
    const float clamped = std::clamp(at, 0.0f, static_cast<float>(cells_ - 1));
    return static_cast<std::uint32_t>(clamped);
}

void SceneryGrid::Build(const std::vector<std::uint32_t>& ids, const std::vector<Aabb>& bounds) {
    assert(ids.size() == bounds.size());
    items_.clear();
    cellStart_.clear();
    entries_.clear();
    cells_ = 0;
    if (ids.empty()) {
        return;
    }
    zMin_ = bounds[0].min.z;
    zMax_ = bounds[0].max.z;
    lengths_.clear();
    for (const Aabb& b : bounds) {
        zMin_ = std::min(zMin_, b.min.z);
        zMax_ = std::max(zMax_, b.max.z);
        lengths_.push_back(b.max.z - b.min.z);
    }
    // Cells about twice a typical box long keep most boxes in one or two
    // cells; a few long ones (the ground under a whole level) span many.
    auto middle = lengths_.begin() + static_cast<std::ptrdiff_t>(lengths_.size() / 2);
    std::nth_element(lengths_.begin(), middle, lengths_.end());
    const float span = zMax_ - zMin_;
    const float most = static_cast<float>(4 * ids.size() + 64);  // bounds the table's size
    cellSize_ = std::max({2 * *middle, span / most, 1e-3f});
    cells_ = static_cast<std::uint32_t>(std::min(std::floor(span / cellSize_) + 1, most));

    items_.resize(ids.size());
    cellStart_.assign(cells_ + 1, 0);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::uint32_t first = CellOf(bounds[i].min.z);
        items_[i] = {bounds[i], ids[i], first};
        for (std::uint32_t c = first, last = CellOf(bounds[i].max.z); c <= last; ++c) {
            ++cellStart_[c + 1];
        }
    }
    for (std::uint32_t c = 0; c < cells_; ++c) {
        cellStart_[c + 1] += cellStart_[c];
    }
    entries_.resize(cellStart_[cells_]);
    // Fill from the back of each cell's range, then the starts are right again.
    for (std::size_t i = items_.size(); i-- > 0;) {
        for (std::uint32_t c = items_[i].firstCell, last = CellOf(items_[i].bounds.max.z);
             c <= last; ++c) {
            entries_[--cellStart_[c + 1]] = static_cast<std::uint32_t>(i);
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
    const std::size_t cells = 4 * boxes + 64 + 1;  // Build's bound on the cells
    items_.reserve(boxes);
    lengths_.reserve(boxes);
    cellStart_.reserve(cells);
    entries_.reserve(2 * boxes + kRoadLong * cells);
}

void SceneryGrid::Renumber(const std::vector<std::uint32_t>& newIdOf) {
    for (Item& item : items_) {
        if (item.id != kDead) {
            item.id = newIdOf[item.id];
        }
    }
}

}  // namespace pb
