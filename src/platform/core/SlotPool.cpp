#include "platform/core/SlotPool.h"

#include <new>

namespace pb {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// Blocks of whole lines come from the heap aligned, pooled or not, so that
// their class alone says how each goes back.
bool WholeLines(std::size_t c) {
    return c > 0 && c < SlotPool::kClasses && c * SlotPool::kGrain % SlotPool::kLine == 0;
}

void* HeapBlock(std::size_t c, std::size_t size) {
    if (WholeLines(c)) {
        return ::operator new (size, std::align_val_t{SlotPool::kLine});
    }
    return ::operator new(size == 0 ? 1 : size);
}

void FreeHeapBlock(std::size_t c, void* block) {
    if (WholeLines(c)) {
        ::operator delete (block, std::align_val_t{SlotPool::kLine});
    } else {
        ::operator delete(block);
    }
}

struct FreeBlock {
    FreeBlock* next;
};

// Trivially destructible, so a block freed while the thread's other
// thread-locals are being destroyed still finds the lists (and, once they are
// closed, goes straight back to the heap).
struct Lists {
    FreeBlock* head[SlotPool::kClasses];
    std::size_t count[SlotPool::kClasses];
    bool closed;
};
thread_local Lists lists{};

// Gives the free blocks back when the thread ends.
struct Closer {
    Closer() = default;
    Closer(const Closer&) = delete;
    Closer& operator=(const Closer&) = delete;
    ~Closer() {
        lists.closed = true;
        for (std::size_t c = 0; c < SlotPool::kClasses; ++c) {
            while (FreeBlock* block = lists.head[c]) {
                lists.head[c] = block->next;
                FreeHeapBlock(c, block);
            }
            lists.count[c] = 0;
        }
    }
};
thread_local Closer closer;

bool Pooled(std::size_t c) { return kPooled && c > 0 && c < SlotPool::kClasses && !lists.closed; }

void Push(std::size_t c, void* block) {
    auto* b = static_cast<FreeBlock*>(block);
    b->next = lists.head[c];
    lists.head[c] = b;
    ++lists.count[c];
}

}  // namespace

void* SlotPool::Allocate(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (!Pooled(c)) {
        return HeapBlock(c, size);
    }
    if (FreeBlock* block = lists.head[c]) {
        lists.head[c] = block->next;
        --lists.count[c];
        return block;
    }
    static_cast<void>(&closer);  // the first pooled block of the thread sets up the cleanup
    return HeapBlock(c, c * kGrain);
}

void SlotPool::Free(void* block, std::size_t size) noexcept {
    if (block == nullptr) {
        return;
    }
    const std::size_t c = ClassOf(size);
    if (!Pooled(c)) {
        FreeHeapBlock(c, block);
        return;
    }
    Push(c, block);
}

void SlotPool::Reserve(const Want& want) {
    for (std::size_t c = 1; c < kClasses; ++c) {
        if (!Pooled(c)) {
            return;
        }
        static_cast<void>(&closer);
        while (lists.count[c] < want.blocks[c]) {
            Push(c, HeapBlock(c, c * kGrain));
        }
    }
}

std::size_t SlotPool::FreeBlocks(std::size_t size) {
    const std::size_t c = ClassOf(size);
    return c < kClasses ? lists.count[c] : 0;
}

bool SlotPool::pooled() { return kPooled; }

}  // namespace pb
