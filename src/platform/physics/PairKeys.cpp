/*
 * Sorts keys in ascending order by a method picked from their number: insertion for few, byte-wise
 * radix for many, and in between one pass into buckets followed by a bounded insertion sort. The
 * counting passes write into scratch and swap it with keys, so scratch ends up holding leftovers.
 */
#include "platform/physics/PairKeys.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace pb {

namespace {
constexpr std::size_t kSomeKeys = 256;

// Sorts keys below 2^bits: least significant byte first, one counting pass
// per byte, so the pairs cost linear time where a comparison sort was a
// good part of a step on a long road.
void RadixSort(std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& scratch, int bits) {
    scratch.resize(keys.size());
    for (int shift = 0; shift < bits; shift += 8) {
        // Counting at digit + 1 makes count[d], after the running sum, the first output position
        // of digit d.
        std::size_t count[257] = {};
        for (std::uint64_t k : keys) {
            ++count[((k >> shift) & 0xff) + 1];
        }
        for (int d = 0; d < 256; ++d) {
            count[d + 1] += count[d];
        }
        // Walking the keys in order keeps equal digits in their earlier order; without that, a
        // pass would undo the sorting by lower bytes.
        for (std::uint64_t k : keys) {
            scratch[count[(k >> shift) & 0xff]++] = k;
        }
        keys.swap(scratch);
    }
}
}  // namespace

bool InsertionSort(std::vector<std::uint64_t>& keys, std::size_t budget) {
    std::size_t moves = 0;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const std::uint64_t k = keys[i];
        std::size_t j = i;
        for (; j > 0 && keys[j - 1] > k; --j) {
            keys[j] = keys[j - 1];
        }
        keys[j] = k;
        moves += i - j;
        if (moves > budget) {
            return false;
        }
    }
    return true;
}

void SortPairKeys(std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& scratch, int bits) {
    const std::size_t n = keys.size();
    if (n < kFewKeys) {
        InsertionSort(keys, SIZE_MAX);
        return;
    }
    if (n >= kSomeKeys) {
        RadixSort(keys, scratch, bits);
        return;
    }
    // For 20 keys of 16 bits, bit_width(19) is 5, so the top 5 bits choose among 32 buckets and
    // shift is 11. Fewer than 256 keys give at most 256 buckets, which count has room for.
    const int bucketBits = std::min(bits, static_cast<int>(std::bit_width(n - 1)));
    const int shift = bits - bucketBits;
    const std::size_t buckets = std::size_t{1} << bucketBits;
    std::uint32_t count[kSomeKeys + 1];
    std::fill_n(count, buckets + 1, 0u);
    for (std::uint64_t k : keys) {
        ++count[(k >> shift) + 1];
    }
    for (std::size_t d = 0; d < buckets; ++d) {
        count[d + 1] += count[d];
    }
    scratch.resize(n);
    for (std::uint64_t k : keys) {
        scratch[count[k >> shift]++] = k;
    }
    keys.swap(scratch);
    // On giving up, the key in hand has already been put back, so std::sort still gets every key.
    if (!InsertionSort(keys, 2 * n)) {
        std::sort(keys.begin(), keys.end());
    }
}

}  // namespace pb
