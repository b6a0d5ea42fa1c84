#include "platform/core/SequenceFrames.h"

#include <new>

namespace pb {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB are pooled
// Behaviours' sequences are small: reserve the classes up to 1 KiB.
constexpr std::size_t kReservedClasses = 16;
constexpr std::size_t kReservedFrames = 8;

struct FreeFrame {
    FreeFrame* next;
};

struct Pool {
    FreeFrame* free[kClasses] = {};
    std::size_t count[kClasses] = {};
    ~Pool() {
        for (FreeFrame*& head : free) {
            while (head != nullptr) {
                FreeFrame* next = head->next;
                ::operator delete(head);
                head = next;
            }
        }
    }
};

thread_local Pool pool;

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }

}  // namespace

void* SequenceFrames::Allocate(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (!kPooled || c >= kClasses) {
        return ::operator new(size);
    }
    if (FreeFrame* frame = pool.free[c]) {
        pool.free[c] = frame->next;
        --pool.count[c];
        return frame;
    }
    return ::operator new(c* kGrain);
}

void SequenceFrames::Free(void* frame, std::size_t size) noexcept {
    const std::size_t c = ClassOf(size);
    if (!kPooled || c >= kClasses) {
        ::operator delete(frame);
        return;
    }
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = pool.free[c];
    pool.free[c] = f;
    ++pool.count[c];
}

void SequenceFrames::Reserve() {
    if (!kPooled) {
        return;
    }
    for (std::size_t c = 1; c <= kReservedClasses; ++c) {
        while (pool.count[c] < kReservedFrames) {
            auto* f = static_cast<FreeFrame*>(::operator new(c* kGrain));
            f->next = pool.free[c];
            pool.free[c] = f;
            ++pool.count[c];
        }
    }
}

}  // namespace pb
