#include "platform/physics/SweepAndPrune.h"

#include <algorithm>
#include <cassert>

namespace pb {

SweepAndPrune::Entry SweepAndPrune::MakeEntry(std::uint32_t slot, std::uint32_t id,
                                              const Aabb& bounds) {
    // Written so that NaN bounds fail too.
    assert(bounds.min.x <= bounds.max.x && bounds.min.y <= bounds.max.y &&
           bounds.min.z <= bounds.max.z && "bounds must be finite with min <= max");
    return {bounds.min.z, bounds.max.z, bounds.min.x, bounds.max.x,
            bounds.min.y, bounds.max.y, slot,         id};
}

void SweepAndPrune::Reserve(std::size_t count) {
    entries_.reserve(count);
    scratch_.reserve(count);
    positionOfSlot_.reserve(count);
    freeSlots_.reserve(count);
    slotOfId_.reserve(count);
}

void SweepAndPrune::Insert(std::uint32_t id, const Aabb& bounds) {
    assert(!Contains(id) && "id inserted twice");
    std::uint32_t slot;
    if (freeSlots_.empty()) {
        slot = static_cast<std::uint32_t>(positionOfSlot_.size());
        positionOfSlot_.push_back(0);
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    }
    slotOfId_.emplace(id, slot);
    positionOfSlot_[slot] = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(MakeEntry(slot, id, bounds));
}

void SweepAndPrune::Update(std::uint32_t id, const Aabb& bounds) {
    auto it = slotOfId_.find(id);
    assert(it != slotOfId_.end() && "update of an id never inserted");
    std::uint32_t position = positionOfSlot_[it->second];
    entries_[position] = MakeEntry(it->second, id, bounds);
    moved_ = moved_ || position < sorted_;
}

void SweepAndPrune::Remove(std::uint32_t id) {
    auto it = slotOfId_.find(id);
    assert(it != slotOfId_.end() && "removal of an id never inserted");
    entries_[positionOfSlot_[it->second]].slot = kDead;
    freeSlots_.push_back(it->second);
    slotOfId_.erase(it);
    ++dead_;
}

void SweepAndPrune::Reindex(std::size_t from) {
    for (std::size_t i = from; i < entries_.size(); ++i) {
        positionOfSlot_[entries_[i].slot] = static_cast<std::uint32_t>(i);
    }
}

void SweepAndPrune::Compact() {
    std::size_t kept = 0;
    std::size_t keptSorted = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].slot == kDead) {
            continue;
        }
        keptSorted += i < sorted_ ? 1 : 0;
        entries_[kept++] = entries_[i];
    }
    entries_.resize(kept);
    sorted_ = keptSorted;
    dead_ = 0;
    Reindex(0);
}

void SweepAndPrune::RepairOrder() {
    // Shifts a coherent step needs are a few per moved box; past this budget
    // the order is scrambled and a full sort is cheaper than finishing.
    const std::size_t budget = 2 * sorted_ + 64;
    std::size_t shifts = 0;
    for (std::size_t i = 1; i < sorted_; ++i) {
        if (!Before(entries_[i], entries_[i - 1])) {
            continue;
        }
        Entry moving = entries_[i];
        std::size_t j = i;
        while (j > 0 && Before(moving, entries_[j - 1]) && shifts <= budget) {
            entries_[j] = entries_[j - 1];
            positionOfSlot_[entries_[j].slot] = static_cast<std::uint32_t>(j);
            --j;
            ++shifts;
        }
        entries_[j] = moving;
        positionOfSlot_[moving.slot] = static_cast<std::uint32_t>(j);
        if (shifts > budget) {
            auto end = entries_.begin() + static_cast<std::ptrdiff_t>(sorted_);
            std::sort(entries_.begin(), end, Before);
            Reindex(0);
            break;
        }
    }
    moved_ = false;
}

void SweepAndPrune::MergeNewcomers() {
    auto split = entries_.begin() + static_cast<std::ptrdiff_t>(sorted_);
    std::sort(split, entries_.end(), Before);
    scratch_.resize(entries_.size());
    std::merge(entries_.begin(), split, split, entries_.end(), scratch_.begin(), Before);
    entries_.swap(scratch_);
    sorted_ = entries_.size();
    Reindex(0);
}

const std::vector<SweepAndPrune::Pair>& SweepAndPrune::FindPairs() {
    if (dead_ > 0) {
        Compact();
    }
    if (moved_) {
        RepairOrder();
    }
    if (sorted_ < entries_.size()) {
        MergeNewcomers();
    }

    pairs_.clear();
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Entry& a = entries_[i];
        for (std::size_t j = i + 1; j < n && entries_[j].minZ <= a.maxZ; ++j) {
            const Entry& b = entries_[j];
            if (a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY) {
                pairs_.emplace_back(std::min(a.id, b.id), std::max(a.id, b.id));
            }
        }
    }
    std::sort(pairs_.begin(), pairs_.end());
    return pairs_;
}

}  // namespace pb
