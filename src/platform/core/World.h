#pragma once
// The engine's world: owns the live scene, the persistent objects and the
// current scene's templates, runs the frame (see docs/architecture.md, "The frame") and
// hands behaviours the services they use. Deterministic: every "for each"
// goes in creation order.

#include <cassert>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/ContentSource.h"
#include "platform/content/SceneList.h"
#include "platform/content/SceneSettings.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scheduler.h"
#include "platform/core/WorldObserver.h"

namespace pb {

class PhysicsSystem;
class ProgressStore;
class InputState;
class AdNetwork;
class PlacementService;
struct ContentError;

struct WorldServices {
    ProgressStore* store = nullptr;
    AdNetwork* adNetwork = nullptr;
    PlacementService* placements = nullptr;
};

class World {
  public:
    World(const ComponentRegistry& registry, const Log& log, WorldServices services = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- services
    const ComponentRegistry& registry() const { return *registry_; }
    const Log& log() const { return *log_; }
    ProgressStore& store() const {
        assert(services_.store != nullptr && "this world was made without a store");
        return *services_.store;
    }
    bool hasStore() const { return services_.store != nullptr; }
    AdNetwork* adNetwork() const { return services_.adNetwork; }
    PlacementService* placements() const { return services_.placements; }
    Random& random() { return random_; }
    PhysicsSystem& physics() { return *physics_; }
    InputState& input() { return *input_; }
    void SetObserver(WorldObserver* observer) { observer_ = observer ? observer : &silent_; }
    WorldObserver& observer() const { return *observer_; }

    // --- time, in scaled game seconds
    double time() const { return time_; }
    // The frame time; inside PhysicsTick and contact hooks the physics step.
    double deltaTime() const { return inPhysics_ ? settings_.fixedStep : deltaTime_; }
    double fixedStep() const { return settings_.fixedStep; }
    std::uint64_t frame() const { return frame_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

    // The object and everything below it stand farther from the scene's
    // focus than its awake range, or farther behind the focus than its
    // awake-behind distance, as the focus stood at the start of this frame
    // (see docs/architecture.md, "Far from the focus"). Never true without a
    // range or a focus. Inline: props that hold while far ask it every
    // frame, and most of them stand still, far, without children.
    bool IsFar(const SceneObject& object) const {
        if (!focusKnown_) {
            return false;
        }
        if (!object.farKnown_ || object.farMark_ != object.moveMark_) {
            KeepFarPosition(object);
        }
        const Vec3 d = object.farPosition_ - focusAt_;
        if (Dot(d, d) <= settings_.awakeRange * settings_.awakeRange &&
            Dot(d, focusForward_) >= focusBehindLimit_) {
            return false;
        }
        return object.children_.empty() || ChildrenFar(object);
    }

    // --- objects
    SceneObject& CreateObject(Name name, SceneObject* parent = nullptr);
    Component& AddComponent(SceneObject& object, const TypeInfo& type);
    template <class T>
    T& AddComponent(SceneObject& object) {
        const TypeInfo* type = registry_->Find(typeid(T));
        assert(type != nullptr && "register the component type first");
        return static_cast<T&>(AddComponent(object, *type));
    }
    // Copies a template (or any object) with all its components, as a root
    // of the live scene, and gives it its hooks at once.
    SceneObject& Instantiate(const SceneObject& source, Vec3 position, Quat rotation);
    SceneObject& Instantiate(const SceneObject& source) {
        return Instantiate(source, source.position(), source.rotation());
    }
    // Destruction happens at the end of the frame; the object stays readable until then.
    void Destroy(SceneObject& object);
    void Destroy(SceneObject& object, double delay);
    void MarkPersistent(SceneObject& object);
    void SetParent(SceneObject& child, SceneObject* parent);

    // Active objects of the live scene and the persistent ones, in creation order.
    SceneObject* Find(std::string_view name) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    void FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
    // Calls visit(object) for each of them, without a list (no allocation in a frame).
    template <class Visit>
    void ForEachWithTag(std::string_view tag, Visit visit) const {
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            SceneObject& o = *objects_[i];
            if (o.activeInHierarchy() && !o.freed_ && o.tag() == tag) {
                visit(o);
            }
        }
    }
    // Also finds a path "a/b/c" from a root (active or not); used by tools.
    SceneObject* FindPath(std::string_view path) const;
    SceneObject* FindTemplate(std::string_view name) const;
    // Calls the operation `message` on every behaviour of the object and its
    // descendants (and lets engine components answer it).
    void SendMessage(SceneObject& object, std::string_view message);
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    // Objects and components made so far, for tools that watch what a frame builds.
    std::uint64_t creations() const { return nextSerial_ - 1; }
    const std::vector<Behaviour*>& behaviours() const { return behaviours_; }
    // Slots of the handle table ever used, for tools that watch it stay flat.
    std::size_t handleSlots() const { return handles_->size(); }

    // --- scenes
    // Also reads the folder's build list of scenes; its mistakes are logged.
    void SetContentDir(std::string dir);
    // The same, with the folder's files read from `files` instead of the disk.
    void SetContent(std::string dir, std::shared_ptr<const ContentSource> files);
    const std::string& contentDir() const { return contentDir_; }
    const ContentSource& contentFiles() const { return *contentFiles_; }
    // The file that build index `index` loads, with the content folder.
    std::string SceneFile(int index) const;
    const SceneList& sceneList() const { return sceneList_; }
    const std::vector<ContentError>& sceneListErrors() const { return sceneListErrors_; }
    // Takes effect at the end of the frame.
    void LoadScene(int index) { pendingScene_ = index; }
    // Loads now (boot, tests). On bad content nothing of the new scene
    // starts, the errors are logged and the current scene stays. Refused
    // (and logged) inside a frame, where it would free the running hook's
    // own object: hooks use LoadScene.
    bool LoadSceneNow(int index);
    bool LoadSceneFile(const std::string& file, int index);
    int sceneIndex() const { return sceneIndex_; }
    const std::string& sceneName() const { return sceneName_; }
    const SceneSettings& settings() const { return settings_; }
    SceneSettings& settings() { return settings_; }
    const std::vector<ContentError>& lastErrors() const { return lastErrors_; }
    // Builds a scene file without starting anything; returns what is wrong with it.
    // `extra`, when given, looks over the objects and templates of a scene that built
    // cleanly, for rules the engine cannot know (what the game needs to find).
    using SceneCheck =
        std::function<void(const std::vector<SceneObject*>& roots,
                           const std::vector<std::unique_ptr<SceneObject>>& templates,
                           std::vector<ContentError>& errors)>;
    std::vector<ContentError> CheckSceneFile(const std::string& file, const SceneCheck& extra = {});

    // --- the frame
    void Frame(double dt);

    // Sequences started and not yet finished or stopped (behaviours start
    // them through their own wrappers).
    std::size_t runningSequences() const { return scheduler_.runningSequences(); }

    // Engine components that need a per-frame update, after the ticks, join
    // the world's frames only while they have work (a sound or a burst
    // playing, an animation running) and leave them when it is done and from
    // OnDetach: an idle one costs a frame nothing.
    class FrameUpdater {
      public:
        virtual ~FrameUpdater() = default;
        virtual void FrameUpdate(double dt) = 0;

      protected:
        // Runs after the updaters that joined before it. Joining again while
        // in does nothing.
        void JoinFrames(World& world) { world.AddFrameUpdater(*this, world.nextSerial_); }
        // Runs where it would have run had it stayed in since its component
        // was made: updaters that come and go keep one order among
        // themselves, whatever the order of their comings.
        void JoinFramesInPlace(const Component& self);
        void LeaveFrames(World& world) { world.RemoveFrameUpdater(*this); }
        bool inFrames() const { return inFrames_; }

      private:
        friend class World;
        bool inFrames_ = false;
    };

  private:
    // The object model's own pieces reach the plumbing below; game code and
    // behaviours do not.
    friend class SceneObject;
    friend class Component;
    friend class Behaviour;
    friend class SceneBuilder;
    friend class InputState;
    friend const std::shared_ptr<HandleTable>& HandlesOf(const SceneObject& object);
    friend const std::shared_ptr<HandleTable>& HandlesOf(const Component& component);
    struct DelayedDestroy {
        Ref<SceneObject> object;
        double due;
    };
    // Kept between copies of templates, so that a copy made in play takes no memory.
    struct CloneScratch {
        CloneMap map;
        std::vector<std::pair<const Component*, Component*>> components;
    };

    // Where a component stands in a walk of objects_: its object's serial, then its own.
    static std::pair<std::uint64_t, std::uint64_t> CreationOrder(const Component& c) {
        return {c.object_->serial_, c.serial_};
    }
    void KeepFarPosition(const SceneObject& object) const;
    bool ChildrenFar(const SceneObject& object) const;
    void RunBegins();
    void RunPhysics();
    void RunInput();
    void RunTicks();
    void RunSequencesAndCalls();
    const std::shared_ptr<HandleTable>& handles() const { return handles_; }
    Scheduler& scheduler() { return scheduler_; }
    // Input events wait for the input phase of the next frame.
    void QueueInput(std::function<void()> event) { inputQueue_.push_back(std::move(event)); }
    void AddFrameUpdater(FrameUpdater& updater, std::uint64_t order);
    void RemoveFrameUpdater(FrameUpdater& updater);
    // The enabled switch and activation (SceneObject and Component call these).
    void ObjectActiveChanged(SceneObject& object);
    void ComponentEnabledChanged(Component& component);
    void EndFrame();
    void DestroyNow(SceneObject& object);
    void DestroyTree(SceneObject& object);
    void RefreshActive(SceneObject& object, bool parentActive);
    void MarkActive(SceneObject& object, bool parentActive);
    void StartTree(SceneObject& object);
    void GoLive(Component& c);
    void GoUnlive(Component& c);
    void AttachComponent(SceneObject& object, std::unique_ptr<Component> component,
                         const TypeInfo& type);
    SceneObject& CloneTree(const SceneObject& source, SceneObject* parent, CloneScratch& scratch);
    void ReserveForPlay();
    void ActivateRoots(const std::vector<SceneObject*>& roots);
    void CompactLists();

    const ComponentRegistry* registry_;
    const Log* log_;
    WorldServices services_;
    Random random_;
    WorldObserver silent_;
    WorldObserver* observer_ = &silent_;
    std::shared_ptr<HandleTable> handles_;
    std::unique_ptr<PhysicsSystem> physics_;
    std::unique_ptr<InputState> input_;
    SceneSettings settings_;

    double time_ = 0;
    double deltaTime_ = 0;
    double physicsAccumulator_ = 0;
    bool inPhysics_ = false;
    std::uint64_t frame_ = 0;
    float timeScale_ = 1;
    bool focusKnown_ = false;
    Vec3 focusAt_;
    Vec3 focusForward_;
    // Minus the awake-behind distance; minus infinity where there is none.
    float focusBehindLimit_ = 0;
    std::uint64_t nextSerial_ = 1;

    std::vector<std::unique_ptr<SceneObject>> objects_;    // live + persistent
    std::vector<std::unique_ptr<SceneObject>> templates_;  // this scene's prototypes
    std::vector<Behaviour*> behaviours_;                   // creation order
    // In creation order too: those not begun yet, and those with a Tick or
    // a PhysicsTick of their own (the frame calls no empty hook).
    std::vector<Behaviour*> unbegun_;
    bool beginsDue_ = false;  // one of them may have become live since RunBegins looked
    std::vector<Behaviour*> tickers_;
    std::vector<Behaviour*> physicsTickers_;
    std::vector<SceneObject*> destroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::function<void()>> inputQueue_;
    std::vector<std::function<void()>> inputWork_;
    Scheduler scheduler_{*this};
    // Sorted by order (a component's serial or the serial count when it
    // joined); null where one left during this frame.
    struct UpdaterSlot {
        std::uint64_t order;
        FrameUpdater* updater;
    };
    std::vector<UpdaterSlot> updaters_;
    std::size_t updating_ = 0;  // the slot running, while the updaters run
    bool inUpdaters_ = false;
    CloneScratch clone_;
    bool cloning_ = false;  // clone_ is in use
    bool listsDirty_ = false;
    bool updatersDirty_ = false;
    int building_ = 0;      // > 0 while a tree is being built: no hooks yet
    bool inFrame_ = false;  // hooks may be running: from the start of Frame to its scene load

    std::string contentDir_ = "content";
    std::shared_ptr<const ContentSource> contentFiles_ = std::make_shared<DiskContent>();
    SceneList sceneList_;
    std::vector<ContentError> sceneListErrors_;
    int pendingScene_ = -1;
    int sceneIndex_ = -1;
    std::string sceneName_;
    std::vector<ContentError> lastErrors_;
};

template <class T>
T* SceneObject::Add() {
    return &world_->AddComponent<T>(*this);
}

}  // namespace pb
