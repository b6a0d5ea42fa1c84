#include "platform/physics/Broadphase.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "platform/physics/PairKeys.h"

namespace pb {

namespace {
// Steps a scenery box keeps its bounds before it settles: a box that code
// moves now and then should not rebuild the grid each time.
constexpr std::uint8_t kQuietSteps = 8;

bool operator==(const Aabb& a, const Aabb& b) {
    return a.min.x == b.min.x && a.min.y == b.min.y && a.min.z == b.min.z && a.max.x == b.max.x &&
           a.max.y == b.max.y && a.max.z == b.max.z;
}

void ReserveLists(std::size_t ids, std::vector<std::uint32_t>& idList,
                  std::vector<Aabb>& boundsList) {
    idList.reserve(ids);
    boundsList.reserve(ids);
}
}  // namespace

Broadphase::Broadphase() {
    // Room for a level's worth, so that steps do not allocate as they warm up.
    boxes_.reserve(1024);
    moving_.reserve(256);
    meetsSolids_.reserve(256);
    ReserveLists(1024, gridIds_, gridBounds_);
    ReserveLists(1024, nextIds_, nextBounds_);
    nextTriggers_.reserve(1024);
    movingPairs_.reserve(256);
    joining_.reserve(1024);
    triggerLookups_.reserve(256);
    solidLookups_.reserve(256);
    keys_.reserve(256);
    scratch_.reserve(256);
    pairs_.reserve(256);
}

void Broadphase::Reserve(std::size_t ids) {
    boxes_.reserve(ids);
    moving_.reserve(ids);
    meetsSolids_.reserve(ids);
    ReserveLists(ids, gridIds_, gridBounds_);
    ReserveLists(ids, nextIds_, nextBounds_);
    nextTriggers_.reserve(ids);
    movingPairs_.reserve(ids);
    joining_.reserve(ids);
    triggerLookups_.reserve(ids);
    solidLookups_.reserve(ids);
    keys_.reserve(ids);
    scratch_.reserve(ids);
    pairs_.reserve(ids);
    sweep_.Reserve(ids);
    solidGrid_.Reserve(ids);
    triggerGrid_.Reserve(ids);
}

void Broadphase::StartMoving(std::uint32_t id, const Aabb& bounds) {
    Box& box = boxes_[id];
    box.where = Where::Moving;
    box.index = static_cast<std::uint32_t>(moving_.size());
    box.slot = sweep_.Insert(id, bounds, box.group);
    moving_.push_back({id, box.slot, box.group == kScenery, 0});
}

void Broadphase::StopMoving(std::uint32_t id) {
    Box& box = boxes_[id];
    sweep_.Remove(id);
    const Mover last = moving_.back();
    moving_[box.index] = last;
    boxes_[last.id].index = box.index;
    moving_.pop_back();
    box.where = Where::None;
}

std::uint32_t Broadphase::Insert(std::uint32_t id, const Aabb& bounds, std::uint32_t group,
                                 bool trigger) {
    assert(!Contains(id) && "id inserted twice");
    if (id >= boxes_.size()) {
        boxes_.resize(id + 1);
    }
    boxes_[id].group = group;
    boxes_[id].trigger = trigger;
    StartMoving(id, bounds);
    return group == kScenery ? kNoSlot : boxes_[id].slot;
}

std::uint32_t Broadphase::Update(std::uint32_t id, const Aabb& bounds, std::uint32_t group,
                                 bool trigger) {
    assert(Contains(id) && "update of an id never inserted");
    Box& box = boxes_[id];
    if (box.where == Where::Moving) {
        // A body's box counts no quiet steps, so its Mover entry stays as it
        // is while it keeps its group: what lets Move skip this table.
        if (sweep_.UpdateSlot(box.slot, bounds, group) || box.trigger != trigger) {
            box.group = group;
            box.trigger = trigger;
            moving_[box.index] = {id, box.slot, group == kScenery, 0};
        }
    } else if (!(gridBounds_[box.index] == bounds && box.group == group &&
                 box.trigger == trigger)) {
        GridOf(box).Remove(box.index);
        box.group = group;
        box.trigger = trigger;
        --settled_;
        ++tombstones_;
        StartMoving(id, bounds);
    }
    return box.where == Where::Moving && group != kScenery ? box.slot : kNoSlot;
}

void Broadphase::Remove(std::uint32_t id) {
    assert(Contains(id) && "removal of an id never inserted");
    Box& box = boxes_[id];
    if (box.where == Where::Moving) {
        StopMoving(id);
        return;
    }
    GridOf(box).Remove(box.index);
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
    for (Mover& mover : moving_) {
        mover.id = newIdOf[mover.id];
    }
    for (std::uint32_t& id : gridIds_) {
        if (id != SceneryGrid::kDead) {
            id = newIdOf[id];
        }
    }
    sweep_.Renumber(newIdOf);
    solidGrid_.Renumber(newIdOf);
    triggerGrid_.Renumber(newIdOf);
}

void Broadphase::Settle() {
    // Boxes join the grid in batches, each rebuild paid for by a good share
    // of the grid's size: a prop that code moves now and then must not
    // rebuild a long road's grid each time it rests. Until then they wait
    // in the sweep, where they cost little.
    std::size_t ready = 0;
    for (Mover& mover : moving_) {
        if (mover.scenery) {
            mover.quietSteps = std::min<std::uint8_t>(mover.quietSteps + 1, kQuietSteps);
            ready += mover.quietSteps == kQuietSteps ? 1 : 0;
        }
    }
    const bool join = ready > 0 && ready >= std::max<std::size_t>(16, settled_ / 4);
    if (!join && tombstones_ <= settled_ + 64) {
        return;
    }
    joining_.clear();
    for (std::size_t i = 0; join && i < moving_.size();) {
        const std::uint32_t id = moving_[i].id;
        Box& box = boxes_[id];
        if (!moving_[i].scenery || moving_[i].quietSteps < kQuietSteps) {
            ++i;
            continue;
        }
        joining_.push_back(sweep_.BoundsOf(id));
        StopMoving(id);  // moves another id into place i
        box.where = Where::Joining;
        box.index = static_cast<std::uint32_t>(joining_.size() - 1);
    }
    // Rebuild from every settled box, in id order so the grid's lists are
    // the same on every run.
    nextIds_.clear();
    nextBounds_.clear();
    nextTriggers_.clear();
    for (std::uint32_t id = 0; id < boxes_.size(); ++id) {
        Box& box = boxes_[id];
        if (box.where == Where::Settled || box.where == Where::Joining) {
            nextBounds_.push_back(box.where == Where::Settled ? gridBounds_[box.index]
                                                              : joining_[box.index]);
            nextTriggers_.push_back(box.trigger ? 1 : 0);
            box.where = Where::Settled;
            box.index = static_cast<std::uint32_t>(nextIds_.size());
            nextIds_.push_back(id);
        }
    }
    gridIds_.swap(nextIds_);
    gridBounds_.swap(nextBounds_);
    solidGrid_.Build(gridIds_, gridBounds_, nextTriggers_, 0);
    triggerGrid_.Build(gridIds_, gridBounds_, nextTriggers_, 1);
    settled_ = gridIds_.size();
    tombstones_ = 0;
}

const std::vector<Broadphase::Pair>& Broadphase::MergeWithGrid() {
    const std::vector<Pair>& moving = movingPairs_;
    keys_.clear();
    // A pair as one key, (smaller id) << idBits | (larger id).
    const int idBits = std::max(1, static_cast<int>(std::bit_width(boxes_.size())));
    auto found = [&](std::uint32_t id, std::uint32_t other) {
        std::uint64_t lo = std::min(id, other), hi = std::max(id, other);
        keys_.push_back(lo << idBits | hi);
    };
    triggerGrid_.QueryEach(triggerLookups_, found);
    solidGrid_.QueryEach(solidLookups_, found);
    SortPairKeys(keys_, scratch_, 2 * idBits);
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
