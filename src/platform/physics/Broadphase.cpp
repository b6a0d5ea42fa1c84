#include "platform/physics/Broadphase.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace pb {

namespace {
// Steps a scenery box keeps its bounds before it settles: a box that code
// moves now and then should not rebuild the grid each time.
constexpr std::uint32_t kQuietSteps = 8;

// Sorts keys below 2^bits: least significant byte first, one counting pass
// per byte, so the pairs cost linear time where a comparison sort was a
// good part of a step on a long road.
void RadixSort(std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& scratch, int bits) {
    if (keys.size() < 64) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    scratch.resize(keys.size());
    for (int shift = 0; shift < bits; shift += 8) {
        std::size_t count[257] = {};
        for (std::uint64_t k : keys) {
            ++count[((k >> shift) & 0xff) + 1];
        }
        for (int d = 0; d < 256; ++d) {
            count[d + 1] += count[d];
        }
        for (std::uint64_t k : keys) {
            scratch[count[(k >> shift) & 0xff]++] = k;
        }
        keys.swap(scratch);
    }
}

bool operator==(const Aabb& a, const Aabb& b) {
    return a.min.x == b.min.x && a.min.y == b.min.y && a.min.z == b.min.z && a.max.x == b.max.x &&
           a.max.y == b.max.y && a.max.z == b.max.z;
}
}  // namespace

Broadphase::Broadphase() {
    // Room for a level's worth, so that steps do not allocate as they warm up.
    boxes_.reserve(1024);
    moving_.reserve(256);
    gridIds_.reserve(1024);
    gridBounds_.reserve(1024);
    keys_.reserve(256);
    scratch_.reserve(256);
    pairs_.reserve(256);
}

void Broadphase::Reserve(std::size_t ids) {
    boxes_.reserve(ids);
    moving_.reserve(ids);
    gridIds_.reserve(ids);
    gridBounds_.reserve(ids);
    keys_.reserve(ids);
    scratch_.reserve(ids);
    pairs_.reserve(ids);
    sweep_.Reserve(ids);
    grid_.Reserve(ids);
}

void Broadphase::StartMoving(std::uint32_t id) {
    Box& box = boxes_[id];
    box.where = Where::Moving;
    box.index = static_cast<std::uint32_t>(moving_.size());
    box.quietSteps = 0;
    moving_.push_back(id);
    sweep_.Insert(id, box.bounds, box.group);
}

void Broadphase::StopMoving(std::uint32_t id) {
    Box& box = boxes_[id];
    sweep_.Remove(id);
    const std::uint32_t last = moving_.back();
    moving_[box.index] = last;
    boxes_[last].index = box.index;
    moving_.pop_back();
    box.where = Where::None;
}

void Broadphase::Insert(std::uint32_t id, const Aabb& bounds, std::uint32_t group) {
    assert(!Contains(id) && "id inserted twice");
    if (id >= boxes_.size()) {
        boxes_.resize(id + 1);
    }
    boxes_[id].bounds = bounds;
    boxes_[id].group = group;
    StartMoving(id);
}

void Broadphase::Update(std::uint32_t id, const Aabb& bounds, std::uint32_t group) {
    assert(Contains(id) && "update of an id never inserted");
    Box& box = boxes_[id];
    if (box.bounds == bounds && box.group == group) {
        return;
    }
    box.bounds = bounds;
    box.group = group;
    if (box.where == Where::Moving) {
        box.quietSteps = 0;
        sweep_.Update(id, bounds, group);
        return;
    }
    grid_.Remove(box.index);
    --settled_;
    ++tombstones_;
    StartMoving(id);
}

void Broadphase::Remove(std::uint32_t id) {
    assert(Contains(id) && "removal of an id never inserted");
    Box& box = boxes_[id];
    if (box.where == Where::Moving) {
        StopMoving(id);
        return;
    }
    grid_.Remove(box.index);
    box.where = Where::None;
    --settled_;
    ++tombstones_;
}

void Broadphase::Renumber(const std::vector<std::uint32_t>& newIdOf) {
    // New ids are never above old ones, so the table compacts in place.
    std::size_t size = 0;
    for (std::uint32_t id = 0; id < boxes_.size(); ++id) {
        if (boxes_[id].where == Where::None) {
            continue;
        }
        const std::uint32_t to = newIdOf[id];
        assert(to <= id && "renumbering keeps the order of ids");
        boxes_[to] = boxes_[id];
        size = std::max<std::size_t>(size, to + 1);
    }
    boxes_.resize(size);
    for (std::uint32_t& id : moving_) {
        id = newIdOf[id];
    }
    for (std::uint32_t& id : gridIds_) {
        if (id != SceneryGrid::kDead) {
            id = newIdOf[id];
        }
    }
    sweep_.Renumber(newIdOf);
    grid_.Renumber(newIdOf);
}

void Broadphase::Settle() {
    // Boxes join the grid in batches, each rebuild paid for by a good share
    // of the grid's size: a prop that code moves now and then must not
    // rebuild a long road's grid each time it rests. Until then they wait
    // in the sweep, where they cost little.
    std::size_t ready = 0;
    for (std::uint32_t id : moving_) {
        Box& box = boxes_[id];
        if (box.group == kScenery && ++box.quietSteps >= kQuietSteps) {
            ++ready;
        }
    }
    const bool join = ready > 0 && ready >= std::max<std::size_t>(16, settled_ / 4);
    if (!join && tombstones_ <= settled_ + 64) {
        return;
    }
    for (std::size_t i = 0; join && i < moving_.size();) {
        const std::uint32_t id = moving_[i];
        Box& box = boxes_[id];
        if (box.group != kScenery || box.quietSteps < kQuietSteps) {
            ++i;
            continue;
        }
        StopMoving(id);  // moves another id into place i
        box.where = Where::Settled;
    }
    // Rebuild from every settled box, in id order so the grid's lists are
    // the same on every run.
    gridIds_.clear();
    gridBounds_.clear();
    for (std::uint32_t id = 0; id < boxes_.size(); ++id) {
        Box& box = boxes_[id];
        if (box.where == Where::Settled) {
            box.index = static_cast<std::uint32_t>(gridIds_.size());
            gridIds_.push_back(id);
            gridBounds_.push_back(box.bounds);
        }
    }
    grid_.Build(gridIds_, gridBounds_);
    settled_ = gridIds_.size();
    tombstones_ = 0;
}

const std::vector<Broadphase::Pair>& Broadphase::FindPairs() {
    Settle();
    const std::vector<Pair>& moving = sweep_.FindPairs();
    keys_.clear();
    // A pair as one key, (smaller id) << idBits | (larger id).
    const int idBits = std::max(1, static_cast<int>(std::bit_width(boxes_.size())));
    // Along z, so that the lookups read the grid in order on a long road.
    sweep_.ForEachAlongZ(
        kScenery,
        [&](std::uint32_t id, const Aabb& bounds) {
            grid_.Query(bounds, [&](std::uint32_t other) {
                std::uint64_t lo = std::min(id, other), hi = std::max(id, other);
                keys_.push_back(lo << idBits | hi);
            });
        },
        [&](const Aabb& bounds) { grid_.Prefetch(bounds); });
    RadixSort(keys_, scratch_, 2 * idBits);
    const std::uint64_t hiMask = (std::uint64_t{1} << idBits) - 1;
    // The two lists have no pair in common: merge them.
    pairs_.resize(moving.size() + keys_.size());
    std::size_t a = 0, b = 0, out = 0;
    while (a < moving.size() || b < keys_.size()) {
        if (b == keys_.size() ||
            (a < moving.size() && (static_cast<std::uint64_t>(moving[a].first) << idBits |
                                   moving[a].second) < keys_[b])) {
            pairs_[out++] = moving[a++];
        } else {
            pairs_[out++] = {static_cast<std::uint32_t>(keys_[b] >> idBits),
                             static_cast<std::uint32_t>(keys_[b] & hiMask)};
            ++b;
        }
    }
    return pairs_;
}

}  // namespace pb
