// Scene loads: at the end of the frame, persistent objects carried over, the
// new scene started before any of it begins.

#include <gmock/gmock.h>

#include "platform/EngineFixture.h"

namespace pb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Follows a change from scene 3 to scene 4 and checks which objects stay, which go and in what
// order their hooks run. StartFirst loads scene 3, runs frame 1 so that its objects have begun,
// and empties the journal, so a test sees only what comes later. LoadScene waits for the end of
// the frame, while LoadSceneNow has done its work when it returns. Persistent objects such as
// Keeper pass through either one without being started again.
class SceneLoad : public EngineFixture {
  protected:
    // Scene 3 ("First") loaded and begun.
    void StartFirst() {
        ASSERT_TRUE(world->LoadSceneNow(3)) << (logLines.empty() ? "" : logLines.front());
        Frames(1);
        journal.clear();
    }
};

Sequence CountSeconds(Probe* p) {
    // Runs until its owner or the world ends it, adding one for each second waited.
    for (;;) {
        co_await Wait{1};
        ++p->count;
    }
}

TEST_F(SceneLoad, LoadSceneTakesEffectAtTheEndOfTheFrame) {
    StartFirst();
    Probe* local = world->Find("Local")->Get<Probe>();
    local->onTick = [](Probe& p) {
        // StartFirst used up frame 1, so the single frame run below is frame 2.
        if (p.world().frame() == 2) {
            p.world().LoadScene(4);
            EXPECT_EQ(p.world().sceneIndex(), 3) << "nothing changes before the end of the frame";
        }
    };
    Frames(1);
    // The old objects finish their ticks before Local is deactivated, and only then is the new
    // scene started, object by object. Keeper and its child have no lines after their ticks
    // because they are carried over.
    EXPECT_THAT(FrameLines(2, "PhysicsTick"),
                ElementsAre("Tick Keeper", "Tick KeeperChild", "Tick Local", "Deactivate Local",
                            "Init Fresh", "Activate Fresh", "Init Local", "Activate Local",
                            "Init Hud", "Activate Hud", "Init Score", "Activate Score"));
    EXPECT_EQ(world->sceneIndex(), 4);
    EXPECT_EQ(world->sceneName(), "Second");
    Frames(1);
    // The new objects begin in the frame after the load, before anything ticks. Keeper then ticks
    // ahead of them because it is older.
    EXPECT_THAT(
        FrameLines(3, "PhysicsTick"),
        ElementsAre("Begin Fresh", "Begin Local", "Begin Hud", "Begin Score", "Tick Keeper",
                    "Tick KeeperChild", "Tick Fresh", "Tick Local", "Tick Hud", "Tick Score"));
}

TEST_F(SceneLoad, PersistentObjectSurvivesWithItsState) {
    StartFirst();
    SceneObject* keeper = world->Find("Keeper");
    ASSERT_NE(keeper, nullptr);
    Probe* probe = keeper->Get<Probe>();
    ASSERT_TRUE(probe->peer) << "points at the first scene's Local";
    ASSERT_TRUE(probe->prefab) << "points at the first scene's template";
    probe->count = 42;
    keeper->SetPosition({5, 6, 7});
    probe->StartSequence(CountSeconds(probe));

    ASSERT_TRUE(world->LoadSceneNow(4));
    EXPECT_EQ(world->Find("Keeper"), keeper);
    EXPECT_EQ(probe->count, 42);
    EXPECT_EQ(keeper->position(), (Vec3{5, 6, 7}));
    EXPECT_NE(world->FindPath("Keeper/KeeperChild"), nullptr) << "its children come along";
    EXPECT_FALSE(probe->peer) << "the old scene's objects are gone";
    EXPECT_FALSE(probe->prefab) << "the old scene's templates are gone";
    EXPECT_EQ(CountOf("Init", "Keeper"), 0) << "it is not started again";
    EXPECT_EQ(CountOf("Deactivate", "Keeper"), 0);
    // Sixty frames let one Wait{1} run out but not a second one, so the count goes from 42 to 43.
    Frames(60);
    EXPECT_EQ(probe->count, 43) << "its sequences go on";
    EXPECT_EQ(CountOf("Begin", "Keeper"), 0);
}

TEST_F(SceneLoad, MarkPersistentKeepsTheWholeTree) {
    StartFirst();
    SceneObject* local = world->Find("Local");
    SceneObject& child = Object("Child", local);
    // Only the child is marked, yet its root must stay as well, or the child would lose its
    // parent.
    world->MarkPersistent(child);
    ASSERT_TRUE(world->LoadSceneNow(4));
    EXPECT_EQ(world->FindPath("Local/Child"), &child);
    // Scene 4 brings a Local of its own, so two objects share the name here and Find returns the
    // older.
    EXPECT_EQ(world->Find("Local"), local) << "the old Local comes first in creation order";
}

TEST_F(SceneLoad, FindSeesPersistentAndNewObjectsInCreationOrder) {
    StartFirst();
    ASSERT_TRUE(world->LoadSceneNow(4));
    std::vector<SceneObject*> team;
    world->FindAllWithTag("Team", team);
    ASSERT_EQ(team.size(), 2u);
    EXPECT_EQ(team[0]->name(), "Keeper");
    EXPECT_EQ(team[1]->name(), "Fresh");
    // This time the first Local was not persistent, so the name leads to the new scene's object.
    EXPECT_EQ(world->Find("Local")->Get<Probe>()->label, "second");
}

TEST_F(SceneLoad, IncludedPartsResolveAgainstTheScene) {
    ASSERT_TRUE(world->LoadSceneNow(4)) << (logLines.empty() ? "" : logLines.front());
    Probe* hud = world->Find("Hud")->Get<Probe>();
    // One reference leads out of Hud to an object elsewhere in the scene, the other down to its
    // own child.
    EXPECT_EQ(hud->other.get(), world->Find("Fresh"));
    EXPECT_EQ(hud->peer.get(), world->FindPath("Hud/Score")->Get<Probe>());
}

TEST_F(SceneLoad, MissingSceneFileKeepsTheCurrentScene) {
    StartFirst();
    EXPECT_FALSE(world->LoadSceneNow(9));
    EXPECT_EQ(world->sceneIndex(), 3);
    EXPECT_NE(world->Find("Local"), nullptr);
    ASSERT_EQ(world->lastErrors().size(), 1u);
    EXPECT_THAT(world->lastErrors()[0].ToString(), ::testing::HasSubstr("scene9.scene.json"));
    EXPECT_THAT(world->lastErrors()[0].message, ::testing::HasSubstr("cannot be read"));
    // A load that fails must do so before it takes down the old scene, so no object was
    // deactivated.
    EXPECT_THAT(Only("Deactivate"), IsEmpty());
}

TEST_F(SceneLoad, PendingDestroyOfAPersistentObjectIsNotLost) {
    StartFirst();
    SceneObject* keeper = world->Find("Keeper");
    // The Ref turns empty once the object is destroyed, whereas the plain pointer would be left
    // dangling.
    Ref<SceneObject> ref = keeper;
    // Local belongs to the old scene, so this hook runs in the middle of LoadSceneNow, and the
    // request must outlast the rest of the load.
    world->Find("Local")->Get<Probe>()->onDeactivate = [keeper](Probe& p) {
        p.world().Destroy(*keeper);  // asked while the old scene goes
    };
    ASSERT_TRUE(world->LoadSceneNow(4));
    // Gives the world a frame in which to carry out the destroy.
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(world->Find("Keeper"), nullptr);
}

}  // namespace
}  // namespace pb::test
