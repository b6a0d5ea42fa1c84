// The boot scene: the tutorial key is made on a fresh store, and one second
// later the tutorial or the game scene loads.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "boot/SavedKeys.h"
#include "support/GameFixture.h"

namespace pullback {
namespace {

class LoadingTest : public test::GameFixture {
  protected:
    LoadingTest() { world.SetContentDir(std::string(PULLBACK_FIXTURE_DIR) + "/boot"); }
    void Boot() { ASSERT_TRUE(world.LoadSceneNow(0)) << "boot fixture failed to load"; }
};

TEST_F(LoadingTest, FreshStoreWritesTutorialZeroAndLoadsTheTutorialAfterOneSecond) {
    Boot();
    EXPECT_TRUE(store.HasKey(keys::Tutorial)) << "written at Init, before the first frame";
    EXPECT_EQ(store.GetInt(keys::Tutorial), 0);

    Seconds(0.95);
    EXPECT_EQ(world.sceneIndex(), 0) << "loaded before a second had passed";
    Seconds(0.1);
    EXPECT_EQ(world.sceneIndex(), 1);
    EXPECT_EQ(world.sceneName(), "TutorialScene");
}

TEST_F(LoadingTest, SavedTutorialValueChoosesTheScene) {
    struct Case {
        std::optional<int> tutorial;  // nullopt: never written
        int scene;
    };
    const Case cases[] = {{std::nullopt, 1}, {0, 1}, {1, 2}, {2, 2}, {-1, 2}, {100, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tutorial ? "Tutorial=" + std::to_string(*c.tutorial) : "no Tutorial key");
        // Each case on its own store and world.
        pb::MemoryProgressStore caseStore;
        pb::World caseWorld{registry, log, {&caseStore}};
        caseWorld.SetContentDir(std::string(PULLBACK_FIXTURE_DIR) + "/boot");
        if (c.tutorial) {
            caseStore.SetInt(keys::Tutorial, *c.tutorial);
        }
        ASSERT_TRUE(caseWorld.LoadSceneNow(0));
        for (int i = 0; i < 66; ++i) {
            caseWorld.Frame(1.0 / 60.0);
        }
        EXPECT_EQ(caseWorld.sceneIndex(), c.scene);
        EXPECT_EQ(caseStore.GetInt(keys::Tutorial), c.tutorial.value_or(0))
            << "a stored value must never be reset by the boot";
    }
}

}  // namespace
}  // namespace pullback
