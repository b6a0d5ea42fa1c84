#pragma once
// Memory for the frames of Sequence coroutines. Behaviours start sequences
// during play (a prompt that hides itself, a countdown), and each frame would
// otherwise be a heap allocation: frames come from the SlotPool and go back
// to it, so a steady game allocates none.

#include <cstddef>

#include "platform/core/SlotPool.h"

namespace pb {

struct SequenceFrames {
    static void* Allocate(std::size_t size);
    static void Free(void* frame, std::size_t size) noexcept;
    // A few free frames of every small size, so that the first sequence of a
    // size that a scene starts in play (a praise banner hiding itself) does
    // not allocate either. Added to what a scene load reserves.
    static void Want(SlotPool::Want& want);
};

}  // namespace pb
