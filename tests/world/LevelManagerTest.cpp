// The level catalogue's saved keys and debug override, and the coin, star
// and key rows placed half a second after the scene starts.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boot/SavedKeys.h"
#include "support/GameFixture.h"
#include "world/LevelManager.h"

namespace pullback {
namespace {

// Drives a level manager through added components and loaded fixture scenes, then reads the
// outcome from three places: the progress store, the static Instance and the live objects in the
// world. The saved level flows from the store into Currentlevel, which is one less because the
// catalogue is indexed from zero. A level therefore has to be stored before the manager is added
// or its scene is loaded. The pickup tests step the clock across the half-second mark and pair
// markers with placed rows by index, so they depend on Live returning objects in creation order.
class LevelManagerTest : public test::GameFixture {
  protected:
    std::string Fixture(const char* file) const {
        return std::string(PULLBACK_FIXTURE_DIR) + "/world/" + file;
    }
    // Live copies (and markers) by name, in creation order.
    std::vector<pb::SceneObject*> Live(const std::string& name) const {
        std::vector<pb::SceneObject*> out;
        for (const auto& o : world.objects()) {
            // An object marked for destruction can still be in the world's list, so it is skipped
            // to keep the counts to what remains.
            if (o->activeInHierarchy() && !o->destroyPending() && o->name() == name) {
                out.push_back(o.get());
            }
        }
        return out;
    }
};

void ExpectNear(pb::Vec3 actual, pb::Vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

void ExpectSameRotation(pb::Quat actual, pb::Quat expected, const std::string& what) {
    // Compare what the rotations do, not their signs.
    ExpectNear(actual * pb::Vec3{0, 0, 1}, expected * pb::Vec3{0, 0, 1}, what + " forward");
    // Matching forward alone would leave a roll about that axis unnoticed; matching up as well
    // fixes the whole rotation.
    ExpectNear(actual * pb::Vec3{0, 1, 0}, expected * pb::Vec3{0, 1, 0}, what + " up");
}

TEST_F(LevelManagerTest, DefaultsAreWrittenOnlyWhenMissing) {
    struct Case {
        const char* name;
        // Zero can mean "not stored" here because saved levels start at 1; spin needs -1 for that,
        // as 0 is a real spin value.
        int storedLevel;  // 0: not stored
        int storedSpin;   // -1: not stored
        int level;
        int spin;
    };
    const Case cases[] = {
        {"fresh install", 0, -1, 1, 0},
        {"level and spin kept", 4, 1, 4, 1},
        {"only spin missing", 6, -1, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own store and world, so a key written by one case cannot hide a
        // missing key in the next. The store is declared first and so outlives the world that
        // points to it.
        pb::MemoryProgressStore caseStore;
        pb::World caseWorld{registry, log, {&caseStore}};
        if (c.storedLevel != 0) {
            caseStore.SetInt(keys::Level, c.storedLevel);
        }
        if (c.storedSpin >= 0) {
            caseStore.SetInt(keys::Spin, c.storedSpin);
        }
        auto& lm = caseWorld.AddComponent<LevelManager>(caseWorld.CreateObject("Level"));
        EXPECT_EQ(caseStore.GetInt(keys::Level), c.level);
        EXPECT_EQ(caseStore.GetInt(keys::Spin), c.spin);
        // An expected spin of 0 does not by itself show that anything was saved; HasKey does.
        EXPECT_TRUE(caseStore.HasKey(keys::Spin));
        EXPECT_EQ(lm.Currentlevel, c.level - 1) << "catalogue index of the saved level";
        // The previous case's manager went away with its world, so the slot has to be free again
        // for this one to take it.
        EXPECT_EQ(LevelManager::Instance.get(), &lm);
    }
}

TEST_F(LevelManagerTest, ASecondManagerDoesNotTakeTheSlot) {
    auto& first = Add<LevelManager>(Object("Level"));
    Add<LevelManager>(Object("Level2"));
    EXPECT_EQ(LevelManager::Instance.get(), &first);
}

TEST_F(LevelManagerTest, DebugOverrideForcesTheLevelAtEveryLoad) {
    // These start below, above and exactly at the forced level 3, so the override has to both
    // raise and lower the saved value.
    for (int reached : {1, 4, 3}) {
        SCOPED_TRACE("level reached before the load: " + std::to_string(reached));
        store.SetInt(keys::Level, reached);
        ASSERT_TRUE(world.LoadSceneFile(Fixture("override.scene.json"), 2));
        EXPECT_EQ(store.GetInt(keys::Level), 3);
        ASSERT_NE(LevelManager::Instance.get(), nullptr);
        EXPECT_EQ(LevelManager::Instance->Currentlevel, 2);
        Frames(1);
        // Exactly one, even on the second and third load: chunks of the scene loaded before must
        // not be left alive.
        EXPECT_EQ(Live("ChunkC").size(), 1u) << "catalogue entry 2 is laid";
        EXPECT_TRUE(Live("ChunkA").empty());
    }
}

TEST_F(LevelManagerTest, RowsArePlacedAtActiveMarkersHalfASecondAfterStart) {
    ASSERT_TRUE(world.LoadSceneFile(Fixture("pickups.scene.json"), 2));
    // The checks at 0.45 s and 0.55 s bracket the half-second delay without depending on the exact
    // frame.
    Seconds(0.45);
    EXPECT_TRUE(Live("CoinRow").empty()) << "placed too early";
    EXPECT_TRUE(Live("StarRow").empty());
    EXPECT_TRUE(Live("KeyPickup").empty());
    Seconds(0.1);

    struct Kind {
        const char* row;
        std::vector<const char*> markers;  // the active ones, in scene order
        // A reference into the level manager, not a copy, so a Kind must not outlive the manager.
        const std::vector<pb::Ref<pb::SceneObject>>& found;
    };
    const LevelManager& lm = *LevelManager::Instance;
    const Kind kinds[] = {
        {"CoinRow", {"Coin1", "Coin2", "Coin3", "Coin4", "Coin5"}, lm.CoinPoints},
        {"StarRow", {"Star1", "Star2"}, lm.StarPoints},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.row);
        const std::vector<pb::SceneObject*> rows = Live(k.row);
        // Both size checks are fatal because the loop uses one index for rows, markers and found.
        ASSERT_EQ(rows.size(), k.markers.size()) << "one row per active marker";
        ASSERT_EQ(k.found.size(), k.markers.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const pb::SceneObject* marker = k.found[i].get();
            ASSERT_NE(marker, nullptr);
            EXPECT_EQ(marker->name(), k.markers[i]);
            ExpectNear(rows[i]->position(), marker->position(), "row at its marker");
            EXPECT_EQ(rows[i]->rotation(), pb::Quat::Identity()) << "rows are unrotated";
        }
    }
    ExpectNear(Live("CoinRow")[0]->position(), {10, -1.1f, 100}, "marker inside the chunk copy");

    const std::vector<pb::SceneObject*> keysPlaced = Live("KeyPickup");
    ASSERT_EQ(keysPlaced.size(), 1u) << "two key markers, one key";
    const pb::SceneObject* firstMarker = Live("KeyFirst").at(0);
    ExpectNear(keysPlaced[0]->position(), firstMarker->position(), "key");
    // Unlike the coin and star rows, which are unrotated, the key takes its marker's rotation.
    ExpectSameRotation(keysPlaced[0]->rotation(), firstMarker->rotation(), "key");

    // Another full second passes, long enough for a repeating half-second timer to show up as
    // extra rows.
    Seconds(1);
    EXPECT_EQ(Live("CoinRow").size(), 5u) << "rows are placed once";
}

TEST_F(LevelManagerTest, EmptyLevelGetsNoRows) {
    store.SetInt(keys::Level, 2);  // the fixture's empty level
    ASSERT_TRUE(world.LoadSceneFile(Fixture("road.scene.json"), 2));
    // The wait goes well past the half-second mark, so the empty lists mean that nothing was
    // placed, not that it is too early.
    Seconds(1);
    EXPECT_TRUE(Live("CoinRow").empty());
    EXPECT_TRUE(Live("StarRow").empty());
    EXPECT_TRUE(Live("KeyPickup").empty());
    EXPECT_TRUE(LevelManager::Instance->CoinPoints.empty());
}

}  // namespace
}  // namespace pullback
