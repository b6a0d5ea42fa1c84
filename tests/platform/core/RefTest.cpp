// Ref: a weak reference that reads as empty once its target is gone, and
// never dangles (the sanitizer build checks the "never").

#include <gmock/gmock.h>

#include "platform/EngineFixture.h"

namespace pb::test {
namespace {

// Tests take Refs to objects and components, remove the targets by Destroy, by a scene load or
// with the whole World, and expect the Refs to read as empty. A Ref carries a handle of slot index
// and generation, so an object that reuses a slot does not revive an old Ref. After Destroy a Ref
// goes empty at the end of the frame; a load or a teardown empties it at once.
class Refs : public EngineFixture {};

TEST_F(Refs, EmptyOnceTheTargetIsDestroyed) {
    Probe& holder = ProbeObject("Holder");
    SceneObject& target = Object("Target");
    Probe& targetProbe = AddProbe(target);
    Text& label = world->AddComponent<Text>(Object("Label", &target));
    holder.other = &target;
    holder.peer = &targetProbe;
    holder.text = &label;
    Ref<Component> asComponent = holder.peer;  // a Ref converts to a base type
    EXPECT_EQ(asComponent.get(), &targetProbe);
    EXPECT_TRUE(holder.other == target.ref());

    std::vector<bool> seenInTick;
    holder.onTick = [&](Probe& p) {
        seenInTick.push_back(p.other && p.peer && p.text && p.peer->object().name() == "Target");
    };
    Frames(1);
    world->Destroy(target);
    Frames(2);
    // These are the ticks of frames 1 to 3. Destroy is called between 1 and 2 and takes hold at
    // the end of 2, so the second tick still finds the target.
    EXPECT_EQ(seenInTick, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(holder.other);
    EXPECT_EQ(holder.other.get(), nullptr);
    EXPECT_EQ(holder.peer.get(), nullptr);
    EXPECT_FALSE(holder.text) << "a component of a destroyed child";
    EXPECT_FALSE(asComponent);
    EXPECT_TRUE(holder.other == Ref<SceneObject>()) << "an empty Ref equals any other empty one";
}

TEST_F(Refs, StaleRefStaysEmptyWhenItsSlotIsReused) {
    SceneObject& first = Object("First");
    Ref<SceneObject> stale = first.ref();
    world->Destroy(first);
    Frames(1);
    SceneObject& second = Object("Second");
    Ref<SceneObject> fresh = second.ref();
    // The rest proves something only if both objects use one slot, so a different index ends the
    // test. The generation is then what tells them apart.
    ASSERT_EQ(stale.handle().index, fresh.handle().index) << "the slot was not reused";
    EXPECT_NE(stale.handle().generation, fresh.handle().generation);
    EXPECT_FALSE(stale);
    EXPECT_EQ(fresh.get(), &second);
    stale.reset();
    EXPECT_FALSE(stale);
}

TEST_F(Refs, EmptyAfterASceneLoadUnlessTheTargetIsPersistent) {
    ASSERT_TRUE(world->LoadSceneFile(Fixture("lifecycle.scene.json"), 0));
    Probe& keeper = ProbeObject("Keeper");
    world->MarkPersistent(keeper.object());
    SceneObject* a = world->Find("A");
    ASSERT_NE(a, nullptr);
    Ref<SceneObject> toSceneObject = a;
    Ref<Probe> toSceneProbe = a->Get<Probe>();
    // C starts inactive, so Find would not return it; a path does.
    Ref<SceneObject> toChild = world->FindPath("B/C");
    Ref<Probe> toKeeper = &keeper;
    Frames(1);
    ASSERT_TRUE(world->LoadSceneFile(Fixture("lifecycle.scene.json"), 0));
    // No frame runs between the load and these checks: the load itself removes the old scene. The
    // new A has the same name, but the old Ref does not move over to it.
    EXPECT_FALSE(toSceneObject);
    EXPECT_FALSE(toSceneProbe);
    EXPECT_FALSE(toChild);
    EXPECT_EQ(toKeeper.get(), &keeper);
    EXPECT_NE(world->Find("A"), nullptr) << "the new scene's A";
}

TEST_F(Refs, StaticSlotReadsEmptyOnceItsWorldIsGone) {
    auto dir = WriteFiles({{"slot.scene.json", R"({"name": "Slot", "objects": [
        {"name": "M", "components": [{"type": "Probe", "label": "main"}]}]})"}});
    ASSERT_TRUE(world->LoadSceneFile(dir + "/slot.scene.json", 3));
    ASSERT_TRUE(Probe::instance) << "Init filled the slot";
    EXPECT_EQ(Probe::instance->object().name(), "M");
    const TypeInfo* type = registry.Find("Probe");
    ASSERT_NE(type, nullptr);
    ASSERT_TRUE(type->slot);
    EXPECT_EQ(type->slot(), Probe::instance.get());
    Ref<SceneObject> object = world->Find("M");

    world.reset();
    EXPECT_FALSE(Probe::instance);
    EXPECT_EQ(Probe::instance.get(), nullptr);
    EXPECT_EQ(type->slot(), nullptr);
    EXPECT_FALSE(object);

    // A new world does not bring the old targets back.
    world = std::make_unique<World>(registry, log, WorldServices{&store});
    ProbeObject("Other");
    EXPECT_FALSE(Probe::instance);
    EXPECT_FALSE(object);
}

// Reads its Ref while the World takes everything down.
class Watcher : public Behaviour {
  public:
    Ref<SceneObject> target;
    // Stays 0 if the Ref reads as empty; finding the target adds 1 and finding another name adds
    // 100. It is static because it is read after the instance is gone.
    static inline int sawTarget = 0;
    static inline int destroyed = 0;
    ~Watcher() override {
        ++destroyed;
        if (SceneObject* o = target.get()) {
            sawTarget += o->name() == "Target" ? 1 : 100;
        }
    }
};

TEST_F(Refs, RefReadInADestructorDuringWorldTeardownIsEmpty) {
    registry.Register<Watcher>("Watcher");
    SceneObject& target = Object("Target");  // created first, so freed first
    world->AddComponent<Watcher>(Object("Watcher")).target = &target;
    Watcher::sawTarget = 0;
    Watcher::destroyed = 0;
    world.reset();
    // Shows that the destructor ran; otherwise the 0 below would prove nothing.
    EXPECT_EQ(Watcher::destroyed, 1);
    EXPECT_EQ(Watcher::sawTarget, 0) << "a Ref read during teardown found its target";
}

TEST_F(Refs, NullAndRawPointerConstruction) {
    Ref<SceneObject> none = nullptr;
    EXPECT_FALSE(none);
    SceneObject* nothing = nullptr;
    // A typed null pointer is tried as well as the literal. Both give an empty Ref, here with an
    // invalid handle.
    Ref<SceneObject> fromNull = nothing;
    EXPECT_FALSE(fromNull);
    EXPECT_FALSE(fromNull.handle().valid());
    Probe& p = ProbeObject("P");
    Ref<Behaviour> asBehaviour = Ref<Probe>(&p);
    EXPECT_EQ(asBehaviour.get(), &p);
}

#ifndef NDEBUG
// Left out where NDEBUG is defined. EXPECT_DEATH runs the statement in a child process and matches
// its error output against the text.
TEST_F(Refs, ReachingThroughAnEmptyRefIsCaughtInCheckedBuilds) {
    Ref<SceneObject> empty;
    EXPECT_DEATH((void)empty->name(), "dereferenced an empty Ref");
}
#endif

}  // namespace
}  // namespace pb::test
