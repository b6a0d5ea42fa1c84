#pragma once
// Pairs of ids as one 64-bit key each, (smaller id) << bits | (larger id),
// which sort faster than std::pair, and their sorts. Ours, not std::sort, for
// the few keys of a step: in the browser build std::sort on these keys is a
// call into the prebuilt library.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pb {

// Below this many keys an insertion sort is the fastest.
constexpr std::size_t kFewKeys = 16;

// Insertion sort that gives up past `budget` moves: false then, the keys
// left in some order.
bool InsertionSort(std::vector<std::uint64_t>& keys, std::size_t budget);

// Sorts keys below 2^bits. A step's pairs on a long road are a few dozen,
// spread over the ids: one counting pass by their top bits puts them into
// about one bucket each, and an insertion pass finishes in linear time. Keys
// that bunch (one box with many pairs) go to a plain sort instead; many keys
// to a radix sort.
void SortPairKeys(std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& scratch, int bits);

}  // namespace pb
