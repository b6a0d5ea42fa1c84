#include "platform/core/World.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <utility>

#include "platform/content/SceneBuilder.h"
#include "platform/core/SequenceFrames.h"
#include "platform/core/TimeSlack.h"
#include "platform/input/InputState.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/store/ProgressStore.h"
#include "platform/ui/RectLayout.h"

namespace pb {

namespace {
// A front end clamps long gaps; this only bounds catch-up after a stall.
constexpr int kMaxPhysicsStepsPerFrame = 10;
}  // namespace

World::World(const ComponentRegistry& registry, const Log& log, WorldServices services)
    : registry_(&registry),
      log_(&log),
      services_(services),
      handles_(std::make_shared<HandleTable>()),
      physics_(std::make_unique<PhysicsSystem>(*this)),
      input_(std::make_unique<InputState>(*this)) {
    objects_.reserve(1024);
    // Destruction during play (pickups, debris) should not allocate.
    destroyQueue_.reserve(256);
    delayedDestroys_.reserve(64);
    behaviours_.reserve(1024);
    unbegun_.reserve(1024);
    tickers_.reserve(1024);
    physicsTickers_.reserve(1024);
    // Effects join the frame updates when they start playing.
    updaters_.reserve(1024);
    // A finger drag queues an event every frame; the two queues swap.
    inputQueue_.reserve(16);
    inputWork_.reserve(16);
}

World::~World() {
    scheduler_.Clear();
    // Components unregister from the systems as they go; keep those alive until then.
    for (auto& o : objects_) {
        for (auto& c : o->components_) {
            c->OnDetach();
        }
    }
    for (auto& o : templates_) {
        for (auto& c : o->components_) {
            c->OnDetach();
        }
    }
    // Every Ref reads empty from here on, even one read by a destructor of
    // an object that outlives its target by a few lines.
    handles_.reset();
    objects_.clear();
    templates_.clear();
}

// ---------------------------------------------------------------- objects

SceneObject& World::CreateObject(Name name, SceneObject* parent) {
    auto owned = std::make_unique<SceneObject>(*this, name);
    SceneObject& object = *owned;
    object.handle_ = handles_->Add(&object);
    object.serial_ = nextSerial_++;
    objects_.push_back(std::move(owned));
    if (parent != nullptr) {
        object.parent_ = parent;
        parent->children_.push_back(&object);
        object.isTemplate_ = parent->isTemplate_;
    }
    if (building_ == 0) {
        RefreshActive(object, parent == nullptr || parent->activeInHierarchy_);
    }
    return object;
}

void World::AttachComponent(SceneObject& object, std::unique_ptr<Component> component,
                            const TypeInfo& type) {
    Component& c = *component;
    c.object_ = &object;
    c.type_ = &type;
    c.handle_ = handles_->Add(&c);
    c.serial_ = nextSerial_++;
    object.components_.push_back(std::move(component));
    if (type.isBehaviour && !object.isTemplate_) {
        auto* b = static_cast<Behaviour*>(&c);
        behaviours_.push_back(b);
        unbegun_.push_back(b);
        beginsDue_ = true;
        if (type.ticks) {
            tickers_.push_back(b);
        }
        if (type.physicsTicks) {
            physicsTickers_.push_back(b);
        }
    }
    c.OnAttach();
}

Component& World::AddComponent(SceneObject& object, const TypeInfo& type) {
    AttachComponent(object, type.create(), type);
    Component& c = *object.components_.back();
    if (object.activeInHierarchy_) {
        GoLive(c);
    }
    return c;
}

SceneObject& World::Instantiate(const SceneObject& source, Vec3 position, Quat rotation) {
    ++building_;
    // A copy asked for by a hook of another copy's components has its own scratch.
    CloneScratch nested;
    const bool outer = !cloning_;
    CloneScratch& scratch = outer ? clone_ : nested;
    cloning_ = true;
    scratch.map.Clear();
    scratch.components.clear();
    SceneObject& root = CloneTree(source, nullptr, scratch);
    scratch.map.Seal();
    for (auto& [src, dst] : scratch.components) {
        for (const auto& f : src->type().fields) {
            f.copy(src, dst, scratch.map);
        }
    }
    for (auto& [src, dst] : scratch.components) {
        dst->OnFieldsSet();
    }
    if (outer) {
        cloning_ = false;
    }
    root.localPosition_ = position;
    root.localRotation_ = rotation;
    root.ForgetWorld();  // in case OnFieldsSet read it where the template stood
    --building_;
    observer_->Spawned(source, root);
    MarkActive(root, true);
    StartTree(root);
    return root;
}

SceneObject& World::CloneTree(const SceneObject& src, SceneObject* parent, CloneScratch& scratch) {
    SceneObject& copy = CreateObject(src.name_, parent);
    copy.isTemplate_ = false;
    copy.tag_ = src.tag_;
    copy.activeSelf_ = src.activeSelf_;
    copy.localPosition_ = src.localPosition_;
    copy.localRotation_ = src.localRotation_;
    copy.localScale_ = src.localScale_;
    // One buffer each, of the size ReserveForPlay counted.
    copy.components_.reserve(src.components_.size());
    copy.children_.reserve(src.children_.size());
    scratch.map.Add(&src, &copy);
    for (const auto& c : src.components_) {
        AttachComponent(copy, c->type().create(), c->type());
        Component* made = copy.components_.back().get();
        made->enabled_ = c->enabled_;
        scratch.map.Add(c.get(), made);
        scratch.components.emplace_back(c.get(), made);
    }
    for (SceneObject* child : src.children_) {
        CloneTree(*child, &copy, scratch);
    }
    return copy;
}

void World::Destroy(SceneObject& object) {
    if (object.destroyPending_ || object.isTemplate_) {
        return;
    }
    object.destroyPending_ = true;
    destroyQueue_.push_back(&object);
}

void World::Destroy(SceneObject& object, double delay) {
    delayedDestroys_.push_back({object.ref(), time_ + delay});
}

void World::MarkPersistent(SceneObject& object) { object.root()->persistent_ = true; }

void World::SetParent(SceneObject& child, SceneObject* parent) {
    if (child.parent_ != nullptr) {
        auto& siblings = child.parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &child));
    }
    child.parent_ = parent;
    if (parent != nullptr) {
        parent->children_.push_back(&child);
    }
    // The local transform stays, so the world one follows the new parent.
    child.TransformChanged();
    physics_->BodiesChanged(child);
    RefreshActive(child, parent == nullptr || parent->activeInHierarchy_);
}

SceneObject* World::Find(std::string_view name) const {
    for (const auto& o : objects_) {
        if (o->activeInHierarchy_ && !o->freed_ && o->name_ == name) {
            return o.get();
        }
    }
    return nullptr;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
    for (const auto& o : objects_) {
        if (o->activeInHierarchy_ && !o->freed_ && o->tag_ == tag) {
            return o.get();
        }
    }
    return nullptr;
}

void World::FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    out.clear();
    for (const auto& o : objects_) {
        if (o->activeInHierarchy_ && !o->freed_ && o->tag_ == tag) {
            out.push_back(o.get());
        }
    }
}

SceneObject* World::FindPath(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (const auto& o : objects_) {
        if (o->parent_ != nullptr || o->freed_ || o->name_ != first ||
            (building_ == 0 && !o->activeInHierarchy_ && o->staged_)) {
            continue;
        }
        SceneObject* at =
            o->FindDescendant(slash == std::string_view::npos ? "" : path.substr(slash + 1));
        if (at != nullptr) {
            return at;
        }
    }
    return nullptr;
}

SceneObject* World::FindTemplate(std::string_view name) const {
    for (const auto& t : templates_) {
        if (t->parent_ == nullptr && t->name_ == name) {
            return t.get();
        }
    }
    return nullptr;
}

void World::SendMessage(SceneObject& object, std::string_view message) {
    if (!object.activeInHierarchy_) {
        return;
    }
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        object.components_[i]->OnMessage(message);
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) {
        SendMessage(*object.children_[i], message);
    }
}

// ---------------------------------------------------------------- activation

void World::ObjectActiveChanged(SceneObject& object) {
    if (object.Get<RectLayout>() != nullptr && !object.isTemplate_) {
        observer_->UiActiveChanged(object, object.activeSelf_);
    }
    if (object.staged_) {
        return;
    }
    RefreshActive(object, object.parent_ == nullptr ? true : object.parent_->activeInHierarchy_);
}

void World::ComponentEnabledChanged(Component& component) {
    if (!component.object_->activeInHierarchy_) {
        return;
    }
    if (component.enabled_) {
        GoLive(component);
    } else {
        GoUnlive(component);
    }
}

void World::GoLive(Component& c) {
    // Whatever becomes live comes through here: a behaviour may be ready to begin.
    beginsDue_ = true;
    if (c.type_->isBehaviour) {
        auto& b = static_cast<Behaviour&>(c);
        if (!b.inited_) {
            b.inited_ = true;
            b.Init();
            // Init may have switched its object off again.
            if (!c.object_->activeInHierarchy_) {
                return;
            }
        }
    }
    if (c.enabled_ && !c.liveNotified_) {
        c.liveNotified_ = true;
        c.OnLive();
    }
}

void World::GoUnlive(Component& c) {
    if (c.liveNotified_) {
        c.liveNotified_ = false;
        c.OnUnlive();
    }
}

void World::RefreshActive(SceneObject& object, bool parentActive) {
    bool active = parentActive && object.activeSelf_ && !object.isTemplate_ && !object.freed_;
    if (active == object.activeInHierarchy_) {
        return;
    }
    if (active) {
        MarkActive(object, parentActive);
        StartTree(object);
        return;
    }
    object.activeInHierarchy_ = false;
    // Index loops: hooks may add components or children while we walk.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        if (object.activeInHierarchy_) {
            return;  // a hook switched the object back on; its own call finished the job
        }
        Component& c = *object.components_[i];
        GoUnlive(c);
        if (c.type_->isBehaviour) {
            scheduler_.StopSequencesOf(static_cast<Behaviour&>(c));
        }
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) {
        if (object.activeInHierarchy_) {
            return;
        }
        RefreshActive(*object.children_[i], false);
    }
}

// Activation is two passes: first the whole tree is marked active, then the
// hooks run, so that an Init or Activate can already find the objects below
// it and further down the scene. Hooks that switch objects on or off meanwhile
// are safe: GoLive and GoUnlive keep every component's hooks paired.
void World::MarkActive(SceneObject& object, bool parentActive) {
    object.activeInHierarchy_ =
        parentActive && object.activeSelf_ && !object.isTemplate_ && !object.freed_;
    for (SceneObject* child : object.children_) {
        MarkActive(*child, object.activeInHierarchy_);
    }
}

void World::StartTree(SceneObject& object) {
    for (std::size_t i = 0; i < object.components_.size() && object.activeInHierarchy_; ++i) {
        GoLive(*object.components_[i]);
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) {
        StartTree(*object.children_[i]);
    }
}

void World::ActivateRoots(const std::vector<SceneObject*>& roots) {
    std::function<void(SceneObject&)> unstage = [&](SceneObject& o) {
        o.staged_ = false;
        for (SceneObject* child : o.children_) {
            unstage(*child);
        }
    };
    for (SceneObject* root : roots) {
        unstage(*root);
    }
    // The whole scene is active before its first hook runs.
    for (SceneObject* root : roots) {
        MarkActive(*root, true);
    }
    for (SceneObject* root : roots) {
        StartTree(*root);
    }
}

// ---------------------------------------------------------------- destruction

void World::DestroyNow(SceneObject& object) {
    if (object.freed_) {
        return;
    }
    if (object.activeInHierarchy_) {
        object.activeSelf_ = false;
        RefreshActive(object, false);
    }
    if (object.parent_ != nullptr && !object.parent_->freed_) {
        auto& siblings = object.parent_->children_;
        auto it = std::find(siblings.begin(), siblings.end(), &object);
        if (it != siblings.end()) {
            siblings.erase(it);
        }
    }
    DestroyTree(object);
}

void World::DestroyTree(SceneObject& object) {
    object.freed_ = true;
    for (auto& c : object.components_) {
        if (c->type_->isBehaviour) {
            scheduler_.Forget(static_cast<Behaviour&>(*c));
        }
        c->OnDetach();
        handles_->Remove(c->handle_);
    }
    for (SceneObject* child : object.children_) {
        DestroyTree(*child);
    }
    handles_->Remove(object.handle_);
    listsDirty_ = true;
}

void World::CompactLists() {
    scheduler_.Compact();
    if (!listsDirty_) {
        return;
    }
    listsDirty_ = false;
    const auto freed = [](const Behaviour* b) { return b->object_->freed_; };
    std::erase_if(behaviours_, freed);
    std::erase_if(unbegun_, freed);
    std::erase_if(tickers_, freed);
    std::erase_if(physicsTickers_, freed);
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->freed_; });
    std::erase_if(templates_, [](const std::unique_ptr<SceneObject>& o) { return o->freed_; });
}

// ---------------------------------------------------------------- scenes

void World::SetContentDir(std::string dir) {
    SetContent(std::move(dir), std::make_shared<DiskContent>());
}

void World::SetContent(std::string dir, std::shared_ptr<const ContentSource> files) {
    contentDir_ = std::move(dir);
    contentFiles_ = std::move(files);
    sceneListErrors_.clear();
    sceneList_ = SceneList::Read(*contentFiles_, contentDir_, sceneListErrors_);
    for (const auto& e : sceneListErrors_) {
        log_->Error(e.ToString());
    }
}

std::string World::SceneFile(int index) const {
    return contentDir_ + "/" + sceneList_.FileName(index);
}

bool World::LoadSceneNow(int index) { return LoadSceneFile(SceneFile(index), index); }

bool World::LoadSceneFile(const std::string& file, int index) {
    if (inFrame_) {
        log_->Error("scene " + std::to_string(index) + " (" + file +
                    ") was not loaded: a load inside a frame goes through LoadScene");
        return false;
    }
    SceneBuilder builder(*this);
    SceneBuilder::Result built = builder.BuildScene(file);
    if (!built.errors.empty()) {
        lastErrors_ = built.errors;
        for (const auto& e : built.errors) {
            log_->Error(e.ToString());
        }
        log_->Error("scene " + std::to_string(index) + " (" + file + ") was not loaded");
        return false;
    }
    lastErrors_.clear();
    const bool wasInFrame = std::exchange(inFrame_, true);  // no nested load from these hooks
    // The old scene goes first (its behaviours get Deactivate), then the new one starts.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        SceneObject& o = *objects_[i];
        if (o.parent_ == nullptr && !o.persistent_ && !o.staged_ && !o.freed_) {
            DestroyNow(o);
        }
    }
    for (auto& t : templates_) {
        if (!t->freed_) {
            DestroyTree(*t);
        }
    }
    // Deactivate hooks of the old scene may have asked for more (persistent
    // objects among them): do it now rather than drop it.
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
        DestroyNow(*destroyQueue_[i]);
    }
    destroyQueue_.clear();
    CompactLists();
    for (auto& t : built.templates) {
        templates_.push_back(std::move(t));
    }
    settings_ = built.settings;
    sceneIndex_ = index;
    sceneName_ = built.name;
    physicsAccumulator_ = 0;
    ReserveForPlay();
    observer_->SceneLoaded(index, sceneName_);
    ActivateRoots(built.roots);
    inFrame_ = wasInFrame;
    return true;
}

// Play copies the scene's templates (road, rows, traffic, debris). Before the
// scene starts, the pool and the World's own lists get room for two copies of
// every template at once and a few blocks more of each size they use, so that
// those copies take nothing from the heap. Whatever play takes beyond that
// stays in the pool for the next load.
void World::ReserveForPlay() {
    constexpr std::size_t kCopies = 2;
    constexpr std::size_t kSpare = 16;
    SlotPool::Want one;  // one copy of each template
    std::size_t objects = 0;
    std::size_t components = 0;
    std::size_t behaviours = 0;
    std::size_t tickers = 0;
    std::size_t physicsTickers = 0;
    std::size_t updaters = 0;
    std::size_t colliders = 0;
    for (const auto& t : templates_) {
        if (t->freed_) {
            continue;
        }
        ++objects;
        one.Add(sizeof(SceneObject));
        // The list holds pointers: their size is what its buffer takes.
        one.Add(t->children_.size() *
                sizeof(SceneObject::Children::value_type));  // NOLINT(bugprone-sizeof-expression)
        one.Add(t->components_.size() * sizeof(SceneObject::Components::value_type));
        for (const auto& c : t->components_) {
            ++components;
            one.Add(c->type().size);
            behaviours += c->type().isBehaviour ? 1 : 0;
            tickers += c->type().ticks ? 1 : 0;
            physicsTickers += c->type().physicsTicks ? 1 : 0;
            updaters += dynamic_cast<const FrameUpdater*>(c.get()) != nullptr ? 1 : 0;
            colliders += dynamic_cast<const BoxCollider*>(c.get()) != nullptr ? 1 : 0;
        }
    }
    SlotPool::Want want;
    for (std::size_t c = 1; c < SlotPool::kClasses; ++c) {
        if (one.blocks[c] > 0) {
            want.blocks[c] = one.blocks[c] * kCopies + kSpare;
        }
    }
    SequenceFrames::Want(want);
    SlotPool::Reserve(want);
    objects_.reserve(objects_.size() + objects * kCopies + kSpare);
    behaviours_.reserve(behaviours_.size() + behaviours * kCopies + kSpare);
    unbegun_.reserve(unbegun_.size() + behaviours * kCopies + kSpare);
    tickers_.reserve(tickers_.size() + tickers * kCopies + kSpare);
    physicsTickers_.reserve(physicsTickers_.size() + physicsTickers * kCopies + kSpare);
    updaters_.reserve(updaters_.size() + updaters * kCopies + kSpare);
    handles_->Reserve(handles_->size() + (objects + components) * kCopies + kSpare);
    physics_->Reserve(physics_->liveColliders() + colliders * kCopies + kSpare);
    clone_.map.Reserve(objects + components);
    clone_.components.reserve(components);
}

// ---------------------------------------------------------------- frame updaters

void World::FrameUpdater::JoinFramesInPlace(const Component& self) {
    self.world().AddFrameUpdater(*this, self.serial_);
}

void World::AddFrameUpdater(FrameUpdater& updater, std::uint64_t order) {
    if (updater.inFrames_) {
        return;
    }
    updater.inFrames_ = true;
    auto at = std::upper_bound(updaters_.begin(), updaters_.end(), order,
                               [](std::uint64_t o, const UpdaterSlot& s) { return o < s.order; });
    const auto index = static_cast<std::size_t>(at - updaters_.begin());
    updaters_.insert(at, {order, &updater});
    // One that joins behind the running one waits for the next frame, as it
    // would have had nothing to do in this one.
    if (inUpdaters_ && index <= updating_) {
        ++updating_;
    }
}

void World::RemoveFrameUpdater(FrameUpdater& updater) {
    if (!updater.inFrames_) {
        return;
    }
    updater.inFrames_ = false;
    for (auto& slot : updaters_) {
        if (slot.updater == &updater) {
            slot.updater = nullptr;
            updatersDirty_ = true;
            return;
        }
    }
}

// ---------------------------------------------------------------- the frame

void World::Frame(double dt) {
    inFrame_ = true;
    ++frame_;
    deltaTime_ = dt * timeScale_;
    time_ += deltaTime_;
    const SceneObject* focus = settings_.awakeRange > 0 ? settings_.focus.get() : nullptr;
    focusKnown_ = focus != nullptr;
    if (focusKnown_) {
        focusAt_ = focus->position();
        focusForward_ = focus->forward();
        focusBehindLimit_ = settings_.awakeBehind >= 0 ? -settings_.awakeBehind
                                                       : -std::numeric_limits<float>::infinity();
    }
    RunBegins();
    RunPhysics();
    RunInput();
    RunTicks();
    RunSequencesAndCalls();
    EndFrame();
}

// What stands still is not worked out again: a move of the object or an
// ancestor gives it a new mark. A mark of the running epoch may be followed
// by more moves that leave it as it is, so that is not kept.
void World::KeepFarPosition(const SceneObject& object) const {
    object.farPosition_ = object.position();
    object.farMark_ = object.moveMark_;
    object.farKnown_ = object.moveMark_ != physics_->moveEpoch();
}

// Shown or not: a child switched on later stands where its parent puts it.
bool World::ChildrenFar(const SceneObject& object) const {
    for (const SceneObject* child : object.children_) {
        if (!IsFar(*child)) {
            return false;
        }
    }
    return true;
}

void World::RunBegins() {
    if (!beginsDue_) {
        return;  // nothing became live or was made since the last look
    }
    beginsDue_ = false;
    // Those made by a Begin wait for the next frame.
    const std::size_t n = unbegun_.size();
    bool begunAny = false;
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = unbegun_[i];
        if (!b->begun_ && b->live() && !b->object_->freed_) {
            b->begun_ = true;
            begunAny = true;
            b->Begin();
        }
    }
    if (begunAny) {
        std::erase_if(unbegun_, [](const Behaviour* b) { return b->begun_; });
    }
}

void World::RunPhysics() {
    const double h = settings_.fixedStep;
    physicsAccumulator_ += deltaTime_;
    int steps = 0;
    while (physicsAccumulator_ + kTimeSlack >= h && steps < kMaxPhysicsStepsPerFrame) {
        physicsAccumulator_ -= h;
        ++steps;
        inPhysics_ = true;
        const std::size_t n = physicsTickers_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Behaviour* b = physicsTickers_[i];
            // Not before its Begin: one made during this frame waits for the next.
            if (b->begun_ && b->live() && !b->object_->freed_) {
                b->PhysicsTick();
            }
        }
        physics_->Step(h);
        inPhysics_ = false;
    }
    if (steps == kMaxPhysicsStepsPerFrame) {
        physicsAccumulator_ = 0;
    }
}

void World::RunInput() {
    inputWork_.swap(inputQueue_);
    for (auto& event : inputWork_) {
        event();
    }
    inputWork_.clear();
}

void World::RunTicks() {
    const std::size_t n = tickers_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = tickers_[i];
        if (b->begun_ && b->live() && !b->object_->freed_) {
            b->Tick();
        }
    }
    inUpdaters_ = true;
    for (updating_ = 0; updating_ < updaters_.size(); ++updating_) {
        if (FrameUpdater* updater = updaters_[updating_].updater) {
            updater->FrameUpdate(deltaTime_);
        }
    }
    inUpdaters_ = false;
    if (updatersDirty_) {
        updatersDirty_ = false;
        std::erase_if(updaters_, [](const UpdaterSlot& s) { return s.updater == nullptr; });
    }
}

void World::RunSequencesAndCalls() {
    scheduler_.Run();
    CompactLists();
}

void World::EndFrame() {
    for (auto& d : delayedDestroys_) {
        if (time_ + kTimeSlack >= d.due) {
            if (SceneObject* o = d.object.get()) {
                Destroy(*o);
            }
            d.object.reset();
        }
    }
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.object; });
    // Deactivate hooks may ask for more destruction: index loop.
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
        DestroyNow(*destroyQueue_[i]);
    }
    destroyQueue_.clear();
    CompactLists();
    inFrame_ = false;
    if (pendingScene_ >= 0) {
        int index = pendingScene_;
        pendingScene_ = -1;
        LoadSceneNow(index);
    }
    if (services_.store != nullptr) {
        services_.store->EndFrame();
    }
}

}  // namespace pb
