/*
 * Checks a queue that takes tasks from other threads and runs them, in the order posted, on the
 * thread that calls drain. A drain runs what was waiting when it began and survives a task that
 * throws. With a waker set, the first post after a drain calls it once, so that a sleeping loop
 * comes back to drain.
 */
#include "platform/MainQueue.h"

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Log.h"

namespace {

TEST(MainQueue, RunsTasksFromOtherThreadsInOrderOnTheDrainingThread) {
    eng::MainQueue queue;
    std::vector<int> ran;
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i)
            queue.post([&ran, i] { ran.push_back(i); });
    });
    // Joined before the drain, so ran is touched by one thread only and needs no lock.
    worker.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before the drain";
    queue.drain();
    ASSERT_EQ(ran.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(ran[i], i);
    EXPECT_TRUE(queue.empty());
}

TEST(MainQueue, TaskPostedWhileDrainingWaitsForTheNextDrain) {
    eng::MainQueue queue;
    int second = 0;
    queue.post([&] { queue.post([&] { ++second; }); });
    queue.drain();
    EXPECT_EQ(second, 0);
    queue.drain();
    EXPECT_EQ(second, 1);
}

TEST(MainQueue, ThrowingTaskIsLoggedAndTheRestStillRuns) {
    eng::MainQueue queue;
    int after = 0;
    queue.post([] { throw std::runtime_error("bad value"); });
    queue.post([&] { ++after; });
    long before = eng::Log::lines_written();
    EXPECT_NO_THROW(queue.drain());
    EXPECT_EQ(after, 1);
    EXPECT_EQ(eng::Log::lines_written(), before + 1);
}

} // namespace

namespace {
// Atomic because post calls the waker on the posting thread, here the worker.
std::atomic<int> g_wakes{0};
void count_wake() {
    ++g_wakes;
}
} // namespace

TEST(MainQueue, ASleepingLoopIsWokenOnceForTheTasksPostedBeforeItDrains) {
    eng::MainQueue queue;
    // Posted and drained before a waker is set, so the count starts from an emptied queue.
    queue.post([] {});
    queue.drain();
    queue.set_waker(&count_wake);
    g_wakes = 0;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            queue.post([] {});
    });
    worker.join();
    EXPECT_EQ(g_wakes, 1) << "the first task wakes the loop; the others find it awake";
    queue.drain();
    queue.post([] {});
    EXPECT_EQ(g_wakes, 2);
    queue.wake();
    EXPECT_EQ(g_wakes, 3) << "news that is not a task";
    queue.set_waker(nullptr);
    queue.post([] {});
    EXPECT_EQ(g_wakes, 3);
}
