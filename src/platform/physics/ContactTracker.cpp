/*
 * Holds the sorted list of touching pairs in current_ and works out the begin, stay and end lists
 * against it. Update merges it with the new list and then replaces it, while ForgetId, Renumber
 * and Clear change it between updates. All four raise losses_ when they may have dropped or
 * renamed a pair, so a caller can tell whether pairs it holds may be stale.
 */
#include "platform/physics/ContactTracker.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <iterator>

namespace pb {

namespace {
[[maybe_unused]] bool IsSortedPairList(const std::vector<ContactTracker::Pair>& pairs) {
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].first >= pairs[i].second || (i > 0 && !(pairs[i - 1] < pairs[i]))) {
            return false;
        }
    }
    return true;
}
}  // namespace

ContactTracker::ContactTracker() {
    // Steps should not allocate while the lists warm up.
    current_.reserve(64);
    began_.reserve(64);
    stayed_.reserve(64);
    ended_.reserve(64);
}

void ContactTracker::Update(const std::vector<Pair>& touching) {
    assert(IsSortedPairList(touching) && "touching pairs must be sorted, unique, first < second");
    began_.clear();
    stayed_.clear();
    ended_.clear();
    auto old = current_.begin();
    auto now = touching.begin();
    while (old != current_.end() || now != touching.end()) {
        // The end checks come first so that neither iterator is read past its list. With old (1,2)
        // (3,4) and new (1,2) (2,5), (1,2) stays, (2,5) begins as the smaller head, and (3,4) ends
        // once the new list runs out.
        if (now == touching.end() || (old != current_.end() && *old < *now)) {
            ended_.push_back(*old++);
        } else if (old == current_.end() || *now < *old) {
            began_.push_back(*now++);
        } else {
            stayed_.push_back(*now++);
            ++old;
        }
    }
    current_.assign(touching.begin(), touching.end());
    ++losses_;
}

void ContactTracker::ForgetId(std::uint32_t id, std::vector<Pair>& ended) {
    auto involves = [id](const Pair& p) { return p.first == id || p.second == id; };
    const std::size_t before = ended.size();
    std::copy_if(current_.begin(), current_.end(), std::back_inserter(ended), involves);
    // The caller's list may already hold pairs, so only its growth shows that this id had
    // contacts.
    if (ended.size() != before) {
        // remove_if keeps the remaining pairs in order, which the next merge relies on.
        current_.erase(std::remove_if(current_.begin(), current_.end(), involves), current_.end());
        ++losses_;
    }
}

void ContactTracker::Renumber(const std::vector<std::uint32_t>& newIdOf) {
    for (Pair& p : current_) {
        p = {newIdOf[p.first], newIdOf[p.second]};
    }
    ++losses_;
    assert(IsSortedPairList(current_) && "renumbering must keep the order of ids");
    began_.clear();
    stayed_.clear();
    ended_.clear();
}

void ContactTracker::Clear() {
    current_.clear();
    ++losses_;
    began_.clear();
    stayed_.clear();
    ended_.clear();
}

}  // namespace pb
