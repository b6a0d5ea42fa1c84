// A long session in short: the game scene loaded again and again, each time
// played for a moment. The engine's tables (objects, behaviours, handles,
// physics ids) follow the live scene, so they stay flat however many loads
// came before; under the sanitizers this also shows that nothing leaks.
// bench_soak runs the long version with frame times and memory.

#include <gtest/gtest.h>

#include "boot/SavedKeys.h"
#include "platform/input/InputState.h"
#include "platform/physics/PhysicsSystem.h"
#include "screens/UI_Handler.h"
#include "support/GameFixture.h"

namespace pullback::test {
namespace {

class SoakTest : public GameFixture {};

TEST_F(SoakTest, SceneLoadsLeaveTheTablesFlat) {
    store.SetInt(keys::Tutorial, 1);
    world.SetContentDir(PULLBACK_CONTENT_DIR);
    ASSERT_TRUE(world.LoadSceneNow(0));
    Seconds(1.5);
    struct Sizes {
        std::size_t objects, behaviours, handles, colliderSlots, liveColliders;
    };
    auto sizes = [&] {
        return Sizes{world.objects().size(), world.behaviours().size(), world.handleSlots(),
                     world.physics().colliderSlots(), world.physics().liveColliders()};
    };
    Sizes early{};
    constexpr int kLoads = 60;
    for (int load = 1; load <= kLoads; ++load) {
        world.LoadScene(2);
        Frames(31);
        if (auto* ui = UI_Handler::instance.get()) {
            ui->Btn_Click("Play");
        }
        Frames(40);
        // A launch, so pickups, contacts and spawns come and go.
        world.input().Press({540, 1500});
        for (int i = 1; i <= 39; ++i) {
            Frames(1);
            world.input().Move({540, 1500.0f - static_cast<float>(i) * 10});
        }
        world.input().Release();
        Frames(60);
        const Sizes now = sizes();
        ASSERT_LE(now.colliderSlots, 2 * now.liveColliders + 256) << "load " << load;
        if (load == 10) {
            early = now;
        } else if (load > 10) {
            // Ids are reclaimed in batches: the table may sit anywhere in
            // its band, but never beyond it.
            EXPECT_LE(now.handles, early.handles + 64) << "load " << load;
            EXPECT_LE(now.objects, early.objects + 64) << "load " << load;
            EXPECT_LE(now.behaviours, early.behaviours + 16) << "load " << load;
            EXPECT_LE(now.colliderSlots, 2 * early.liveColliders + 256) << "load " << load;
        }
    }
}

}  // namespace
}  // namespace pullback::test
