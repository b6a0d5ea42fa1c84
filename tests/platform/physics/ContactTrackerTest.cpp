/*
 * Feeds a ContactTracker hand-written lists of touching pairs and compares the began, stayed and
 * ended lists that it derives from the difference to the Update before. Each test keeps one
 * tracker throughout, so the order of the calls is part of what is expected. ForgetId and Clear
 * take pairs out of the state that the next Update compares with.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/ContactTracker.h"

namespace pb {
namespace {

using Pairs = std::vector<ContactTracker::Pair>;

// One row is one Update: the pairs fed in, then the three lists expected back. Pairs stand in
// ascending order, since the vectors are compared element by element.
struct Step {
    Pairs touching, began, stayed, ended;
};

TEST(ContactTrackerTest, BeginStayEndOverSteps) {
    const std::vector<Step> steps = {
        {{}, {}, {}, {}},
        {{{1, 2}}, {{1, 2}}, {}, {}},
        {{{1, 2}}, {}, {{1, 2}}, {}},
        {{{1, 2}, {1, 3}, {2, 9}}, {{1, 3}, {2, 9}}, {{1, 2}}, {}},
        {{{1, 3}, {4, 5}}, {{4, 5}}, {{1, 3}}, {{1, 2}, {2, 9}}},
        {{{0, 1}, {1, 2}, {4, 5}}, {{0, 1}, {1, 2}}, {{4, 5}}, {{1, 3}}},
        {{}, {}, {}, {{0, 1}, {1, 2}, {4, 5}}},
        {{{1, 2}}, {{1, 2}}, {}, {}},
    };
    // Lives through all rows, so a row is read against the one before: row 4 has {1, 3} stayed,
    // {4, 5} began and {1, 2}, {2, 9} ended because row 3 held {1, 2}, {1, 3}, {2, 9}.
    ContactTracker tracker;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string where = "step " + std::to_string(i);
        tracker.Update(steps[i].touching);
        EXPECT_EQ(tracker.Began(), steps[i].began) << where;
        EXPECT_EQ(tracker.Stayed(), steps[i].stayed) << where;
        EXPECT_EQ(tracker.Ended(), steps[i].ended) << where;
        EXPECT_EQ(tracker.Touching(), steps[i].touching) << where;
    }
}

TEST(ContactTrackerTest, ForgetIdEndsItsContactsOnce) {
    ContactTracker tracker;
    tracker.Update({{1, 2}, {2, 3}, {4, 5}});

    Pairs ended = {{7, 8}};  // the caller's earlier entries stay
    tracker.ForgetId(2, ended);
    EXPECT_EQ(ended, (Pairs{{7, 8}, {1, 2}, {2, 3}}));
    EXPECT_EQ(tracker.Touching(), (Pairs{{4, 5}}));
    EXPECT_EQ(tracker.Began(), (Pairs{{1, 2}, {2, 3}, {4, 5}})) << "last step's lists are kept";

    Pairs none;
    tracker.ForgetId(2, none);
    tracker.ForgetId(99, none);
    EXPECT_TRUE(none.empty()) << "nothing left to forget";

    // The collider is gone from the broadphase: no second end for its pairs.
    tracker.Update({{4, 5}});
    EXPECT_TRUE(tracker.Ended().empty());
    EXPECT_EQ(tracker.Stayed(), (Pairs{{4, 5}}));

    // Back again and still touching: a fresh begin.
    tracker.Update({{1, 2}, {4, 5}});
    EXPECT_EQ(tracker.Began(), (Pairs{{1, 2}}));
}

TEST(ContactTrackerTest, ForgetIdOnEitherSideOfThePair) {
    ContactTracker tracker;
    tracker.Update({{1, 5}, {3, 5}, {5, 6}, {6, 7}});
    Pairs ended;
    tracker.ForgetId(5, ended);
    EXPECT_EQ(ended, (Pairs{{1, 5}, {3, 5}, {5, 6}}));
    EXPECT_EQ(tracker.Touching(), (Pairs{{6, 7}}));
}

TEST(ContactTrackerTest, ClearForgetsEverything) {
    ContactTracker tracker;
    tracker.Update({{1, 2}});
    // Without this the second Update would list {1, 2} as stayed, not began.
    tracker.Clear();
    EXPECT_TRUE(tracker.Began().empty());
    tracker.Update({{1, 2}});
    EXPECT_EQ(tracker.Began(), (Pairs{{1, 2}}));
}

}  // namespace
}  // namespace pb
