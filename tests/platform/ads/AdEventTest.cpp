// Subscription order and changes to the subscriber list made by handlers while an event is raised.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ads/AdEvent.h"

namespace pb {
namespace {

TEST(AdEventTest, CallsEveryHandlerInSubscriptionOrderWithTheArguments) {
    AdEvent<std::string_view, double> event;
    std::vector<std::string> calls;
    for (const char* name : {"a", "b", "c"}) {
        // The name is captured by value because the loop variable is gone when the handlers run.
        // The cast to int turns 20.0 into "20"; to_string of the double would give "20.000000".
        event.Subscribe([&calls, name](std::string_view type, double amount) {
            calls.emplace_back(std::string(name) + ":" + std::string(type) + ":" +
                               std::to_string(static_cast<int>(amount)));
        });
    }
    event.Raise("coins", 20);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:coins:20", "b:coins:20", "c:coins:20"}));
}

TEST(AdEventTest, HandlerSubscribedDuringARaiseFirstHearsTheNextOne) {
    AdEvent<> event;
    std::vector<std::string> calls;
    bool added = false;
    event.Subscribe([&] {
        calls.emplace_back("first");
        // Without the flag the second raise would subscribe another handler, and the count checked
        // at the end would be 3.
        if (!added) {
            added = true;
            event.Subscribe([&] { calls.emplace_back("late"); });
        }
    });
    event.Raise();
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "late"}));
    EXPECT_EQ(event.SubscriberCount(), 2u);
}

TEST(AdEventTest, HandlerRemovedDuringARaiseIsNotCalledAgain) {
    AdEvent<> event;
    std::vector<std::string> calls;
    AdEvent<>::Id self = 0;
    AdEvent<>::Id later = 0;
    // Both ids are captured by reference: neither is known yet when the lambda is made, and later
    // is filled in only by the third Subscribe. The handler removes itself and one still waiting
    // its turn, while the one between them must still run.
    self = event.Subscribe([&] {
        calls.emplace_back("self");
        event.Unsubscribe(self);
        event.Unsubscribe(later);
    });
    event.Subscribe([&] { calls.emplace_back("middle"); });
    later = event.Subscribe([&] { calls.emplace_back("later"); });

    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "middle"}))
        << "a handler removed earlier in the same raise must be skipped";
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "middle", "middle"}));
    EXPECT_EQ(event.SubscriberCount(), 1u);
}

TEST(AdEventTest, HandlerMayRaiseTheSameEventAgain) {
    AdEvent<int> event;
    std::vector<int> calls;
    event.Subscribe([&](int depth) {
        calls.emplace_back(depth);
        if (depth < 2) {
            event.Raise(depth + 1);
        }
    });
    event.Subscribe([&](int depth) { calls.emplace_back(10 + depth); });
    event.Raise(0);
    // The inner raises finish before the outer one moves on. The first handler records 0, 1 and 2
    // on the way down; the second then records 12, 11 and 10 as the raises unwind.
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2, 12, 11, 10}));
}

TEST(AdEventTest, UnsubscribingAnUnknownIdChangesNothing) {
    AdEvent<> event;
    int calls = 0;
    const auto id = event.Subscribe([&] { ++calls; });
    // The event has handed out a single id, so the next number belongs to no handler.
    event.Unsubscribe(id + 1);
    event.Raise();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace pb
