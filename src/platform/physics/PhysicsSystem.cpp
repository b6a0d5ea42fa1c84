#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"

namespace pb {

namespace {
constexpr std::uint32_t kNoId = UINT32_MAX;
// Once this many ids are dead beyond the live ones, the live are renumbered.
constexpr std::size_t kSpareIds = 256;

// Boxes of one group never meet: the scenery (no body) with itself, and the
// boxes of one body with each other.
std::uint32_t GroupOf(const PhysicsBody* body) {
    return body == nullptr ? Broadphase::kScenery : body->handle().index + 1;
}

// Starts fetching memory a loop reads a few turns on: on a long road the
// objects and records of the moving bodies are spread wider than the cache.
// Always inlined: GCC takes a function whose only effect is a prefetch for
// one without effects, and drops its calls.
[[gnu::always_inline]] inline void Prefetch(const void* at) { __builtin_prefetch(at); }
// The lines of a collider (its box, its object and its switches span two)
// or of an object (the two of its transform).
[[gnu::always_inline]] inline void PrefetchLines(const void* at) {
    __builtin_prefetch(at);
    __builtin_prefetch(static_cast<const char*>(at) + 64);
}

// All bits zero (-0 is not).
bool IsZero(Vec3 v) {
    for (float f : {v.x, v.y, v.z}) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        if (bits != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

PhysicsSystem::PhysicsSystem(World& world) : world_(world) {
    records_.reserve(1024);
    dirty_.reserve(1024);
    dirtyMarks_.reserve(1024);
    bodies_.reserve(256);
    entering_.reserve(64);
    forgotten_.reserve(64);
    touchingTriggers_.reserve(64);
    touchingSolids_.reserve(64);
    scratch_.reserve(64);
    leaves_.reserve(64);
    renumbered_.reserve(1024);
    scratchStack_.reserve(8);
    for (int i = 0; i < 2; ++i) {  // leave hooks rarely nest deeper
        scratchStack_.push_back(std::make_unique<std::vector<Pair>>());
        scratchStack_.back()->reserve(16);
    }
}

PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::Reserve(std::size_t colliders) {
    // Dead ids are renumbered away once they outnumber the live ones and kSpareIds.
    const std::size_t ids = 2 * colliders + kSpareIds;
    records_.reserve(ids);
    dirty_.reserve(ids);
    dirtyMarks_.reserve(ids);
    renumbered_.reserve(ids);
    broadphase_.Reserve(ids);
}

void PhysicsSystem::Add(BoxCollider& collider) {
    collider.id_ = static_cast<std::uint32_t>(records_.size());
    Record r;
    r.collider = &collider;
    r.body = collider.AttachedBody();
    r.trigger = collider.isTrigger_;
    records_.push_back(r);
    dirtyMarks_.push_back(0);
    ++liveColliders_;
    // Listed on its object, so a move finds its colliders without a look
    // at every component.
    SceneObject& o = collider.object();
    collider.nextOnObject_ = o.colliders_;
    o.colliders_ = &collider;
    ListChanged(o);
    MarkDirty(collider.id_);
}

void PhysicsSystem::Remove(BoxCollider& collider) {
    if (ById(collider.id_) != &collider) {
        return;
    }
    // Destruction deactivates an object before it goes, which has ended its
    // contacts with their hooks already. Whatever is left belongs to a world
    // being torn down, where no game code may run any more.
    forgotten_.clear();
    triggers_.ForgetId(collider.id_, forgotten_);
    solids_.ForgetId(collider.id_, forgotten_);
    Record& r = records_[collider.id_];
    if (r.inBroadphase) {
        broadphase_.Remove(collider.id_);
    }
    r = Record{};
    dirtyMarks_[collider.id_] = 0;
    --liveColliders_;
    for (BoxCollider** at = &collider.object().colliders_; *at != nullptr;
         at = &(*at)->nextOnObject_) {
        if (*at == &collider) {
            *at = collider.nextOnObject_;
            break;
        }
    }
    collider.nextOnObject_ = nullptr;
    ListChanged(collider.object());
}

void PhysicsSystem::ListChanged(SceneObject& object) {
    const BoxCollider* first = object.colliders_;
    object.colliderId_ = first == nullptr ? SceneObject::kNoCollider : first->id_;
    object.moreColliders_ = first != nullptr && first->nextOnObject_ != nullptr;
}

void PhysicsSystem::Add(PhysicsBody& body) {
    bodies_.push_back(&body);
    BodiesChanged(body.object());
}

void PhysicsSystem::Remove(PhysicsBody& body) {
    auto it = std::find(bodies_.begin(), bodies_.end(), &body);
    if (it != bodies_.end()) {
        bodies_.erase(it);
    }
    // A destroyed object takes every collider below it along.
    if (!body.object().freed_) {
        BodiesChanged(body.object(), &body);
    }
}

void PhysicsSystem::MarkDirty(std::uint32_t id) {
    if (dirtyMarks_[id] == 0) {
        dirtyMarks_[id] = 1;
        dirty_.push_back(id);
    }
}

void PhysicsSystem::Moved(SceneObject& object) {
    if (!object.moreColliders_) {
        MarkDirty(object.colliderId_);
        return;
    }
    for (BoxCollider* c = object.colliders_; c != nullptr; c = c->nextOnObject_) {
        MarkDirty(c->id_);
    }
}

void PhysicsSystem::BodiesChanged(SceneObject& root, const PhysicsBody* leaving) {
    for (BoxCollider* c = root.colliders_; c != nullptr; c = c->nextOnObject_) {
        records_[c->id_].body = c->BodyExcept(leaving);
        records_[c->id_].slotKnown = false;
        MarkDirty(c->id_);
    }
    for (SceneObject* child : root.children()) {
        BodiesChanged(*child, leaving);
    }
}

void PhysicsSystem::Changed(BoxCollider& collider) {
    if (ById(collider.id_) == &collider) {
        records_[collider.id_].trigger = collider.isTrigger_;
        records_[collider.id_].slotKnown = false;
        MarkDirty(collider.id_);
    }
}

Obb PhysicsSystem::WorldBox(const BoxCollider& c) {
    const SceneObject& o = c.object();
    return MakeObb(o.position(), o.rotation(), o.lossyScale(), c.center, c.size);
}

bool PhysicsSystem::Participates(const BoxCollider& c) {
    return c.live() && !c.object().isTemplate();
}

void PhysicsSystem::Renumber() {
    renumbered_.assign(records_.size(), kNoId);
    std::uint32_t next = 0;
    for (std::size_t id = 0; id < records_.size(); ++id) {
        if (records_[id].collider == nullptr) {
            continue;
        }
        renumbered_[id] = next;
        records_[next] = records_[id];
        BoxCollider& c = *records_[next].collider;
        c.id_ = next;
        if (c.object().colliders_ == &c) {
            c.object().colliderId_ = next;
        }
        ++next;
    }
    records_.resize(next);
    broadphase_.Renumber(renumbered_);
    triggers_.Renumber(renumbered_);
    solids_.Renumber(renumbered_);
    std::size_t kept = 0;
    for (std::uint32_t id : dirty_) {
        if (renumbered_[id] != kNoId) {
            dirty_[kept++] = renumbered_[id];
        }
    }
    dirty_.resize(kept);
    dirtyMarks_.assign(next, 0);
    for (std::uint32_t id : dirty_) {
        dirtyMarks_[id] = 1;
    }
}

void PhysicsSystem::Refresh() {
    if (records_.size() - liveColliders_ > std::max(liveColliders_, kSpareIds)) {
        Renumber();
    }
    // The records a few ahead, then their colliders, then their objects.
    constexpr std::size_t kLead = 4;
    const std::size_t n = dirty_.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (k + 3 * kLead < n) {
            Prefetch(&records_[dirty_[k + 3 * kLead]]);
        }
        if (k + 2 * kLead < n) {
            PrefetchLines(records_[dirty_[k + 2 * kLead]].collider);
        }
        if (k + kLead < n) {
            const Record& ahead = records_[dirty_[k + kLead]];
            if (ahead.collider != nullptr) {
                PrefetchLines(&ahead.collider->object());
            }
            if (ahead.slotKnown) {
                broadphase_.PrefetchMove(ahead.slot);
            }
        }
        const std::uint32_t id = dirty_[k];
        Record& r = records_[id];
        dirtyMarks_[id] = 0;
        if (r.collider == nullptr) {
            continue;
        }
        const bool trigger = r.collider->isTrigger_;
        r.slotKnown = r.slotKnown && trigger == r.trigger;
        r.trigger = trigger;
        if (Participates(*r.collider)) {
            r.box = WorldBox(*r.collider);
            const std::uint32_t group = GroupOf(r.body);
            std::uint32_t slot = Broadphase::kNoSlot;
            if (r.slotKnown) {
                broadphase_.Move(r.slot, r.box.Bounds(), group);
                slot = r.slot;
            } else if (r.inBroadphase) {
                slot = broadphase_.Update(id, r.box.Bounds(), group, r.trigger);
            } else {
                slot = broadphase_.Insert(id, r.box.Bounds(), group, r.trigger);
                r.inBroadphase = true;
            }
            r.slotKnown = slot != Broadphase::kNoSlot;
            r.slot = slot;
        } else if (r.inBroadphase) {
            broadphase_.Remove(id);
            r.inBroadphase = false;
            r.slotKnown = false;
        }
    }
    dirty_.clear();
    ++moveEpoch_;
}

std::vector<PhysicsSystem::Pair>& PhysicsSystem::TakeScratch() {
    if (scratchDepth_ == scratchStack_.size()) {
        scratchStack_.push_back(std::make_unique<std::vector<Pair>>());
        scratchStack_.back()->reserve(16);
    }
    std::vector<Pair>& list = *scratchStack_[scratchDepth_++];
    list.clear();
    return list;
}

void PhysicsSystem::Integrate(float h) {
    const Vec3 g = world_.settings().gravity;
    constexpr std::size_t kLead = 4;
    for (std::size_t k = 0; k < bodies_.size(); ++k) {
        if (k + kLead < bodies_.size()) {
            // The line of what a kinematic body's step reads (force_ and isKinematic).
            Prefetch(&bodies_[k + kLead]->force_);
        }
        PhysicsBody* body = bodies_[k];
        Vec3 force = body->force_;
        if (!IsZero(force)) {  // a body without a force stays unwritten
            body->force_ = {};
        }
        // Kinematic first: a kinematic body's object need not be read.
        if (body->isKinematic || !body->live()) {
            continue;
        }
        Vec3& v = body->velocity;
        float invMass = body->mass > 0 ? 1.0f / body->mass : 0.0f;
        v += (force * invMass + (body->useGravity ? g : Vec3{})) * h;
        v *= std::max(0.0f, 1.0f - body->drag * h);
        const AxisLocks& lock = body->lockPosition;
        if (lock.x) {
            v.x = 0;
        }
        if (lock.y) {
            v.y = 0;
        }
        if (lock.z) {
            v.z = 0;
        }
        SceneObject& o = body->object();
        o.SetPosition(o.position() + v * h);
    }
}

namespace {

void Push(PhysicsBody& body, Vec3 normal, float depth) {
    Vec3 move = normal * depth;
    const AxisLocks& lock = body.lockPosition;
    if (lock.x) {
        move.x = 0;
    }
    if (lock.y) {
        move.y = 0;
    }
    if (lock.z) {
        move.z = 0;
    }
    SceneObject& o = body.object();
    o.SetPosition(o.position() + move);
    // Lose the velocity that points into the other box; a locked axis keeps
    // its zero even when the surface is slanted across it.
    float into = Dot(body.velocity, normal);
    if (into < 0) {
        Vec3& v = body.velocity;
        v -= normal * into;
        v.x = lock.x ? 0 : v.x;
        v.y = lock.y ? 0 : v.y;
        v.z = lock.z ? 0 : v.z;
    }
}

template <class Hook>
void ToBehaviours(SceneObject& object, Hook hook) {
    const auto& comps = object.components();
    for (std::size_t i = 0; i < comps.size() && object.activeInHierarchy(); ++i) {
        Component* c = comps[i].get();
        if (c->type().isBehaviour && c->live()) {
            hook(*static_cast<Behaviour*>(c));
        }
    }
}

}  // namespace

void PhysicsSystem::Step(double h) {
    Integrate(static_cast<float>(h));
    Refresh();

    touchingTriggers_.clear();
    touchingSolids_.clear();
    // A pair of two solid boxes does something only when one of them is a
    // live dynamic body, which the loop below checks; the broadphase leaves
    // out the many of them with solid scenery.
    auto meetsSolids = [this](std::uint32_t id) {
        const Record& r = records_[id];
        return r.trigger || (r.body != nullptr && r.body->dynamic() && r.body->live());
    };
    const std::vector<Pair>& pairs = broadphase_.FindPairs(meetsSolids);
    constexpr std::size_t kLead = 4;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        if (k + kLead < pairs.size()) {
            Prefetch(&records_[pairs[k + kLead].first]);
            Prefetch(&records_[pairs[k + kLead].second]);
        }
        const Pair& pair = pairs[k];
        // The broadphase already left out pairs of one group: scenery with
        // scenery, boxes of one body.
        const Record& a = records_[pair.first];
        const Record& b = records_[pair.second];
        if (a.trigger || b.trigger) {
            if (Overlaps(BoxNow(pair.first), BoxNow(pair.second))) {
                touchingTriggers_.push_back(pair);
            }
            continue;
        }
        PhysicsBody* ba = a.body;
        PhysicsBody* bb = b.body;
        bool da = ba != nullptr && ba->dynamic() && ba->live();
        bool db = bb != nullptr && bb->dynamic() && bb->live();
        if (!da && !db) {
            continue;
        }
        auto contact = FindContact(BoxNow(pair.first), BoxNow(pair.second));
        if (!contact) {
            continue;
        }
        touchingSolids_.push_back(pair);
        if (contact->depth <= 0) {
            continue;
        }
        // The normal moves `a` out of `b`; two dynamic bodies share the push.
        float share = da && db ? 0.5f : 1.0f;
        if (da) {
            Push(*ba, contact->normal, contact->depth * share);
        }
        if (db) {
            Push(*bb, -contact->normal, contact->depth * share);
        }
    }
    triggers_.Update(touchingTriggers_);
    solids_.Update(touchingSolids_);
    DispatchTriggers();
}

void PhysicsSystem::DispatchTriggers() {
    // Every pair of this step's lists touches until a hook ends a contact:
    // only then is the list searched.
    const std::uint64_t losses = triggers_.losses();
    auto stillTouching = [this, losses](const Pair& p) {
        const auto& now = triggers_.Touching();
        return triggers_.losses() == losses || std::binary_search(now.begin(), now.end(), p);
    };
    entering_.assign(triggers_.Began().begin(), triggers_.Began().end());
    for (enterAt_ = 0; enterAt_ < entering_.size(); ++enterAt_) {
        const Pair p = entering_[enterAt_];
        sidesTold_ = 0;
        if (!stillTouching(p)) {
            continue;
        }
        BoxCollider* a = ById(p.first);
        BoxCollider* b = ById(p.second);
        if (a == nullptr || b == nullptr) {
            continue;
        }
        SceneObject& oa = a->object();
        SceneObject& ob = b->object();
        world_.observer().ZoneContactBegan(oa, ob);
        sidesTold_ = 1;
        ToBehaviours(oa, [&](Behaviour& x) { x.ZoneEnter(*b); });
        if (stillTouching(p)) {
            sidesTold_ = 2;
            ToBehaviours(ob, [&](Behaviour& x) { x.ZoneEnter(*a); });
        }
    }
    entering_.clear();
    enterAt_ = 0;
    scratch_.assign(triggers_.Stayed().begin(), triggers_.Stayed().end());
    for (const Pair& p : scratch_) {
        BoxCollider* a = ById(p.first);
        BoxCollider* b = ById(p.second);
        if (a == nullptr || b == nullptr || !stillTouching(p)) {
            continue;
        }
        ToBehaviours(a->object(), [&](Behaviour& x) { x.ZoneStay(*b); });
        if (stillTouching(p)) {
            ToBehaviours(b->object(), [&](Behaviour& x) { x.ZoneStay(*a); });
        }
    }
    scratch_.assign(triggers_.Ended().begin(), triggers_.Ended().end());
    DispatchLeaves(scratch_);
    scratch_.assign(solids_.Began().begin(), solids_.Began().end());
    for (const Pair& p : scratch_) {
        BoxCollider* a = ById(p.first);
        BoxCollider* b = ById(p.second);
        if (a == nullptr || b == nullptr) {
            continue;
        }
        ToBehaviours(a->object(), [&](Behaviour& x) { x.BumpBegin(*b); });
        ToBehaviours(b->object(), [&](Behaviour& x) { x.BumpBegin(*a); });
    }
}

int PhysicsSystem::SidesTold(const Pair& p) const {
    // Only while this step's enters go out can a side not know of a contact:
    // the pair being told, and the ones after it, whose turn has not come.
    auto from = entering_.begin() + static_cast<std::ptrdiff_t>(enterAt_);
    auto it = std::lower_bound(from, entering_.end(), p);
    if (it == entering_.end() || *it != p) {
        return 2;
    }
    return it == from ? sidesTold_ : 0;
}

void PhysicsSystem::DispatchLeaves(const std::vector<Pair>& ended) {
    for (const Pair& p : ended) {
        BoxCollider* a = ById(p.first);
        BoxCollider* b = ById(p.second);
        if (a == nullptr || b == nullptr) {
            continue;
        }
        // A side that never heard of the contact does not hear of its end.
        const int told = SidesTold(p);
        if (told >= 1) {
            ToBehaviours(a->object(), [&](Behaviour& x) { x.ZoneLeave(*b); });
        }
        if (told >= 2) {
            ToBehaviours(b->object(), [&](Behaviour& x) { x.ZoneLeave(*a); });
        }
    }
}

void PhysicsSystem::EndContacts(BoxCollider& collider) {
    // Solid contacts go quietly, so that one still touching when the
    // collider is back begins again with a BumpBegin.
    forgotten_.clear();
    solids_.ForgetId(collider.id_, forgotten_);
    std::vector<Pair>& ended = TakeScratch();
    triggers_.ForgetId(collider.id_, ended);
    if (!ended.empty()) {
        DispatchLeaves(ended);
    }
    GiveBackScratch();
}

std::optional<PhysicsSystem::RayHit> PhysicsSystem::Raycast(Vec3 origin, Vec3 direction,
                                                            float maxDistance) const {
    std::optional<RayHit> best;
    Vec3 dir = Normalized(direction);
    for (const Record& r : records_) {
        BoxCollider* c = r.collider;
        if (c == nullptr || !Participates(*c)) {
            continue;
        }
        // A box around the origin (a zone the camera sits in) would take
        // every tap: a ray starting inside a box does not hit it.
        if (auto d = RayCast(WorldBox(*c), origin, dir); d && *d > 0 && *d <= maxDistance) {
            if (!best || *d < best->distance) {
                best = RayHit{c, *d};
            }
        }
    }
    return best;
}

Vec3 PhysicsSystem::ClearMove(const BoxCollider& mover, Vec3 delta) const {
    if (!Participates(mover)) {
        return delta;
    }
    const Obb from = WorldBox(mover);
    auto at = [&](float t) {
        Obb moved = from;
        moved.center += delta * t;
        return moved;
    };
    const Aabb start = from.Bounds();
    const Aabb end = at(1).Bounds();
    Aabb swept = start;
    for (int i = 0; i < 3; ++i) {
        swept.min[i] = std::min(start.min[i], end.min[i]);
        swept.max[i] = std::max(start.max[i], end.max[i]);
    }
    const PhysicsBody* own = mover.AttachedBody();
    // Samples along the move, so that a box thinner than one step is not jumped.
    constexpr int kSamples = 8;
    constexpr int kHalvings = 20;
    float allowed = 1;
    for (std::uint32_t id = 0; id < records_.size(); ++id) {
        const Record& r = records_[id];
        const BoxCollider* c = r.collider;
        if (c == nullptr || c == &mover || c->isTrigger_ || !Participates(*c) ||
            (own != nullptr && r.body == own)) {
            continue;
        }
        const Obb box = BoxNow(id);
        if (!Overlaps(swept, box.Bounds()) || Overlaps(from, box)) {
            continue;
        }
        float clear = 0;
        float hit = -1;
        for (int i = 1; i <= kSamples; ++i) {
            const float t = allowed * static_cast<float>(i) / kSamples;
            if (Overlaps(at(t), box)) {
                hit = t;
                break;
            }
            clear = t;
        }
        if (hit < 0) {
            continue;
        }
        // Overlap along a straight move is one interval: halve towards its start.
        for (int i = 0; i < kHalvings; ++i) {
            const float mid = 0.5f * (clear + hit);
            (Overlaps(at(mid), box) ? hit : clear) = mid;
        }
        allowed = clear;
    }
    return delta * allowed;
}

}  // namespace pb
