/*
 * Keeps axis-aligned boxes in two parallel arrays ordered by lowest z and finds the pairs that
 * overlap. Inserts, updates and removals just record a change; FindPairs then compacts, repairs
 * and merges, in that order, before it sweeps. Compaction has to come first because repair and
 * sort go through Store, which indexes positionOfSlot_ by the entry's slot, and a dead entry's
 * slot is no valid index. A box is reached by id, then slot, then position, so whatever moves an
 * entry must keep its position current.
 */
#include "platform/physics/SweepAndPrune.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "platform/physics/PairKeys.h"

namespace pb {

SweepAndPrune::Entry SweepAndPrune::MakeEntry(std::uint32_t slot, std::uint32_t id,
                                              const Aabb& bounds, std::uint32_t group) {
    // Written so that NaN bounds fail too.
    assert(bounds.min.x <= bounds.max.x && bounds.min.y <= bounds.max.y &&
           bounds.min.z <= bounds.max.z && "bounds must be finite with min <= max");
    return {{bounds.min.z, bounds.max.z},
            {bounds.min.x, bounds.max.x, bounds.min.y, bounds.max.y, slot, id, group}};
}

// Writes both halves of an entry and its slot's position together, so lookups by slot stay right
// while entries shift. The entry must not be dead.
void SweepAndPrune::Store(std::size_t position, const Entry& entry) {
    spans_[position] = entry.span;
    rests_[position] = entry.rest;
    positionOfSlot_[entry.rest.slot] = static_cast<std::uint32_t>(position);
}

std::uint32_t SweepAndPrune::SlotOf(std::uint32_t id) const {
    if (id < kFlatIds) {
        return id < flatSlotOfId_.size() ? flatSlotOfId_[id] : kNone;
    }
    auto it = slotOfLargeId_.find(id);
    return it == slotOfLargeId_.end() ? kNone : it->second;
}

void SweepAndPrune::SetSlot(std::uint32_t id, std::uint32_t slot) {
    if (id >= kFlatIds) {
        if (slot == kNone) {
            slotOfLargeId_.erase(id);
        } else {
            slotOfLargeId_[id] = slot;
        }
        return;
    }
    // After Reserve(1000) on an empty table, id 5 grows it to at least 1000 entries without
    // reallocating. Since id is below kFlatIds here, id + 1 cannot overflow and the capped size
    // still covers id.
    if (id >= flatSlotOfId_.size()) {
        // Up to what Reserve made room for, at least.
        std::size_t grown =
            std::max<std::size_t>({id + 1, flatSlotOfId_.size() * 2, flatSlotOfId_.capacity()});
        flatSlotOfId_.resize(std::min<std::size_t>(grown, kFlatIds), kNone);
    }
    flatSlotOfId_[id] = slot;
}

void SweepAndPrune::Reserve(std::size_t count) {
    spans_.reserve(count);
    rests_.reserve(count);
    scratch_.reserve(count);
    merged_.reserve(count);
    positionOfSlot_.reserve(count);
    freeSlots_.reserve(count);
    flatSlotOfId_.reserve(count);
}

std::uint32_t SweepAndPrune::Insert(std::uint32_t id, const Aabb& bounds, std::uint32_t group) {
    assert(!Contains(id) && "id inserted twice");
    std::uint32_t slot;
    // Slots are added only when none is free, so positionOfSlot_ grows no longer than the highest
    // number of boxes present at once. The 0 pushed is a placeholder until Store sets the
    // position.
    if (freeSlots_.empty()) {
        slot = static_cast<std::uint32_t>(positionOfSlot_.size());
        positionOfSlot_.push_back(0);
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    }
    SetSlot(id, slot);
    ++size_;
    // The entry lands at or past sorted_, so the sorted prefix is untouched and moved_ need not be
    // set.
    spans_.emplace_back();
    rests_.emplace_back();
    Store(spans_.size() - 1, MakeEntry(slot, id, bounds, group));
    return slot;
}

bool SweepAndPrune::UpdateSlot(std::uint32_t slot, const Aabb& bounds, std::uint32_t group) {
    assert(slot < positionOfSlot_.size() && "update of an id never inserted");
    std::uint32_t position = positionOfSlot_[slot];
    const Span& span = spans_[position];
    const Rest& rest = rests_[position];
    assert(rest.slot == slot && "update of a removed box");
    const std::uint32_t id = rest.id;
    if (span.minZ == bounds.min.z && span.maxZ == bounds.max.z && rest.minX == bounds.min.x &&
        rest.maxX == bounds.max.x && rest.minY == bounds.min.y && rest.maxY == bounds.max.y &&
        rest.group == group) {
        return false;
    }
    // Only a new lowest z can break the order.
    moved_ = moved_ || (position < sorted_ && spans_[position].minZ != bounds.min.z);
    // Has to follow the moved_ test, which still reads the old lowest z.
    Store(position, MakeEntry(slot, id, bounds, group));
    return true;
}

void SweepAndPrune::Remove(std::uint32_t id) {
    std::uint32_t slot = SlotOf(id);
    assert(slot != kNone && "removal of an id never inserted");
    // The entry stays where it is, so no other position shifts. Its slot is free at once and a new
    // Insert may take it while the dead entry is still in the arrays; overwriting the slot number
    // here keeps the two apart.
    rests_[positionOfSlot_[slot]].slot = kDead;
    freeSlots_.push_back(slot);
    SetSlot(id, kNone);
    --size_;
    ++dead_;
}

void SweepAndPrune::Renumber(const std::vector<std::uint32_t>& newIdOf) {
    // Both tables are emptied first because old and new ids can overlap: if 4 becomes 3, a
    // leftover entry would still answer for 4.
    flatSlotOfId_.assign(flatSlotOfId_.size(), kNone);
    slotOfLargeId_.clear();
    for (Rest& r : rests_) {
        if (r.slot == kDead) {
            continue;
        }
        assert(r.id < newIdOf.size() && newIdOf[r.id] != kNone &&
               "every present id needs a new one");
        r.id = newIdOf[r.id];
        SetSlot(r.id, r.slot);
    }
}

void SweepAndPrune::Reindex() {
    for (std::size_t i = 0; i < rests_.size(); ++i) {
        positionOfSlot_[rests_[i].slot] = static_cast<std::uint32_t>(i);
    }
}

void SweepAndPrune::Compact() {
    std::size_t kept = 0;
    std::size_t keptSorted = 0;
    for (std::size_t i = 0; i < rests_.size(); ++i) {
        if (rests_[i].slot == kDead) {
            continue;
        }
        // sorted_ must shrink by the dead entries inside the prefix: with five entries, sorted_ at
        // 4 and positions 1 and 4 dead, three entries are kept and keptSorted is 3.
        keptSorted += i < sorted_ ? 1 : 0;
        spans_[kept] = spans_[i];
        rests_[kept] = rests_[i];
        ++kept;
    }
    spans_.resize(kept);
    rests_.resize(kept);
    sorted_ = keptSorted;
    dead_ = 0;
    Reindex();
}

void SweepAndPrune::RepairOrder() {
    // Shifts a coherent step needs are a few per moved box; past this budget
    // the order is scrambled and a full sort is cheaper than finishing.
    const std::size_t budget = 2 * sorted_ + 64;
    std::size_t shifts = 0;
    for (std::size_t i = 1; i < sorted_; ++i) {
        if (!Before(i, i - 1)) {
            continue;
        }
        // Copied out, since the first shift overwrites position i.
        const Entry moving{spans_[i], rests_[i]};
        std::size_t j = i;
        for (; j > 0 && shifts <= budget; --j, ++shifts) {
            if (!(moving.span.minZ < spans_[j - 1].minZ ||
                  (moving.span.minZ == spans_[j - 1].minZ && moving.rest.id < rests_[j - 1].id))) {
                break;
            }
            Store(j, {spans_[j - 1], rests_[j - 1]});
        }
        // Fills the gap even when the budget ran out: SortAll copies from the arrays, and without
        // this one box would be lost and another doubled.
        Store(j, moving);
        if (shifts > budget) {
            // Sorts the unsorted tail as well and sets sorted_ to the full count, so FindPairs has
            // nothing left to merge.
            SortAll(0);
            break;
        }
    }
    moved_ = false;
}

// Sorts [sortedPrefix, n) and merges it with the sorted [0, sortedPrefix).
void SweepAndPrune::SortAll(std::size_t sortedPrefix) {
    const std::size_t n = spans_.size();
    scratch_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        scratch_[i] = {spans_[i], rests_[i]};
    }
    // With a prefix of 0 the first range is empty and the merge merely copies the sorted entries.
    auto split = scratch_.begin() + static_cast<std::ptrdiff_t>(sortedPrefix);
    std::sort(split, scratch_.end(), [](const Entry& a, const Entry& b) { return Before(a, b); });
    merged_.resize(n);
    std::merge(scratch_.begin(), split, split, scratch_.end(), merged_.begin(),
               [](const Entry& a, const Entry& b) { return Before(a, b); });
    for (std::size_t i = 0; i < n; ++i) {
        Store(i, merged_[i]);
    }
    sorted_ = n;
}

const std::vector<SweepAndPrune::Pair>& SweepAndPrune::FindPairs() {
    if (dead_ > 0) {
        Compact();
    }
    if (moved_) {
        RepairOrder();
    }
    if (sorted_ < spans_.size()) {
        SortAll(sorted_);
    }

    // Pairs as one 64-bit key each, which sorts faster than std::pair.
    keys_.clear();
    const std::size_t n = spans_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const float maxZ = spans_[i].maxZ;
        // Starting order lets the scan stop at the first box beyond maxZ. With z ranges 0 to 5, 5
        // to 7 and 6 to 8, the first box meets the second, since 5 <= 5, and stops at the third.
        for (std::size_t j = i + 1; j < n && spans_[j].minZ <= maxZ; ++j) {
            const Rest& a = rests_[i];
            const Rest& b = rests_[j];
            // z overlap is already settled, so x and y remain. Two kAlone boxes have equal groups,
            // hence the extra test that lets them pair.
            if (a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY &&
                (a.group != b.group || a.group == kAlone)) {
                // Ids 7 and 3 give 3 in the high half and 7 in the low half, so sorting keys sorts
                // by smaller id, then larger. Both are 64-bit because shifting a 32-bit value by
                // 32 is undefined.
                std::uint64_t lo = std::min(a.id, b.id), hi = std::max(a.id, b.id);
                keys_.push_back(lo << 32 | hi);
            }
        }
    }
    if (keys_.size() < kFewKeys) {
        InsertionSort(keys_, SIZE_MAX);
    } else {
        std::sort(keys_.begin(), keys_.end());
    }
    pairs_.resize(keys_.size());
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        pairs_[k] = {static_cast<std::uint32_t>(keys_[k] >> 32),
                     static_cast<std::uint32_t>(keys_[k])};
    }
    return pairs_;
}

}  // namespace pb
