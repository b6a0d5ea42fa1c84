#pragma once
// Memory for the engine's small blocks that come and go in play: scene
// objects, components, their lists of children and components, sequence
// frames. A freed block goes on a free list of its size class and the next
// block of that class reuses it, so a frame that copies a template or starts
// a sequence takes no memory from the heap. The pool gives nothing back while
// its thread runs: a scene played again finds the blocks it used before.
// Scene loads top the classes up (Reserve) for what play may make.
//
// A block whose class is a whole number of cache lines starts on a line, so
// a type laid out by lines (SceneObject) keeps its layout in the cache.
//
// One pool per thread (the engine runs on one). Under the address sanitizer
// every block is the heap's own, so a use after free is still caught.

#include <cstddef>

namespace pb {

class SlotPool {
  public:
    // Blocks larger than this come from the heap and go back to it.
    static constexpr std::size_t kLargest = 4096;
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kLine = 64;

    static constexpr std::size_t kClasses = kLargest / kGrain + 1;

    // How many free blocks of each class a scene load wants.
    struct Want {
        std::size_t blocks[kClasses] = {};
        void Add(std::size_t size, std::size_t count = 1) {
            const std::size_t c = ClassOf(size);
            if (c < kClasses) {
                blocks[c] += count;
            }
        }
    };

    static void* Allocate(std::size_t size);
    static void Free(void* block, std::size_t size) noexcept;
    // Makes sure `want` blocks of each class are free, taking what is missing
    // from the heap now. Outside frames: at scene loads.
    static void Reserve(const Want& want);
    // Free blocks of the class that `size` falls in.
    static std::size_t FreeBlocks(std::size_t size);
    // Whether blocks are pooled at all in this build (not under the sanitizer).
    static bool pooled();

    // The class index of a size, 1..kLargest/kGrain; 0 for size 0.
    static constexpr std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }
};

// std::allocator's place for containers whose buffers should come from the
// pool (an object's children and components). Stateless: all compare equal.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>& /*other*/) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(SlotPool::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { SlotPool::Free(p, n * sizeof(T)); }
    template <class U>
    friend bool operator==(const PoolAllocator&, const PoolAllocator<U>&) {
        return true;
    }
};

}  // namespace pb
