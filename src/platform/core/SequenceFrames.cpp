#include "platform/core/SequenceFrames.h"

#include "platform/core/SlotPool.h"

namespace pb {

namespace {

// Frames are rounded up to a coarser grain than the pool's, so that a few
// reserved classes cover every small sequence.
constexpr std::size_t kFrameGrain = 64;
// Behaviours' sequences are small: reserve the classes up to 1 KiB.
constexpr std::size_t kReservedClasses = 16;
constexpr std::size_t kReservedFrames = 8;

std::size_t Rounded(std::size_t size) {
    return (size + kFrameGrain - 1) / kFrameGrain * kFrameGrain;
}

}  // namespace

void* SequenceFrames::Allocate(std::size_t size) { return SlotPool::Allocate(Rounded(size)); }

void SequenceFrames::Free(void* frame, std::size_t size) noexcept {
    SlotPool::Free(frame, Rounded(size));
}

void SequenceFrames::Want(SlotPool::Want& want) {
    for (std::size_t c = 1; c <= kReservedClasses; ++c) {
        want.Add(c * kFrameGrain, kReservedFrames);
    }
}

}  // namespace pb
