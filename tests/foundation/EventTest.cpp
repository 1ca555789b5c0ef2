/*
 * Checks how handlers are added to, removed from and called by an event, including changes made
 * while a raise is under way. A registration can be removed by the token from Add or by an equal
 * bound handler. Changes during a raise follow two rules: a removed handler is skipped at once,
 * and an added one waits for the next raise.
 */
#include "platform/foundation/Event.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vek::foundation;

namespace {
struct Listener {
    int calls = 0;
    // Adds the value instead of counting calls, so Raise(5) leaves 5 here.
    void OnRaised(int v) { calls += v; }
    void Other(int) {}
};
} // namespace

TEST(Event, TokensRemoveTheirOwnRegistration) {
    Event<int> event;
    int a = 0, b = 0;
    auto ta = event.Add([&](int v) { a += v; });
    event.Add([&](int v) { b += v; });
    event.Raise(1);
    EXPECT_TRUE(event.Remove(ta));
    // A token works once; the second removal finds nothing and returns false.
    EXPECT_FALSE(event.Remove(ta));
    event.Raise(1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

TEST(Event, RemovalByHandlerIdentity) {
    Event<int> event;
    Listener one, two;
    event.Add(Bind(&one, &Listener::OnRaised));
    event.Add(Bind(&two, &Listener::OnRaised));
    // The same object with another method is a different handler, so nothing is removed.
    EXPECT_FALSE(event.Remove(Bind(&one, &Listener::Other)));
    EXPECT_TRUE(event.Remove(Bind(&one, &Listener::OnRaised)));
    event.Raise(5);
    EXPECT_EQ(one.calls, 0);
    EXPECT_EQ(two.calls, 5);
    EXPECT_EQ(event.Count(), 1u);
}

TEST(Event, RemovalDuringARaiseSkipsTheRemovedHandler) {
    Event<> event;
    int second = 0;
    EventToken secondToken;
    // Captures the token by reference because it is assigned only on the next line; it is read
    // when the event is raised.
    event.Add([&] { event.Remove(secondToken); });
    secondToken = event.Add([&] { ++second; });
    event.Raise();
    EXPECT_EQ(second, 0);
    // A handler added during a raise is called from the next raise on.
    int late = 0;
    event.Add([&] { event.Add([&] { ++late; }); });
    event.Raise();
    EXPECT_EQ(late, 0);
    // The previous raise added one late handler, which is called now. This raise adds a second one
    // that is not called yet, so the count is 1 and not 2.
    event.Raise();
    EXPECT_EQ(late, 1);
}

TEST(Event, RaisingFromAnotherThreadWhileHandlersChange) {
    Event<int> event;
    std::atomic<int> total{0};
    std::thread raiser([&] {
        for (int i = 0; i < 2000; ++i) {
            event.Raise(1);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        auto t = event.Add([&](int v) { total += v; });
        event.Remove(t);
    }
    // The join comes before the event and the total go out of scope. The total itself is not
    // checked, since it depends on how the two loops interleave.
    raiser.join();
    SUCCEED();
}
