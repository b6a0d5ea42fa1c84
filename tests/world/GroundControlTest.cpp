// The road laid out of the level's chunk templates, and the recycle and
// reset operations scene events may call.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boot/SavedKeys.h"
#include "support/GameFixture.h"
#include "world/GroundControl.h"
#include "world/LevelManager.h"

namespace pullback {
namespace {

// Loads a road scene for a chosen saved level, then compares two views of the result: the laid
// copies found in the world by Copies, and the chunk order held in the control's own lists, read
// by Names. Those lists refer to the templates, not to the copies, so recycle changes template
// poses and list order while the laid road stays as it was. LoadRoad has to store the level before
// loading the scene and run a frame before anything is read. Poses that come out of arithmetic are
// compared within 1e-3 per axis.
void ExpectNear(pb::Vec3 actual, pb::Vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

void ExpectSameRotation(pb::Quat actual, pb::Quat expected, const std::string& what) {
    ExpectNear(actual * pb::Vec3{0, 0, 1}, expected * pb::Vec3{0, 0, 1}, what + " forward");
    ExpectNear(actual * pb::Vec3{0, 1, 0}, expected * pb::Vec3{0, 1, 0}, what + " up");
}

class GroundControlTest : public test::GameFixture {
  protected:
    // The fixture's level 1 is ChunkA, ChunkB, ChunkC; level 2 is empty.
    GroundControl& LoadRoad(int level) {
        // The level goes into the store before the load, because the level manager takes its
        // catalogue index from the saved key when it is set up.
        store.SetInt(keys::Level, level);
        EXPECT_TRUE(
            world.LoadSceneFile(std::string(PULLBACK_FIXTURE_DIR) + "/world/road.scene.json", 2));
        Frames(1);
        return *world.Find("Road")->Get<GroundControl>();
    }
    pb::SceneObject& Template(const char* name) { return *world.FindTemplate(name); }
    std::vector<pb::SceneObject*> Copies() const {
        std::vector<pb::SceneObject*> out;
        for (const auto& o : world.objects()) {
            if (o->activeInHierarchy() && o->tag() == "Ground") {
                out.push_back(o.get());
            }
        }
        return out;
    }
    static std::vector<std::string> Names(const GroundControl& gc) {
        std::vector<std::string> out;
        for (const auto& g : gc.grounds) {
            // A reference whose object has been destroyed shows as "(gone)", so a lost chunk fails
            // the list comparison with a readable message instead of a null dereference.
            out.push_back(g ? g->name() : "(gone)");
        }
        return out;
    }
};

TEST_F(GroundControlTest, ChunksAreLaidEndToEndUnrotatedWithTheirOwnScale) {
    GroundControl& gc = LoadRoad(1);
    const std::vector<pb::SceneObject*> copies = Copies();
    ASSERT_EQ(copies.size(), 3u);
    const char* names[] = {"ChunkA", "ChunkB", "ChunkC"};
    // Each chunk starts 1589.5 beyond the one before: 0, 1589.5, then 2 * 1589.5 = 3179.
    const float z[] = {0.0f, 1589.5f, 3179.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(copies[i]->name(), names[i]);
        EXPECT_EQ(copies[i]->position(), (pb::Vec3{10, -1.6f, z[i]}));
        EXPECT_EQ(copies[i]->rotation(), pb::Quat::Identity()) << "template rotation is not kept";
        EXPECT_EQ(copies[i]->localScale(), Template(names[i]).localScale());
        // Addresses are compared, since a copy has the same name as its template and a name check
        // could not tell them apart.
        EXPECT_EQ(gc.defaultGroundList.at(i).get(), &Template(names[i])) << "lists hold templates";
        EXPECT_EQ(gc.defaultGroundPosList.at(i), Template(names[i]).position());
    }
    EXPECT_EQ(Names(gc), (std::vector<std::string>{"ChunkA", "ChunkB", "ChunkC"}));
    // After three chunks this is 4768.5, the z at which the next chunk would be laid; the reset
    // test below relies on it.
    EXPECT_FLOAT_EQ(gc.firstPos(), 3 * 1589.5f);
}

TEST_F(GroundControlTest, EmptyLevelLaysNoRoad) {
    GroundControl& gc = LoadRoad(2);
    EXPECT_TRUE(Copies().empty());
    EXPECT_TRUE(gc.defaultGroundList.empty());
    EXPECT_TRUE(gc.defaultGroundPosList.empty());
    EXPECT_TRUE(gc.grounds.empty());
}

TEST_F(GroundControlTest, LevelOutsideTheCatalogueLaysNoRoadAndSaysSo) {
    GroundControl& gc = LoadRoad(9);
    EXPECT_TRUE(Copies().empty());
    EXPECT_TRUE(gc.grounds.empty());
    ASSERT_EQ(logLines.size(), 1u);
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
    EXPECT_EQ(logLines[0].rfind("error: ", 0), 0u) << logLines[0];
}

TEST_F(GroundControlTest, RecyclePutsTheOldestChunkAheadOfTheNewest) {
    GroundControl& gc = LoadRoad(1);
    pb::SceneObject& a = Template("ChunkA");
    pb::SceneObject& b = Template("ChunkB");
    pb::SceneObject& c = Template("ChunkC");
    const pb::Quat cRotation = c.rotation();

    // C is turned 90 degrees about y (forward +x) and 40 long; A is 100 long.
    gc.recycle();
    EXPECT_EQ(Names(gc), (std::vector<std::string>{"ChunkB", "ChunkC", "ChunkA"}));
    ExpectSameRotation(a.rotation(), cRotation, "A takes C's rotation");
    // With C facing +x and 40 long, A lands 40 further along x at C's own z of 20; A's length
    // plays no part yet.
    ExpectNear(a.position(), {40, 0, 20}, "A ahead of C by C's z scale");
    EXPECT_EQ(gc.nextRoute(), Route::Unknown);

    gc.recycle();
    EXPECT_EQ(Names(gc), (std::vector<std::string>{"ChunkC", "ChunkA", "ChunkB"}));
    ExpectSameRotation(b.rotation(), a.rotation(), "B takes A's rotation");
    // Now A is the newest and 100 long, so B goes to x = 40 + 100 = 140, still along the +x
    // direction inherited from C.
    ExpectNear(b.position(), {140, 0, 20}, "B ahead of A by A's z scale");
    EXPECT_EQ(gc.nextRoute(), Route::Unknown);
    EXPECT_EQ(Copies().size(), 3u) << "recycle moves templates, not the road";
}

TEST_F(GroundControlTest, ResetGamePutsTemplatesBackAndLaysFurtherOn) {
    GroundControl& gc = LoadRoad(1);
    // Start positions are copied by value, because the two recycles below move these very
    // templates.
    const pb::Vec3 aStart = Template("ChunkA").position();
    const pb::Vec3 bStart = Template("ChunkB").position();
    gc.recycle();
    gc.recycle();

    ASSERT_TRUE(gc.Call("resetGame"));
    EXPECT_EQ(Template("ChunkA").position(), aStart);
    EXPECT_EQ(Template("ChunkB").position(), bStart);
    for (const char* name : {"ChunkA", "ChunkB", "ChunkC"}) {
        // Reset gives identity rather than the authored rotation: ChunkC, turned 90 degrees in the
        // scene, also ends up unrotated.
        EXPECT_EQ(Template(name).rotation(), pb::Quat::Identity()) << name;
    }
    EXPECT_EQ(Names(gc), (std::vector<std::string>{"ChunkA", "ChunkB", "ChunkC"}));
    // Still three entries: laying the road again must not append a second set of positions.
    EXPECT_EQ(gc.defaultGroundPosList.size(), 3u);

    const std::vector<pb::SceneObject*> copies = Copies();
    ASSERT_EQ(copies.size(), 6u);
    // The three old copies stay, so indices 3 to 5 are the new ones, at z 4768.5, 6358 and 7947.5.
    EXPECT_FLOAT_EQ(copies[3]->position().z, 3 * 1589.5f) << "FirstPos is not reset";
    EXPECT_FLOAT_EQ(copies[5]->position().z, 5 * 1589.5f);
}

TEST_F(GroundControlTest, RecycleAndResetOnAnEmptyRoadDoNothing) {
    GroundControl& gc = LoadRoad(2);
    // With no chunks there is no oldest or newest to take, so both operations must cope with empty
    // lists.
    ASSERT_TRUE(gc.Call("recycle"));
    gc.resetGame();
    EXPECT_TRUE(gc.grounds.empty());
    EXPECT_TRUE(Copies().empty());
}

}  // namespace
}  // namespace pullback
