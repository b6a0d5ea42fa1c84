// The pool behind objects, components and their lists: freed blocks are
// reused by the next block of their size class, a scene load reserves room
// for copies of its templates, and under the address sanitizer every block is
// the heap's own, so a use after free is still reported.

#include <cstdint>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "platform/EngineFixture.h"
#include "platform/core/SlotPool.h"

namespace pb::test {
namespace {

// Exercises the slot pool through its free-block counts, then through a container and the scene
// world that draw on it. The pool's state is shared by the tests here, so they take the current
// count first and check the difference, never assuming an empty pool. Checks that depend on reuse
// skip themselves when blocks come straight from the heap. The later tests go through the engine
// fixture, where copying, destroying and loading objects must show up in the same counts.
TEST(SlotPool, AFreedBlockIsTheNextOfItsClassAndOthersAreApart) {
    if (!SlotPool::pooled()) {
        GTEST_SKIP() << "every block is the heap's own in this build";
    }
    void* a = SlotPool::Allocate(200);
    const std::size_t freeBefore = SlotPool::FreeBlocks(200);
    SlotPool::Free(a, 200);
    EXPECT_EQ(SlotPool::FreeBlocks(200), freeBefore + 1);
    EXPECT_EQ(SlotPool::Allocate(193), a) << "193 and 200 bytes share a class";
    void* other = SlotPool::Allocate(100);
    EXPECT_NE(other, a);
    SlotPool::Free(other, 100);
    SlotPool::Free(a, 200);

    void* large = SlotPool::Allocate(SlotPool::kLargest + 1);
    SlotPool::Free(large, SlotPool::kLargest + 1);
    EXPECT_EQ(SlotPool::FreeBlocks(SlotPool::kLargest + 1), 0u) << "large blocks go to the heap";
}

// Pooled or the heap's own, reserved or reused: a scene object is laid out by
// cache lines and must start on one.
TEST(SlotPool, BlocksOfWholeLinesStartOnALine) {
    // A want names a total of free blocks, not an addition, so the current count plus 4 makes room
    // for four more. The eight blocks taken below may use up that reserve and need others.
    SlotPool::Want want;
    want.Add(sizeof(SceneObject), SlotPool::FreeBlocks(sizeof(SceneObject)) + 4);
    want.Add(SlotPool::kLine, SlotPool::FreeBlocks(SlotPool::kLine) + 4);
    SlotPool::Reserve(want);
    // The middle size is 8 bytes short of whole lines, so alignment must also hold for a request
    // that only nearly fills its last line.
    for (std::size_t size : {SlotPool::kLine, sizeof(SceneObject) - 8, sizeof(SceneObject)}) {
        std::vector<void*> blocks;
        for (int i = 0; i < 8; ++i) {
            blocks.push_back(SlotPool::Allocate(size));
        }
        // Freeing one block and asking again puts a reused block among the fresh ones before the
        // addresses are checked.
        SlotPool::Free(blocks[3], size);
        blocks[3] = SlotPool::Allocate(size);
        for (void* block : blocks) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % SlotPool::kLine, 0u)
                << size << " bytes";
            SlotPool::Free(block, size);
        }
    }
    EXPECT_EQ(sizeof(SceneObject) % SlotPool::kLine, 0u);
}

TEST(SlotPool, ReserveTopsAClassUpToWhatIsWanted) {
    if (!SlotPool::pooled()) {
        GTEST_SKIP() << "every block is the heap's own in this build";
    }
    SlotPool::Want want;
    want.Add(48, SlotPool::FreeBlocks(48) + 5);
    SlotPool::Reserve(want);
    const std::size_t reserved = SlotPool::FreeBlocks(48);
    std::vector<void*> blocks;
    for (int i = 0; i < 5; ++i) {
        // Asking for 40 bytes must draw on the class reserved as 48, so the same size goes to Free
        // below.
        blocks.push_back(SlotPool::Allocate(40));
    }
    EXPECT_EQ(SlotPool::FreeBlocks(48), reserved - 5) << "taken from the reserve";
    for (void* b : blocks) {
        SlotPool::Free(b, 40);
    }
    // All five blocks are back, so the same want is already met. A Reserve that added its number
    // each time would raise the count here.
    SlotPool::Reserve(want);
    EXPECT_EQ(SlotPool::FreeBlocks(48), reserved) << "a class that has enough is left alone";
}

TEST(SlotPool, ContainersWithThePoolsAllocatorHoldTheirValues) {
    std::vector<int, PoolAllocator<int>> values;
    for (int i = 0; i < 5000; ++i) {  // past the largest class, then back
        values.push_back(i);
    }
    // Shrinking the size alone keeps the big buffer; shrink_to_fit is what asks for the three
    // values to move into a small block.
    values.resize(3);
    values.shrink_to_fit();
    EXPECT_EQ(values, (std::vector<int, PoolAllocator<int>>{0, 1, 2}));
}

class PooledObjects : public EngineFixture {};

TEST_F(PooledObjects, ADestroyedCopyGivesItsMemoryToTheNext) {
    if (!SlotPool::pooled()) {
        GTEST_SKIP() << "every block is the heap's own in this build";
    }
    SlotPool::Want want;
    want.Add(sizeof(SceneObject), SlotPool::FreeBlocks(sizeof(SceneObject)) + 8);
    // With eight spare blocks the objects made below come off the free list, so each one lowers
    // the count by exactly one.
    SlotPool::Reserve(want);
    SceneObject& source = Object("Source");
    AddProbe(source);
    Object("Child", &source);
    const std::size_t objects = SlotPool::FreeBlocks(sizeof(SceneObject));
    SceneObject& copy = world->Instantiate(source);
    EXPECT_EQ(SlotPool::FreeBlocks(sizeof(SceneObject)), objects - 2) << "a copy and its child";
    world->Destroy(copy);
    // The count is read after a whole frame, so the memory need not be back the moment Destroy
    // returns.
    Frames(1);
    EXPECT_EQ(SlotPool::FreeBlocks(sizeof(SceneObject)), objects) << "back in the pool";
}

TEST_F(PooledObjects, ASceneLoadMakesRoomForTwoCopiesOfEveryTemplate) {
    if (!SlotPool::pooled()) {
        GTEST_SKIP() << "every block is the heap's own in this build";
    }
    ASSERT_TRUE(world->LoadSceneFile(Fixture("copy.scene.json"), 5));
    std::size_t templateObjects = 0;
    for (const char* name : {"Row", "Gem"}) {
        SceneObject* root = world->FindTemplate(name);
        ASSERT_NE(root, nullptr) << name;
        // Counts the root and its direct children only: a root with two children adds 3 and so
        // asks for 6 free blocks below.
        templateObjects += 1 + root->children().size();
    }
    EXPECT_GE(SlotPool::FreeBlocks(sizeof(SceneObject)), 2 * templateObjects);
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(PooledObjects, UseOfADestroyedObjectIsStillCaught) {
    // The threadsafe style runs the test binary again for the death check instead of going on in a
    // forked copy of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SceneObject& doomed = Object("Doomed");
            SceneObject* stale = &doomed;
            world->Destroy(doomed);
            Frames(1);
            std::printf("%d\n", stale->activeSelf() ? 1 : 0);
        },
        "heap-use-after-free");
}
#endif

}  // namespace
}  // namespace pb::test
