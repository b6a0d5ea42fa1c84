#pragma once
// Memory for the frames of Sequence coroutines. Behaviours start sequences
// during play (a prompt that hides itself, a countdown), and each frame would
// otherwise be a heap allocation: freed frames are kept on a list per size
// class and reused, so a steady game allocates none. One pool per thread
// (the engine runs on one); sanitizer builds use the heap, so that use after
// free of a frame is still caught.

#include <cstddef>

namespace pb {

struct SequenceFrames {
    static void* Allocate(std::size_t size);
    static void Free(void* frame, std::size_t size) noexcept;
    // Tops up every small size class to a few free frames, so that the first
    // sequence of a size that a scene starts in play (a praise banner hiding
    // itself) does not allocate either. Called at scene loads.
    static void Reserve();
};

}  // namespace pb
