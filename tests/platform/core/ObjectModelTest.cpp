// Objects: destruction at the end of the frame, finding, messages.

#include <gmock/gmock.h>

#include "platform/EngineFixture.h"

namespace pb::test {
namespace {

using ::testing::ElementsAre;

// Tests change a hierarchy, then step frames to see when the change takes hold. Destroy takes an
// object with its subtree: they stay readable and findable until the end of the frame, get
// Deactivate if active, and then leave the world's lists and read as empty through a Ref. Name and
// tag lookups see active objects, while a path reaches inactive ones too. The static assertions
// ahead of the tests check at compile time which members of World can be called from here.
class ObjectModel : public EngineFixture {};

// The world's plumbing stays out of reach of code outside the object model.
template <class W>
concept ReachesHandleTable = requires(W& w) {
    // Access is checked during substitution, so a private member makes the concept false instead
    // of stopping the build. This needs W to be a template parameter.
    w.handles();
};
template <class W>
concept ReachesActivation = requires(W& w, SceneObject& o, Component& c) {
    w.ObjectActiveChanged(o);
    w.ComponentEnabledChanged(c);
};
template <class W>
concept ReachesScheduler = requires(W& w) {
    w.scheduler();
};
template <class W>
concept QueuesInput = requires(W& w) {
    w.QueueInput([] {});
};
template <class W>
concept RegistersFrameUpdaters = requires(W& w, World::FrameUpdater* u) {
    w.RemoveFrameUpdater(*u);
    u->JoinFrames(w);
};
// These stop the build, not a test run, if such a member becomes public.
static_assert(!ReachesHandleTable<World>);
static_assert(!QueuesInput<World>);
static_assert(!RegistersFrameUpdaters<World>);
static_assert(!ReachesActivation<World>);
static_assert(!ReachesScheduler<World>);

// The Ref is copied into the coroutine and can still be asked after its target is gone. Each frame
// adds the name, the name with a * while destruction is pending, or "gone".
Sequence WatchEveryFrame(Probe* p, Ref<SceneObject> target, std::vector<std::string>* seen) {
    for (;;) {
        co_await NextFrame{};
        SceneObject* o = target.get();
        seen->push_back(o == nullptr ? "gone" : o->name() + (o->destroyPending() ? "*" : ""));
        (void)p;
    }
}

TEST_F(ObjectModel, DestroyedObjectStaysReadableUntilTheEndOfTheFrame) {
    Probe& watcher = ProbeObject("Watcher");
    SceneObject& box = Object("Box");
    Probe& boxProbe = AddProbe(box);
    Probe& lid = ProbeObject("Lid", &box);
    Ref<SceneObject> boxRef = box.ref();
    Ref<Probe> lidRef = &lid;
    Ref<Probe> boxProbeRef = &boxProbe;
    std::vector<std::string> seen;
    watcher.StartSequence(WatchEveryFrame(&watcher, boxRef, &seen));

    bool readableInHook = false;
    // In frame 2 the box is destroyed from a tick, and the checks right after the call expect it
    // whole: name, component, child, Ref and Find still work.
    watcher.onTick = [&](Probe& p) {
        if (p.world().frame() != 2) {
            return;
        }
        p.world().Destroy(box);
        p.world().Destroy(box);  // twice is harmless
        readableInHook = box.name() == "Box" && box.Get<Probe>() == &boxProbe &&
                         box.children().size() == 1 && boxRef.get() == &box &&
                         p.world().Find("Box") == &box;
    };
    Frames(2);
    EXPECT_TRUE(readableInHook);
    EXPECT_THAT(seen, ElementsAre("Box", "Box*")) << "readable in the sequence phase too";
    std::vector<std::string> last = FrameLines(2);
    ASSERT_GE(last.size(), 2u);
    EXPECT_THAT(std::vector<std::string>(last.end() - 2, last.end()),
                ElementsAre("Deactivate Box", "Deactivate Lid"))
        << "Deactivate comes at the end of the frame";

    // Frame 3 is the first after the removal, so the sequence adds "gone" and neither name may
    // appear among its hooks.
    Frames(1);
    EXPECT_EQ(world->Find("Box"), nullptr);
    EXPECT_EQ(world->Find("Lid"), nullptr);
    EXPECT_EQ(world->FindPath("Box/Lid"), nullptr);
    EXPECT_FALSE(boxRef);
    EXPECT_FALSE(lidRef);
    EXPECT_FALSE(boxProbeRef);
    EXPECT_THAT(seen, ElementsAre("Box", "Box*", "gone"));
    for (const std::string& line : FrameLines(3)) {
        EXPECT_EQ(line.find("Box"), std::string::npos) << "no hooks once gone: " << line;
        EXPECT_EQ(line.find("Lid"), std::string::npos) << "no hooks once gone: " << line;
    }
    EXPECT_EQ(world->objects().size(), 1u);
    EXPECT_EQ(world->behaviours().size(), 1u);
}

TEST_F(ObjectModel, DestroyingAChildLeavesTheParent) {
    SceneObject& parent = Object("Parent");
    SceneObject& child = Object("Child", &parent);
    Object("Grandchild", &child);
    world->Destroy(child);
    Frames(1);
    // The parent's link to the child has to go along with the object. Grandchild leaves with
    // Child, so one object remains.
    EXPECT_TRUE(parent.children().empty());
    EXPECT_EQ(world->objects().size(), 1u);
    EXPECT_EQ(world->FindPath("Parent"), &parent);
}

TEST_F(ObjectModel, DeactivateHookMayDestroyMoreInTheSameEndOfFrame) {
    Probe& first = ProbeObject("First");
    Probe& second = ProbeObject("Second");
    // This runs while the end of the frame is already destroying objects, so that phase has to
    // take in requests made during it; otherwise Second would live on into frame 2.
    first.onDeactivate = [&](Probe& p) { p.world().Destroy(second.object()); };
    world->Destroy(first.object());
    Frames(1);
    EXPECT_THAT(FrameLines(1), ElementsAre("Begin First", "Begin Second", "Tick First",
                                           "Tick Second", "Deactivate First", "Deactivate Second"));
    EXPECT_TRUE(world->objects().empty());
}

TEST_F(ObjectModel, DestroyAfterADelayHappensAtTheEndOfTheFrameItFallsDue) {
    Probe& bomb = ProbeObject("Bomb");
    Ref<SceneObject> ref = bomb.object().ref();
    Frames(1);
    world->Destroy(bomb.object(), 0.5);  // at 1/60 s: due at 31/60 s
    Frames(29);
    EXPECT_TRUE(ref) << "not due yet";
    Frames(1);
    ASSERT_EQ(Only("Deactivate").size(), 1u);
    EXPECT_EQ(Only("Deactivate").front().frame, 31u);
    EXPECT_FALSE(ref);
}

TEST_F(ObjectModel, InactiveObjectIsDestroyedWithoutDeactivate) {
    Probe& p = ProbeObject("Off");
    p.object().SetActive(false);
    // Drops the lines written by the setup, so that anything left at the end would come from the
    // destruction or the frame.
    journal.clear();
    world->Destroy(p.object());
    Frames(1);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(world->objects().empty());
}

TEST_F(ObjectModel, FindLooksAtActiveObjectsInCreationOrder) {
    SceneObject& a = Object("Coin");
    a.SetTag("Pickup");
    SceneObject& off = Object("Off");
    off.SetActive(false);
    // Its own flag is on but its parent is off, so Find and the tag lookups pass it over.
    SceneObject& hidden = Object("Coin", &off);
    hidden.SetTag("Pickup");
    SceneObject& b = Object("Gem");
    b.SetTag("Pickup");
    SceneObject& c = Object("Coin", &b);
    c.SetTag("Pickup");
    SceneObject& paused = Object("Paused");
    paused.SetTag("Pickup");
    paused.SetActive(false);

    EXPECT_EQ(world->Find("Coin"), &a);
    EXPECT_EQ(world->FindWithTag("Pickup"), &a);
    std::vector<SceneObject*> all{&off};  // the list is replaced, not appended to
    world->FindAllWithTag("Pickup", all);
    EXPECT_THAT(all, ElementsAre(&a, &b, &c));
    EXPECT_EQ(world->Find("Off"), nullptr);
    EXPECT_EQ(world->FindPath("Off/Coin"), &hidden) << "a path finds inactive objects";

    a.SetActive(false);
    // With a off, the name search goes on to c, the next active Coin, while the tag search stops
    // at b, which was created before c.
    EXPECT_EQ(world->Find("Coin"), &c);
    EXPECT_EQ(world->FindWithTag("Pickup"), &b);
    world->FindAllWithTag("Nothing", all);
    EXPECT_TRUE(all.empty());
}

TEST_F(ObjectModel, SendMessageReachesTheObjectAndItsActiveDescendants) {
    Probe& root = ProbeObject("Root");
    SceneObject& mid = Object("Mid", &root.object());
    Probe& midA = AddProbe(mid);
    Probe& midB = AddProbe(mid);
    // Disabled, but on an active object, so it still gets both messages; the probe on the inactive
    // Off gets none.
    midB.SetEnabled(false);
    Probe& leaf = ProbeObject("Leaf", &mid);
    Probe& off = ProbeObject("Off", &root.object());
    off.object().SetActive(false);
    Probe& outside = ProbeObject("Outside");

    world->SendMessage(mid, "Ping");
    EXPECT_EQ(root.pings, 0) << "a message goes down, not up";
    EXPECT_EQ(midA.pings, 1);
    EXPECT_EQ(leaf.pings, 1);
    world->SendMessage(root.object(), "Ping");
    EXPECT_EQ(root.pings, 1);
    EXPECT_EQ(midA.pings, 2);
    EXPECT_EQ(leaf.pings, 2);
    EXPECT_EQ(off.pings, 0) << "inactive objects get no message";
    EXPECT_EQ(outside.pings, 0);
    world->SendMessage(root.object(), "NoSuchOperation");
    world->SendMessage(root.object(), "Add");  // needs an argument: not a message
    EXPECT_EQ(midA.added, 0);
    EXPECT_EQ(midB.pings, 2) << "every behaviour that has the operation answers, enabled or not";
}

TEST_F(ObjectModel, CallByNameFindsDeclaredOperations) {
    Probe& p = ProbeObject("P");
    EXPECT_TRUE(p.Call("Ping"));
    // Add takes a number: 4 comes as an integer and "3" is converted from text, which makes 7.
    // "three" cannot be converted, so that call returns false and adds nothing.
    EXPECT_TRUE(p.Call("Add", OpArg::Int(4)));
    EXPECT_TRUE(p.Call("Add", OpArg::Text("3")));
    EXPECT_FALSE(p.Call("Add", OpArg::Text("three")));
    EXPECT_FALSE(p.Call("Missing"));
    EXPECT_EQ(p.pings, 1);
    EXPECT_EQ(p.added, 7);
}

}  // namespace
}  // namespace pb::test
