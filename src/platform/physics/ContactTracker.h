#pragma once
// Turns the pairs touching at each step into begin / stay / end lists by
// diffing against the previous step. Both lists are sorted, so the diff is
// one merge: no contact is missed or reported twice, and the lists come out
// in the same order on every run.

#include <cstdint>
#include <utility>
#include <vector>

namespace pb {

class ContactTracker {
  public:
    using Pair = std::pair<std::uint32_t, std::uint32_t>;

    ContactTracker();

    // `touching`: this step's pairs, each (smaller id, larger id), sorted,
    // without repeats (what SweepAndPrune::FindPairs gives, after the narrow
    // phase drops pairs whose boxes do not touch). Replaces the three lists.
    void Update(const std::vector<Pair>& touching);

    // Pairs of the last Update, each list sorted; valid until the next Update.
    const std::vector<Pair>& Began() const { return began_; }
    const std::vector<Pair>& Stayed() const { return stayed_; }
    const std::vector<Pair>& Ended() const { return ended_; }
    // Every pair touching as of the last Update, less those forgotten since.
    const std::vector<Pair>& Touching() const { return current_; }
    // Changes whenever pairs leave Touching() (or are renumbered), so that a
    // caller walking Began() or Stayed() knows its pairs are all still in it
    // while the count stays what it read after the Update.
    std::uint64_t losses() const { return losses_; }

    // Ends every contact of `id` at once, for a collider deactivated,
    // destroyed or disabled between steps: the pairs are appended to `ended`
    // (sorted among themselves) and dropped from the tracked set, so the next
    // Update does not end them again, and a pair still touching then begins
    // anew. The lists of the last Update are left as they were.
    void ForgetId(std::uint32_t id, std::vector<Pair>& ended);

    // Gives every id of the tracked pairs the id newIdOf[id]; the map must
    // keep the order of ids, so the lists stay sorted. Only ids of tracked
    // pairs need one. The lists of the last Update are emptied.
    void Renumber(const std::vector<std::uint32_t>& newIdOf);

    void Clear();

  private:
    std::vector<Pair> current_;
    std::uint64_t losses_ = 0;
    std::vector<Pair> began_, stayed_, ended_;
};

}  // namespace pb
