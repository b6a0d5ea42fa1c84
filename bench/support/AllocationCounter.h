#pragma once
// Counts heap allocations of the whole program. Include it in exactly one
// file of a program; g_allocations is the running count.
//
// With glibc (and no sanitizer, which brings its own allocator) malloc and
// its kin are replaced, forwarding to glibc's own entry points, so every
// allocation counts: operator new (which calls malloc), C libraries such as
// SQLite, strdup and the rest. Under emscripten the same, over the entry
// points its dlmalloc keeps for this. Elsewhere only operator new is counted.
// g_allocationHook, when set, is called at each counted allocation (to show
// where it came from); what the hook itself allocates is not counted.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__EMSCRIPTEN__)
#define PULLBACK_COUNT_MALLOC 1
#endif

namespace {
std::uint64_t g_allocations = 0;                  // NOLINT: one counter per program
void (*g_allocationHook)(std::size_t) = nullptr;  // NOLINT: set by the program
bool g_inAllocationHook = false;                  // NOLINT

void CountAllocation(std::size_t size) {
    if (g_inAllocationHook) {
        return;
    }
    ++g_allocations;
    if (g_allocationHook != nullptr) {
        g_inAllocationHook = true;
        g_allocationHook(size);
        g_inAllocationHook = false;
    }
}
}  // namespace

#if defined(__EMSCRIPTEN__)

extern "C" {
void* emscripten_builtin_malloc(std::size_t size);
void* emscripten_builtin_memalign(std::size_t alignment, std::size_t size);
void emscripten_builtin_free(void* p);
void* __libc_realloc(void* p, std::size_t size);

void* malloc(std::size_t size) {
    CountAllocation(size);
    return emscripten_builtin_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > static_cast<std::size_t>(-1) / size) {
        return nullptr;
    }
    CountAllocation(count * size);
    void* p = emscripten_builtin_malloc(count * size);
    if (p != nullptr) {
        std::memset(p, 0, count * size);
    }
    return p;
}
void* realloc(void* p, std::size_t size) {
    CountAllocation(size);
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    CountAllocation(size);
    return emscripten_builtin_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    CountAllocation(size);
    return emscripten_builtin_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    CountAllocation(size);
    void* p = emscripten_builtin_memalign(alignment, size);
    if (p == nullptr) {
        return 12;  // ENOMEM
    }
    *out = p;
    return 0;
}
void free(void* p) { emscripten_builtin_free(p); }
}

#elif defined(PULLBACK_COUNT_MALLOC)

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) noexcept {
    CountAllocation(size);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    CountAllocation(count * size);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
    CountAllocation(size);
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    CountAllocation(size);
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    CountAllocation(size);
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    CountAllocation(size);
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) {
        return 12;  // ENOMEM
    }
    *out = p;
    return 0;
}
void free(void* p) noexcept { __libc_free(p); }
}

#else

namespace {
void* CountedNew(std::size_t size) {
    CountAllocation(size);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* CountedAlignedNew(std::size_t size, std::align_val_t align) {
    CountAllocation(size);
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded)) {
        return p;
    }
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return CountedNew(size); }
void* operator new[](std::size_t size) { return CountedNew(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    CountAllocation(size);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    CountAllocation(size);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return CountedAlignedNew(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return CountedAlignedNew(size, align);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#endif
